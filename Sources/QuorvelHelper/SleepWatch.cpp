/*
 * Ties a callback to logind's sleep signal on the system bus. Setup opens the bus, subscribes,
 * takes the inhibitor and then passes the watch to a detached thread, which alone uses it from
 * there on. The signal handler runs on that thread, inside the processing call, and so does the
 * callback.
 */
#include "QuorvelHelper/SleepWatch.hpp"

#include "QuorvelHelper/SystemdLibrary.hpp"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace quorvel::SleepWatch {
namespace {

struct Watch {
    const SystemdLibrary* calls = nullptr;
    sd_bus* bus = nullptr;
    int inhibitor = -1;
    std::function<void()> beforeSleep;

    void takeInhibitor()
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        int result = calls->callMethod(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.login1.Manager", "Inhibit", &error, &reply, "ssss", "sleep",
                                       "QuorvelHelper", "Gives the fans back before sleep", "delay");
        int fd = -1;
        // logind keeps the delay for as long as a copy of this descriptor is open, so the
        // duplicate carries it on after the reply is freed below.
        if (result >= 0 && calls->messageRead(reply, "h", &fd) >= 0 && fd >= 0)
            inhibitor = dup(fd); // the reply owns its descriptor
        else
            std::fprintf(stderr, "Quorvel: couldn't hold off sleep to give the fans back: %s\n",
                         error.message ? error.message : std::strerror(-result));
        calls->errorFree(&error);
        calls->messageUnref(reply);
    }
};

int onPrepareForSleep(sd_bus_message* message, void* data, sd_bus_error*)
{
    auto* watch = static_cast<Watch*>(data);
    int sleeping = 0;
    if (watch->calls->messageRead(message, "b", &sleeping) < 0)
        return 0;
    if (sleeping) {
        // The callback must finish first: closing the descriptor is what tells logind that sleep
        // may go ahead.
        watch->beforeSleep();
        if (watch->inhibitor >= 0) {
            close(watch->inhibitor);
            watch->inhibitor = -1;
        }
    } else if (watch->inhibitor < 0) {
        // Also a fresh try when an earlier one failed. Testing for a held descriptor keeps a
        // repeated wake signal from leaking one.
        watch->takeInhibitor();
    }
    return 0;
}

void loop(Watch* watch)
{
    while (watch->calls->process(watch->bus, nullptr) >= 0)
        if (watch->calls->wait(watch->bus, UINT64_MAX) < 0)
            break;
    std::fputs("Quorvel: lost the system bus; the fans are no longer given back before sleep\n", stderr);
}

void startOnce(std::function<void()> beforeSleep)
{
    const SystemdLibrary* calls = SystemdLibrary::shared();
    auto* watch = new Watch; // lives as long as the process
    watch->calls = calls;
    watch->beforeSleep = std::move(beforeSleep);
    // Subscribing before the inhibitor is taken means a sleep announced right afterwards already
    // has a handler.
    if (!calls || calls->openSystem(&watch->bus) < 0 ||
        calls->matchSignal(watch->bus, nullptr, "org.freedesktop.login1", "/org/freedesktop/login1",
                           "org.freedesktop.login1.Manager", "PrepareForSleep", onPrepareForSleep, watch) < 0) {
        std::fputs("Quorvel: no system bus, so the fans can't be given back before sleep\n", stderr);
        return;
    }
    watch->takeInhibitor();
    std::thread(loop, watch).detach();
}

} // namespace

void start(std::function<void()> beforeSleep)
{
    static std::once_flag started;
    std::call_once(started, [&] { startOnce(std::move(beforeSleep)); });
}

} // namespace quorvel::SleepWatch
