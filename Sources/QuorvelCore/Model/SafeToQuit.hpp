#pragma once
// Whether quitting an app or process is safe. The raw values are also the guide file's "safeToQuit" texts.

#include "QuorvelCore/Model/RawValue.hpp"

namespace quorvel {

enum class SafeToQuit { yes, saveFirst, restarts, no };

template <> struct RawValues<SafeToQuit> {
    static constexpr std::array<std::pair<SafeToQuit, std::string_view>, 4> table{{
        {SafeToQuit::yes, "yes"},
        {SafeToQuit::saveFirst, "saveFirst"},
        {SafeToQuit::restarts, "restarts"},
        {SafeToQuit::no, "no"},
    }};
};

} // namespace quorvel
