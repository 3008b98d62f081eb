#pragma once
// The colours a standard Qt menu draws with, taken from the app's Theme so a right-click menu matches the
// window it opens over, light or dark, whatever the desktop's own theme is.

#include "QuorvelApp/Design/Appearance.hpp"

#include <QPalette>

namespace quorvel {

QPalette menuPalette(Appearance appearance);

} // namespace quorvel
