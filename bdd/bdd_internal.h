// Shared by the manager's source files only.
#pragma once

#include <cstdlib>
#include <iostream>

// The manager's internal errors end the program: its state cannot be trusted.
[[noreturn]] inline void bdd_stop()
{
    std::cerr.flush();
    std::exit(1);
}
