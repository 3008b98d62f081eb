/*
 * Asks the X11 window manager to close the windows of given processes and reports which pids had
 * one. X11WindowCloser fetches its connection on each call and leaves the work to closeWindowsOf;
 * FakeWindowCloser answers from its own sets without a display. Pids are matched exactly, with no
 * search through ancestors.
 */
#include "Platform/DesktopWindows/WindowCloser.hpp"

#include "Platform/DesktopWindows/WindowActivation.hpp"

#include <xcb/xcb.h>

namespace quorvel {

X11WindowCloser::X11WindowCloser(std::function<xcb_connection_t*()> connection) : connection_(std::move(connection))
{
}

std::set<std::int32_t> X11WindowCloser::askToClose(const std::set<std::int32_t>& pids)
{
    // An empty function and a null connection end the same way: closeWindowsOf returns an empty
    // set.
    return closeWindowsOf(connection_ ? connection_() : nullptr, pids);
}

std::set<std::int32_t> FakeWindowCloser::askToClose(const std::set<std::int32_t>& pids)
{
    // Recorded before the matching, so requests that find no window are kept too.
    asked.push_back(pids);
    std::set<std::int32_t> owners;
    for (std::int32_t pid : pids)
        if (windowed.count(pid) > 0)
            owners.insert(pid);
    return owners;
}

std::set<std::int32_t> closeWindowsOf(xcb_connection_t* connection, const std::set<std::int32_t>& pids)
{
    std::set<std::int32_t> owners;
    if (!connection || pids.empty() || xcb_connection_has_error(connection))
        return owners;
    const xcb_atom_t close = windowActivation::atomNamed(connection, "_NET_CLOSE_WINDOW");
    const xcb_window_t root = windowActivation::rootOf(connection);
    if (close == XCB_ATOM_NONE || root == XCB_WINDOW_NONE)
        return owners;
    // The window manager's list holds only managed top-level windows, never a program's inner ones.
    for (const windowActivation::StackedWindow& window : windowActivation::stackedWindows(connection)) {
        // A pid with three windows gets three requests but appears once in owners.
        if (!window.pid || pids.count(*window.pid) == 0)
            continue;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window.window;
        message.type = close;
        // The timestamp comes first and the source second, the reverse of the order in
        // _NET_ACTIVE_WINDOW.
        message.data.data32[0] = XCB_CURRENT_TIME;
        // Source 2: a request on the person's behalf, as a pager or task bar makes it.
        message.data.data32[1] = 2;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        owners.insert(*window.pid);
    }
    xcb_flush(connection);
    // These pids were asked; their windows may still be open when this returns.
    return owners;
}

} // namespace quorvel
