/*
 * Turns SIGTERM into a callback on the event loop, where ordinary code may run, unlike in a signal
 * handler. blockBeforeThreadsStart must come first; the constructor then opens a signalfd and a
 * notifier calls drain() when it becomes readable.
 */
#include "QuorvelApp/Shell/TerminationSignal.hpp"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace quorvel {

namespace {

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

void TerminationSignal::blockBeforeThreadsStart()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignal::TerminationSignal(std::function<void()> onTerminate, QObject* parent)
    : QObject(parent), onTerminate_(std::move(onTerminate))
{
    const sigset_t set = terminationSet();
    // Non-blocking, so that drain() can read until nothing is left without hanging the main
    // thread.
    descriptor_ = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (descriptor_ < 0) {
        std::fprintf(stderr, "Quorvel: couldn't listen for SIGTERM (%s)\n", std::strerror(errno));
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
}

TerminationSignal::~TerminationSignal()
{
    // The notifier goes first, so it never watches a descriptor that is closed or already reused.
    notifier_.reset();
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void TerminationSignal::drain()
{
    bool received = false;
    signalfd_siginfo info;
    // Empties the descriptor before acting; however many records are read, the callback runs once.
    while (::read(descriptor_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        received = received || info.ssi_signo == SIGTERM;
    if (received && onTerminate_)
        onTerminate_();
}

} // namespace quorvel
