#pragma once
// Whether the system lets this app capture other apps' sound. Linux has no such permission for sound
// server clients, so this takes the unavailable path: the state is unknown and nobody is ever asked. The
// volume mixer then relies on its silent-tap rule, which on Linux sees streams whose volume the server has
// applied as heard.

#include <string_view>

namespace quorvel::AudioCapturePermission {

enum class State { unknown, allowed, refused };

inline State current()
{
    return State::unknown;
}
inline State ask()
{
    return State::unknown;
}
inline std::string_view name(State state)
{
    switch (state) {
    case State::allowed:
        return "allowed";
    case State::refused:
        return "refused";
    case State::unknown:
        break;
    }
    return "unknown";
}

} // namespace quorvel::AudioCapturePermission
