#pragma once
// The few libsystemd calls the helper makes, taken from the library the first time one is needed. The helper
// stays resident while anything talks to it, and libsystemd with the six libraries it pulls in is over a
// megabyte of resident pages: it is opened only for the seat check of a peer outside the helper's group and
// for the sleep watch, which starts with the first hold.

#include <systemd/sd-bus.h>
#include <systemd/sd-login.h>

namespace quorvel {

struct SystemdLibrary {
    decltype(&sd_uid_get_seats) uidGetSeats = nullptr;
    decltype(&sd_bus_open_system) openSystem = nullptr;
    decltype(&sd_bus_match_signal) matchSignal = nullptr;
    decltype(&sd_bus_call_method) callMethod = nullptr;
    decltype(&sd_bus_message_read) messageRead = nullptr;
    decltype(&sd_bus_message_unref) messageUnref = nullptr;
    decltype(&sd_bus_error_free) errorFree = nullptr;
    decltype(&sd_bus_process) process = nullptr;
    decltype(&sd_bus_wait) wait = nullptr;

    // Loaded once for the life of the process; null when libsystemd or one of the calls is missing.
    static const SystemdLibrary* shared();
};

} // namespace quorvel
