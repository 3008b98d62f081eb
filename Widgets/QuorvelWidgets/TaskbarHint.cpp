/*
 * Looks up the window-state atoms by name, appends the two skip states to the window's property
 * and waits for the server's verdict. The widget overload finds Qt's X11 connection and passes the
 * native window id on to the other one, so on any other platform it does nothing.
 */
#include "TaskbarHint.hpp"

#include <QGuiApplication>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <cstring>

namespace quorvel::taskbarHint {

namespace {

// Costs a round trip to the server. The 0 lets the server create a name it doesn't know yet, so
// XCB_ATOM_NONE here means the request failed. The reply belongs to the caller and is freed here.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

bool keepOff(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> states{atomNamed(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                           atomNamed(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE || states[0] == XCB_ATOM_NONE || states[1] == XCB_ATOM_NONE)
        return false;
    // Appended: Qt adds its own states (below) to what the property already holds when it maps the window.
    const xcb_void_cookie_t cookie = xcb_change_property_checked(
        connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, states.size(), states.data());
    // Blocks until the server has handled the request; null means it was accepted.
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
}

void keepOff(QWidget& window)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    keepOff(x11->connection(), static_cast<xcb_window_t>(window.winId()));
}

} // namespace quorvel::taskbarHint
