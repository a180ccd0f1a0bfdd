// How the engine tells the user something without knowing about windows.
// The window installs the toolkit's boxes; headless programs keep the default
// (standard error) and tests install a capture.
#pragma once

#include <functional>
#include <string_view>

namespace tq5 {

// sock_error: the socket layer's box, titled "Sock Error".
enum class message_kind { alert, messages, sock_error };

using message_sink = std::function<void(message_kind, std::string_view)>;

// Installs `sink` and returns the one it replaces; an empty sink restores
// the default, which writes each text and a line end to standard error.
message_sink set_message_sink(message_sink sink);

void report_alert(std::string_view text);
// Writes `text` and a line end to standard error, then raises it as an alert:
// for what the user must see even when the alert goes nowhere visible.
void report_error_alert(std::string_view text);
void report_messages(std::string_view text);
void report_sock_error(std::string_view text);

// Installs a sink for the lifetime of the object, then puts the previous one back.
class scoped_message_sink {
public:
    explicit scoped_message_sink(message_sink sink) : previous_(set_message_sink(std::move(sink))) {}
    ~scoped_message_sink() { set_message_sink(std::move(previous_)); }
    scoped_message_sink(const scoped_message_sink&) = delete;
    scoped_message_sink& operator=(const scoped_message_sink&) = delete;

private:
    message_sink previous_;
};

}
