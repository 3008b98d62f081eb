#pragma once
// The few sd-bus calls a request needs, taken from libsystemd when the first request is made. The tools that
// send requests answer far more often than they send one, and libsystemd with the six libraries it pulls in
// cost each of their starts as much as the rest of the start together.

#include <systemd/sd-bus.h>

namespace quorvel {

struct SdBusLibrary {
    decltype(&sd_bus_open_user) openUser = nullptr;
    decltype(&sd_bus_message_new_method_call) newMethodCall = nullptr;
    decltype(&sd_bus_message_set_auto_start) setAutoStart = nullptr;
    decltype(&sd_bus_message_append) append = nullptr;
    decltype(&sd_bus_call) call = nullptr;
    decltype(&sd_bus_error_free) errorFree = nullptr;
    decltype(&sd_bus_message_unref) messageUnref = nullptr;
    decltype(&sd_bus_flush_close_unref) flushCloseUnref = nullptr;

    // Loaded once for the life of the program; null when libsystemd or one of the calls is missing.
    static const SdBusLibrary* shared();
};

} // namespace quorvel
