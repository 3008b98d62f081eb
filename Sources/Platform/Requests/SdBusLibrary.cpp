/*
 * Loads libsystemd at run time and collects the addresses of eight sd-bus functions in one static
 * table. The table is handed out complete or not at all, so a caller that gets a pointer can use
 * each member without testing it for null.
 */
#include "Platform/Requests/SdBusLibrary.hpp"

#include "QuorvelShared/DynamicLibrary.hpp"

namespace quorvel {

namespace {

using DynamicLibrary::resolve;

const SdBusLibrary* load()
{
    void* library = DynamicLibrary::open("libsystemd.so.0");
    if (!library)
        return nullptr;
    // Static because the returned pointer outlives this call; a failed resolve ends the && chain
    // and gives null.
    static SdBusLibrary calls;
    bool complete = resolve(library, "sd_bus_open_user", calls.openUser) &&
                    resolve(library, "sd_bus_message_new_method_call", calls.newMethodCall) &&
                    resolve(library, "sd_bus_message_set_auto_start", calls.setAutoStart) &&
                    resolve(library, "sd_bus_message_append", calls.append) &&
                    resolve(library, "sd_bus_call", calls.call) &&
                    resolve(library, "sd_bus_error_free", calls.errorFree) &&
                    resolve(library, "sd_bus_message_unref", calls.messageUnref) &&
                    resolve(library, "sd_bus_flush_close_unref", calls.flushCloseUnref);
    return complete ? &calls : nullptr;
}

} // namespace

const SdBusLibrary* SdBusLibrary::shared()
{
    // Initialised once, even with several threads calling; a null result is kept too, so a failed
    // load is not tried again.
    static const SdBusLibrary* calls = load();
    return calls;
}

} // namespace quorvel
