/*
 * Runs a program with a time limit while capturing one of its output streams, either directly or
 * on a worker thread. ChildProcess::run creates a pipe, spawns the child and then loops over
 * reading, watching for the exit and checking the deadline; a child still running after the loop
 * is ended and reaped. ChildRunner wraps this for one run at a time, with its mutex guarding the
 * running flag and the thread handle.
 */
#include "Platform/Process/ChildProcess.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace quorvel {
namespace {

// The monotonic clock does not jump when the system time is set, so deadlines hold.
double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The descriptor becomes readable when the process exits, which lets one poll wait for output and
// exit together. A result of -1 makes run fall back to short waits.
int pidFileDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    return -1;
#endif
}

// Child exit as our Result fields; true when the child has been reaped.
bool reap(pid_t pid, int flags, ChildProcess::Result& result)
{
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid, &status, flags);
    } while (got < 0 && errno == EINTR);
    // With WNOHANG, 0 means the child is still running and gives false.
    if (got != pid)
        return got < 0; // an error means there is nothing left to wait for
    // A child that returns 3 gives 3; one ended by a signal has no exit code and gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

// Starts the child with empty input, one stream on the pipe and the other discarded. The path is
// used as given, without a PATH search, and the environment is inherited. Gives -1 when the start
// fails.
pid_t spawn(const ChildProcess::Options& options, int captureWriteEnd)
{
    int captured = options.captureStandardError ? STDERR_FILENO : STDOUT_FILENO;
    int discarded = options.captureStandardError ? STDOUT_FILENO : STDERR_FILENO;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The pipe's own descriptors close on exec, but the copy made here does not, so the child
    // keeps just the chosen stream.
    posix_spawn_file_actions_adddup2(&actions, captureWriteEnd, captured);
    posix_spawn_file_actions_addopen(&actions, discarded, "/dev/null", O_WRONLY, 0);

    // Our threads run with signals blocked (they arrive through signalfd); the child must start clean.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.path.c_str()));
    for (const std::string& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The argument array must end with a null pointer. Its entries point into options, which
    // outlives the call.
    argv.push_back(nullptr);

    pid_t pid = -1;
    int error = posix_spawn(&pid, options.path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

} // namespace

ChildProcess::Result ChildProcess::run(const Options& options)
{
    Result result;
    if (options.path.empty())
        return result;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return result;
    // Each turn of the loop tries a read, even when poll woke for the exit or timed out; a
    // blocking read would then hang past the deadline.
    fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    pid_t pid = spawn(options, pipeEnds[1]);
    // The parent must drop its write end, or the pipe would never report its end.
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return result;
    }
    result.started = true;

    const double deadline = monotonicSeconds() + options.timeoutSeconds;
    int exitWatch = pidFileDescriptor(pid);
    int outputFd = pipeEnds[0];
    bool exited = false;
    char chunk[16384];

    // Drain the pipe and watch for the exit until both are done or the timer runs out.
    while (outputFd >= 0 || !exited) {
        double left = deadline - monotonicSeconds();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd watched[2];
        int count = 0;
        if (outputFd >= 0)
            watched[count++] = {outputFd, POLLIN, 0};
        if (!exited && exitWatch >= 0)
            watched[count++] = {exitWatch, POLLIN, 0};
        // Without a pid descriptor the exit is polled every 10 ms.
        int waitMs = static_cast<int>(left * 1000) + 1;
        if (!exited && exitWatch < 0 && waitMs > 10)
            waitMs = 10;
        int ready = count > 0 ? poll(watched, count, waitMs) : (usleep(waitMs * 1000), 0);
        if (ready < 0 && errno != EINTR)
            break;
        if (outputFd >= 0) {
            ssize_t got = read(outputFd, chunk, sizeof chunk);
            if (got > 0) {
                // Output beyond the limit is still read, so the child does not stall on a full
                // pipe, but it is thrown away. With a limit of 4096, 4000 bytes held and 200 read,
                // 96 are kept and truncated is set.
                std::size_t room = options.outputLimit > result.output.size()
                                       ? options.outputLimit - result.output.size()
                                       : 0;
                std::size_t keep =
                    static_cast<std::size_t>(got) < room ? static_cast<std::size_t>(got) : room;
                result.output.append(chunk, keep);
                if (keep < static_cast<std::size_t>(got))
                    result.truncated = true;
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                close(outputFd);
                outputFd = -1;
            }
        }
        // Reaping does not end the loop by itself: output left in the pipe is still drained until
        // its end or the deadline.
        if (!exited)
            exited = reap(pid, WNOHANG, result);
    }

    // Reached on a timeout or a poll error. The child gets 0.2 seconds to end after SIGTERM, then
    // SIGKILL, after which the blocking reap collects it.
    if (!exited) {
        kill(pid, SIGTERM);
        double grace = monotonicSeconds() + 0.2;
        while (!(exited = reap(pid, WNOHANG, result)) && monotonicSeconds() < grace)
            usleep(5000);
        if (!exited) {
            kill(pid, SIGKILL);
            reap(pid, 0, result);
        }
        // Overrides whatever code the child gave while being stopped.
        result.exitCode = -1;
    }
    if (outputFd >= 0)
        close(outputFd);
    if (exitWatch >= 0)
        close(exitWatch);
    return result;
}

// Waits before taking the lock, because the worker needs the mutex to clear running_. After that
// it does not lock again, so joining with the lock held cannot deadlock.
ChildRunner::~ChildRunner()
{
    wait();
    std::lock_guard lock(mutex_);
    if (worker_.joinable())
        worker_.join();
}

// Gives false while a run is under way, and that includes a call made from within done.
bool ChildRunner::start(ChildProcess::Options options, std::function<void(const ChildProcess::Result&)> done)
{
    std::lock_guard lock(mutex_);
    if (running_)
        return false;
    // The previous worker has finished its work; collect its thread.
    if (worker_.joinable())
        worker_.join();
    running_ = true;
    worker_ = std::thread([this, options = std::move(options), done = std::move(done)] {
        ChildProcess::Result result = ChildProcess::run(options);
        // Runs on the worker thread without the lock but before running_ is cleared, so wait
        // returns only after done has. Calling wait from done would therefore block forever.
        if (done)
            done(result);
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        idle_.notify_all();
    });
    return true;
}

bool ChildRunner::isRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

void ChildRunner::wait()
{
    std::unique_lock lock(mutex_);
    // The condition is tested under the lock first, so a call with nothing running returns at
    // once.
    idle_.wait(lock, [this] { return !running_; });
}

} // namespace quorvel
