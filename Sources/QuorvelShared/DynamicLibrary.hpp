#pragma once
// A system library opened the first time the program needs it rather than linked at start, for libraries
// that pull in much more than the few calls made of them. The handle is kept for the life of the program.

#include <dlfcn.h>

namespace quorvel::DynamicLibrary {

// The library of `soname` (its stable interface, "libsystemd.so.0"), its calls resolved now and kept to
// itself; null when it is not installed. Never closed.
inline void* open(const char* soname)
{
    return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

// Sets `function` to the call `name` of `library`; false when the library lacks it.
template <typename Function> bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

} // namespace quorvel::DynamicLibrary
