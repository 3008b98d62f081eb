#pragma once
// The five status tones of chips, dots and badges. Free of Qt so the app model can name them; their colours
// are in ToneColors.hpp.

namespace quorvel {

enum class Tone { ok, warn, bad, info, mute };

} // namespace quorvel
