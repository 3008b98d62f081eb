#include "QuorvelHelper/SleepWatch.hpp"

#include <cstdio>
#include <cstring>
#include <thread>

#include <systemd/sd-bus.h>
#include <unistd.h>

namespace quorvel::SleepWatch {
namespace {

struct Watch {
    sd_bus* bus = nullptr;
    int inhibitor = -1;
    std::function<void()> beforeSleep;

    void takeInhibitor()
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        int result = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                        "org.freedesktop.login1.Manager", "Inhibit", &error, &reply, "ssss",
                                        "sleep", "QuorvelHelper", "Gives the fans back before sleep", "delay");
        int fd = -1;
        if (result >= 0 && sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0)
            inhibitor = dup(fd); // the reply owns its descriptor
        else
            std::fprintf(stderr, "Quorvel: couldn't hold off sleep to give the fans back: %s\n",
                         error.message ? error.message : std::strerror(-result));
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
    }

};

int onPrepareForSleep(sd_bus_message* message, void* data, sd_bus_error*)
{
    auto* watch = static_cast<Watch*>(data);
    int sleeping = 0;
    if (sd_bus_message_read(message, "b", &sleeping) < 0)
        return 0;
    if (sleeping) {
        watch->beforeSleep();
        if (watch->inhibitor >= 0) {
            close(watch->inhibitor);
            watch->inhibitor = -1;
        }
    } else if (watch->inhibitor < 0) {
        watch->takeInhibitor();
    }
    return 0;
}

void loop(Watch* watch)
{
    while (sd_bus_process(watch->bus, nullptr) >= 0)
        if (sd_bus_wait(watch->bus, UINT64_MAX) < 0)
            break;
    std::fputs("Quorvel: lost the system bus; the fans are no longer given back before sleep\n", stderr);
}

} // namespace

void start(std::function<void()> beforeSleep)
{
    auto* watch = new Watch; // lives as long as the process
    watch->beforeSleep = std::move(beforeSleep);
    if (sd_bus_open_system(&watch->bus) < 0 ||
        sd_bus_match_signal(watch->bus, nullptr, "org.freedesktop.login1", "/org/freedesktop/login1",
                            "org.freedesktop.login1.Manager", "PrepareForSleep", onPrepareForSleep, watch) < 0) {
        std::fputs("Quorvel: no system bus, so the fans can't be given back before sleep\n", stderr);
        return;
    }
    watch->takeInhibitor();
    std::thread(loop, watch).detach();
}

} // namespace quorvel::SleepWatch
