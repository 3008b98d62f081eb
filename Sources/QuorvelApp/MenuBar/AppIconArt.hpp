#pragma once
// The app's own icon: the panel glyph's two panes in white on a blue rounded square. The app sets it as its
// window icon, which is where the icon cache finds "this app's icon" (welcome page, popover, banner).

#include <QIcon>

namespace quorvel::AppIconArt {

QImage render(int pixels);
QIcon icon();

} // namespace quorvel::AppIconArt
