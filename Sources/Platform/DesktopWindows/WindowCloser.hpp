#pragma once
// Asking another program's windows to close, as their own close button would, so that the program can ask
// to save first. On X11 the window manager is asked (_NET_CLOSE_WINDOW) for every top-level window whose
// _NET_WM_PID names one of the processes; it then sends the window WM_DELETE_WINDOW, or closes the client
// of a window that takes no such message. Without a window manager to ask (Wayland without X11, offscreen)
// no window is found and the caller falls back to a signal.

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

struct xcb_connection_t;

namespace quorvel {

class WindowCloser {
public:
    virtual ~WindowCloser() = default;
    // Asks every top-level window of `pids` to close; the pids that own at least one such window.
    virtual std::set<std::int32_t> askToClose(const std::set<std::int32_t>& pids) = 0;
};

// Over an X11 connection that the caller owns and keeps open (the app's own connection to the display).
class X11WindowCloser final : public WindowCloser {
public:
    // `connection` is asked for on every request: the display may come and go; null means there is none.
    explicit X11WindowCloser(std::function<xcb_connection_t*()> connection);
    std::set<std::int32_t> askToClose(const std::set<std::int32_t>& pids) override;

private:
    std::function<xcb_connection_t*()> connection_;
};

// For tests: `windowed` own windows; every request is recorded.
class FakeWindowCloser final : public WindowCloser {
public:
    std::set<std::int32_t> windowed;
    std::vector<std::set<std::int32_t>> asked;

    std::set<std::int32_t> askToClose(const std::set<std::int32_t>& pids) override;
};

// Sends _NET_CLOSE_WINDOW for each window of `pids` in the connection's client list; the pids that own one.
std::set<std::int32_t> closeWindowsOf(xcb_connection_t* connection, const std::set<std::int32_t>& pids);

} // namespace quorvel
