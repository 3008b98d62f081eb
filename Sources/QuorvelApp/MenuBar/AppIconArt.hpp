#pragma once
// The app's own icon: the panel glyph's two panes in white on a blue rounded square. The app sets it as its
// window icon, which is where the icon cache finds "this app's icon" (welcome page, popover, banner).

#include <QIcon>

namespace quorvel::AppIconArt {

// The sizes the icon is drawn at, in pixels: the window icon's images and the installed theme icons.
inline constexpr int sizes[] = {32, 64, 128, 256};

QImage render(int pixels);
QIcon icon();

} // namespace quorvel::AppIconArt
