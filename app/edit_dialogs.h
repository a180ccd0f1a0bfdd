// The editor's small windows: a text field, the offer to declare a name, the
// question before closing. Each one is modal and returns the user's answer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Fl_Window;

// Shows the window and waits until it is hidden.
void run_modal(Fl_Window& window);

// A text field titled `title`, holding `start`: Enter keeps the text,
// Escape cancels (nullopt). `note` says, as the user types, what is
// wrong with the text so far ("" when nothing).
std::optional<std::string> ask_text(const std::string& title, const char* label, std::string_view start,
                                    const std::function<std::string(std::string_view)>& note);

enum class declaration { leave, event_input, level_input, output };

// A name the chart does not declare: what to declare it as. Keys: e (event
// input), l (level input), o (output), Escape (leave it undeclared). With
// `output_only`, only o and Escape.
declaration offer_declaration(std::string_view name, bool output_only);

enum class closing { cancel, save, discard };
// The chart has changes not saved: Enter saves, Escape stays.
closing ask_before_closing(std::string_view file);
