// A child process with its standard input and output on pipes, for driving
// line-oriented programs from a test. Killed and reaped with its owner.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class child_process {
public:
    explicit child_process(const std::vector<std::string>& argv)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~child_process()
    {
        if (to_ >= 0)
            close(to_);
        if (from_ >= 0)
            close(from_);
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    void send(const std::string& text) const { [[maybe_unused]] ssize_t n = write(to_, text.data(), text.size()); }

    // The next line without its end, or "" when none comes within `ms`.
    std::string line(int ms = 5000)
    {
        for (;;) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string l = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return l;
            }
            pollfd p{from_, POLLIN, 0};
            char chunk[4096];
            ssize_t n;
            if (poll(&p, 1, ms) <= 0 || (n = read(from_, chunk, sizeof chunk)) <= 0)
                return "";
            pending_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    void signal(int sig) const { kill(pid_, sig); }

    // Closes its input and waits for its exit status (128 + the signal that ended it).
    int finish()
    {
        close(to_);
        to_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    int status_ = -1;
    std::string pending_;
};
