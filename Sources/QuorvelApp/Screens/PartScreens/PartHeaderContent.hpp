#pragma once
// What a part screen's header says: a status word with its tone, a verdict sentence and the sentences that
// explain it. Screens' Qt-free presenters return it; PartHeader draws it.

#include "QuorvelApp/Design/Tone.hpp"

#include <string>

namespace quorvel {

struct PartHeaderContent {
    std::string status;
    Tone tone = Tone::mute;
    std::string title;
    std::string detail;

    friend bool operator==(const PartHeaderContent&, const PartHeaderContent&) = default;
};

} // namespace quorvel
