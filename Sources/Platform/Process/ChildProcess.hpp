#pragma once
// Runs a tool as a child process: posix_spawn with an argument vector (never a shell), standard output read
// while the child runs so that a large output never blocks it, standard input and error on /dev/null, and a
// kill timer (or standard error read that way instead of standard output). One small runner that every
// reader of a tool's output shares.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvel {

class ChildProcess {
public:
    struct Options {
        // Absolute path of the executable; it is argv[0] as well.
        std::string path;
        // Arguments after argv[0].
        std::vector<std::string> arguments;
        // The child is stopped (SIGTERM, then SIGKILL) once it has run this long.
        double timeoutSeconds = 2.0;
        // Output beyond this many bytes is read and thrown away, so the child still runs to its end.
        std::size_t outputLimit = 32u << 20;
        // Collect standard error instead, with standard output on /dev/null (a tool that reports only
        // through its error text).
        bool captureStandardError = false;
    };

    struct Result {
        // The child was started at all.
        bool started = false;
        // The kill timer stopped it.
        bool timedOut = false;
        // Exit status; -1 when the child was ended by a signal or never started.
        int exitCode = -1;
        // Everything it wrote on standard output, or standard error when asked (up to the limit).
        std::string output;
        // Output went past the limit and was cut.
        bool truncated = false;

        // Started, ran to its end by itself and exited with status 0.
        bool succeeded() const { return started && !timedOut && exitCode == 0; }
    };

    // Runs the child to its end (or the kill timer) on the calling thread.
    static Result run(const Options& options);
};

// Runs one child at a time on a worker thread and hands the result to a callback on that thread. Readers use
// it to start a tool and return at once; the destructor waits for a run in progress (bounded by its timer).
class ChildRunner {
public:
    ChildRunner() = default;
    ~ChildRunner();
    ChildRunner(const ChildRunner&) = delete;
    ChildRunner& operator=(const ChildRunner&) = delete;

    // Starts a run unless one is in progress; false when one is. `done` runs on the worker thread, and the
    // run counts as in progress until it has returned.
    bool start(ChildProcess::Options options, std::function<void(const ChildProcess::Result&)> done);
    bool isRunning() const;
    // Blocks until no run is in progress (tests and shutdown).
    void wait();

private:
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    bool running_ = false;
    std::thread worker_;
};

} // namespace quorvel
