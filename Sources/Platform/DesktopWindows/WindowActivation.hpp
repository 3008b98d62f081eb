#pragma once
// Bringing the window of a process to the front on X11. A program started in a terminal owns no window; its
// terminal does, and one terminal server often owns every terminal window. So the window chosen is the
// topmost one in the window manager's stacking list (_NET_CLIENT_LIST_STACKING) whose _NET_WM_PID is the
// process or one of its ancestors, and the window manager is asked to activate it (_NET_ACTIVE_WINDOW).
// Other desktops (Wayland without X11) offer no such request to ordinary clients: nothing is done there.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace quorvel::windowActivation {

struct StackedWindow {
    std::uint32_t window = 0;
    // The window's _NET_WM_PID; absent when it sets none.
    std::optional<std::int32_t> pid;
    friend bool operator==(const StackedWindow&, const StackedWindow&) = default;
};

// A process's parent; absent when it cannot be read.
using ParentOf = std::function<std::optional<std::int32_t>(std::int32_t pid)>;

// Parents read from /proc.
std::optional<std::int32_t> procParent(std::int32_t pid);

// The process and its ancestors, nearest first, up to (not including) pid 1; bounded, and a loop ends it.
std::vector<std::int32_t> lineage(std::int32_t pid, const ParentOf& parentOf);

// The topmost window of `bottomToTop` owned by one of `lineage`; absent when none is.
std::optional<std::uint32_t> topmostOwnedBy(const std::vector<StackedWindow>& bottomToTop,
                                            const std::vector<std::int32_t>& lineage);

// The atom of `name` (interned when missing), and the root window of the connection's first screen; none
// when the server does not answer.
std::uint32_t atomNamed(xcb_connection_t* connection, const char* name);
std::uint32_t rootOf(xcb_connection_t* connection);

// The stacking list of the connection's first screen with each window's pid, bottom to top.
std::vector<StackedWindow> stackedWindows(xcb_connection_t* connection);

// Finds the window for `pid` and asks the window manager to activate it; false when no window was found.
bool activate(xcb_connection_t* connection, std::int32_t pid, const ParentOf& parentOf = procParent);

} // namespace quorvel::windowActivation
