#include "Platform/Requests/SdBusLibrary.hpp"

#include <dlfcn.h>

namespace quorvel {

namespace {

template <typename Function> bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const SdBusLibrary* load()
{
    // The soname of the library's stable interface; never unloaded.
    void* library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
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
    static const SdBusLibrary* calls = load();
    return calls;
}

} // namespace quorvel
