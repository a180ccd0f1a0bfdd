// The first phase of the entry function: from the argument vector to a base
// name, the derived file names and a link mode, or to an early end.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

inline constexpr const char* tq5_version = "3.3.4";

enum link_mode { no_link = 0, sock_link = 1, mem_link = 2 };

struct file_names {
    std::string chart;      // base + ".gt"
    std::string chart_log;  // base + ".gt.log"
    std::string automaton;  // base + ".blif"
    std::string log;        // base + "_tq5.log"
};

// The files of base `base`; a name ending in ".gt" that is an existing file
// is the chart itself, its base the name without ".gt".
file_names derive_file_names(std::string_view base);

struct command_line {
    enum class action { start, choose_file, end };
    action what = action::start;
    int status = 0;  // exit status when what == end
    std::string base;
    int mode = no_link;
};

// Answers -h and -v on `out` and usage errors on `err`; never exits.
command_line scan_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// What the file chooser's answer (null when cancelled) gives: the base name,
// or the text of the box to show before ending with status 1.
struct chooser_answer {
    bool chosen = false;
    std::string base;
    std::string message;
};

chooser_answer base_from_chooser(const char* path);
