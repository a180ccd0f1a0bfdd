// Starting the simulator on a saved chart, without a shell.
#pragma once

#include <string>
#include <string_view>

// The simulator beside the running program (`self`, the program's own
// path) when there is one that can run, else "tq5", looked up on PATH.
std::string simulator_program(std::string_view self);

// Starts `program base` in the background; an empty string when it started,
// else why not. Children that ended are reaped on each call.
std::string start_simulator(const std::string& program, const std::string& base);
