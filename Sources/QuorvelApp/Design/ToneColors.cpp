/*
 * Maps a status tone to its palette colours and badge symbol. The colours are returned by
 * reference to the Theme constants, which live as long as the program, so callers may keep them.
 */
#include "QuorvelApp/Design/ToneColors.hpp"

#include "QuorvelApp/Design/Theme.hpp"

namespace quorvel::tones {

const DynamicColor& markColor(Tone tone)
{
    switch (tone) {
    case Tone::ok:
        return Theme::green;
    case Tone::warn:
        return Theme::orange;
    case Tone::bad:
        return Theme::red;
    case Tone::info:
        return Theme::blue;
    case Tone::mute:
        return Theme::muteDot;
    }
    // Reached only by a value outside the enum; it then looks like mute.
    return Theme::muteDot;
}

const DynamicColor& wordColor(Tone tone)
{
    switch (tone) {
    case Tone::ok:
        return Theme::greenText;
    case Tone::warn:
        return Theme::orangeText;
    case Tone::bad:
        return Theme::redText;
    case Tone::info:
        return Theme::blueText;
    case Tone::mute:
        return Theme::label3;
    }
    return Theme::label3;
}

std::string_view badgeSymbol(Tone tone)
{
    return tone == Tone::ok ? "checkmark" : "exclamationmark";
}

} // namespace quorvel::tones
