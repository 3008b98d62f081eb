#pragma once
// Keeps the widget windows off the taskbar and the pager: they belong to the desktop, not to the list of open
// windows. X11 only (the EWMH window states); Wayland has no such request and offscreen has no taskbar.

#include <xcb/xcb.h>

class QWidget;

namespace quorvel::taskbarHint {

// Adds the skip-taskbar and skip-pager states to a window that is not mapped yet; the window manager reads them
// when the window is mapped. False when the server refused.
bool keepOff(xcb_connection_t* connection, xcb_window_t window);

// The same for a widget's own window, created here if it has none yet; nothing when the display is not X11.
void keepOff(QWidget& window);

} // namespace quorvel::taskbarHint
