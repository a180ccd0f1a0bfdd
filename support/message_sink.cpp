/*
 * Every report goes through one process-wide sink. With none installed, text and a line end go to
 * standard error, sock errors prefixed. set_message_sink swaps the sink and returns the old one.
 */
#include "message_sink.h"

#include <iostream>

namespace tq5 {

static message_sink current;

message_sink set_message_sink(message_sink sink)
{
    message_sink previous = std::move(current);
    current = std::move(sink);
    return previous;
}

static void report(message_kind kind, std::string_view text)
{
    if (current) {
        current(kind, text);
        return;
    }
    if (kind == message_kind::sock_error)
        std::cerr << "Sock Error: ";
    std::cerr << text << '\n';
}

void report_alert(std::string_view text)
{
    report(message_kind::alert, text);
}

void report_error_alert(std::string_view text)
{
    // Written directly first, so the text reaches standard error even when an installed sink takes
    // the alert elsewhere.
    std::cerr << text << '\n';
    report_alert(text);
}

void report_messages(std::string_view text)
{
    report(message_kind::messages, text);
}

void report_sock_error(std::string_view text)
{
    report(message_kind::sock_error, text);
}

}
