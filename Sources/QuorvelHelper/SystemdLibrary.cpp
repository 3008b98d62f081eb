#include "QuorvelHelper/SystemdLibrary.hpp"

#include <dlfcn.h>

namespace quorvel {
namespace {

template <typename Function> bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const SystemdLibrary* load()
{
    // The soname of the library's stable interface; never unloaded.
    void* library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static SystemdLibrary calls;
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
    static const SystemdLibrary* calls = load();
    return calls;
}

} // namespace quorvel
