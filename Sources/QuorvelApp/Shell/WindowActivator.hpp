#pragma once
// What raises another program's window for the workspace, and the connection that asks windows to close:
// on X11, over the app's own connection to the display; on other platforms (Wayland, offscreen) nothing, and
// the answer is false.

#include <cstdint>
#include <functional>

struct xcb_connection_t;

namespace quorvel {

std::function<bool(std::int32_t pid)> windowActivator();

// The app's own X11 connection to the display, read when called; null on other platforms.
std::function<xcb_connection_t*()> displayConnection();

} // namespace quorvel
