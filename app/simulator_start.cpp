/*
 * Picks the simulator and starts it on a chart base without waiting for it. A runnable tq5 beside
 * the running program is preferred; otherwise the bare name is looked up on PATH.
 */
#include "simulator_start.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

std::string simulator_program(std::string_view self)
{
    const std::filesystem::path beside = std::filesystem::path(self).parent_path() / "tq5";
    // An empty self would leave a relative tq5 in the working directory, so that path is never
    // tried.
    if (!self.empty() && ::access(beside.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(beside))
        return beside.string();
    return "tq5";
}

std::string start_simulator(const std::string& program, const std::string& base)
{
    // Reaps every child that has ended, without blocking, so finished simulators do not linger.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(base.c_str()), nullptr};
    pid_t pid = 0;
    const int failed = program.find('/') == std::string::npos
                           ? ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                           : ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0)
        return "cannot start " + program + ": " + std::strerror(failed);
    return {};
}
