#pragma once
// What raises another program's window for the workspace: on X11, over the app's own connection to the
// display; on other platforms (Wayland, offscreen) nothing, and the answer is false.

#include <cstdint>
#include <functional>

namespace quorvel {

std::function<bool(std::int32_t pid)> windowActivator();

} // namespace quorvel
