/*
 * Asks logind for its inhibitor locks in one blocking call on the system bus and copies the reply
 * into records.
 */
#include "Platform/PowerHolds/PowerHolds.hpp"

#include <systemd/sd-bus.h>

namespace quorvel {

std::optional<std::vector<Inhibitor>> LogindPowerHolds::list()
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0)
        return std::nullopt;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::optional<std::vector<Inhibitor>> holds;
    int called = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                    "org.freedesktop.login1.Manager", "ListInhibitors", &error, &reply, "");
    if (called >= 0 && sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "(ssssuu)") >= 0) {
        // Set only once the array is open, which keeps "no locks" (an empty list) apart from "no
        // answer" (absent).
        holds.emplace();
        const char *what, *who, *why, *mode;
        std::uint32_t uid, pid;
        int got;
        // The strings point into the reply, so they are copied into the record before the reply is
        // released.
        while ((got = sd_bus_message_read(reply, "(ssssuu)", &what, &who, &why, &mode, &uid, &pid)) > 0)
            holds->push_back({what, who, why, mode, uid, pid});
        // A read error drops the entries gathered so far.
        if (got < 0)
            holds.reset();
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    return holds;
}

} // namespace quorvel
