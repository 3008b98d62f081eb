/*
 * Fills one static table of libsystemd function pointers on the first request and gives later
 * callers the same result, whether that is the table or null.
 */
#include "QuorvelHelper/SystemdLibrary.hpp"

#include "QuorvelShared/DynamicLibrary.hpp"

namespace quorvel {
namespace {

using DynamicLibrary::resolve;

const SystemdLibrary* load()
{
    void* library = DynamicLibrary::open("libsystemd.so.0");
    if (!library)
        return nullptr;
    static SystemdLibrary calls;
    // The && chain stops at the first missing symbol and leaves the later pointers null, so a
    // partly filled table must not leave this function.
    bool complete = resolve(library, "sd_uid_get_seats", calls.uidGetSeats) &&
                    resolve(library, "sd_bus_open_system", calls.openSystem) &&
                    resolve(library, "sd_bus_match_signal", calls.matchSignal) &&
                    resolve(library, "sd_bus_call_method", calls.callMethod) &&
                    resolve(library, "sd_bus_message_read", calls.messageRead) &&
                    resolve(library, "sd_bus_message_unref", calls.messageUnref) &&
                    resolve(library, "sd_bus_error_free", calls.errorFree) &&
                    resolve(library, "sd_bus_process", calls.process) &&
                    resolve(library, "sd_bus_wait", calls.wait);
    return complete ? &calls : nullptr;
}

} // namespace

const SystemdLibrary* SystemdLibrary::shared()
{
    // Initialised once even when threads arrive together; a failed load is kept too, so null is
    // not retried.
    static const SystemdLibrary* calls = load();
    return calls;
}

} // namespace quorvel
