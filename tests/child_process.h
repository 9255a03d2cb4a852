// Runs a piece of a test in a forked child process, for what may crash,
// hang or must start from a process of its own. POSIX only.
#ifndef VEVORE_TESTS_CHILD_PROCESS_H
#define VEVORE_TESTS_CHILD_PROCESS_H

#ifndef _WIN32

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace vevore_test {

// How a child ended.
struct ChildEnd {
    bool exited = false;  // by _exit; else killed by a signal or hung
    int code = 0;         // the exit code, or the signal
    bool hung = false;    // still running at the time limit, then killed

    bool Succeeded() const { return exited && code == 0; }
    std::string Describe() const {
        if (hung) return "hung";
        return exited ? "exit " + std::to_string(code) : "signal " + std::to_string(code);
    }
};

// A forked child that runs body() and ends with its result as exit code.
class Child {
public:
    template <class Body>
    explicit Child(Body body) : pid_(::fork()) {
        if (pid_ == 0) ::_exit(body());
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0 && !reaped_) Wait(std::chrono::seconds(0));
    }

    bool Started() const { return pid_ > 0; }

    // Waits up to `limit` for the child to end; a child still running then
    // is killed and reported as hung.
    ChildEnd Wait(std::chrono::steady_clock::duration limit) {
        ChildEnd end;
        if (pid_ <= 0 || reaped_) return end;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (done == 0) {
            end.hung = true;
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        reaped_ = true;
        if (!end.hung) {
            end.exited = WIFEXITED(status);
            end.code = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
        }
        return end;
    }

private:
    pid_t pid_;
    bool reaped_ = false;
};

}  // namespace vevore_test

#endif  // _WIN32

#endif
