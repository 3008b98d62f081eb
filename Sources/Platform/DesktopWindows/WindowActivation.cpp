/*
 * Picks a window by matching window pids against a process's chain of ancestors, then sends the
 * root window a request to activate it. activate joins the parts: stackedWindows asks the X server
 * for windows and pids, lineage walks up the parents, and topmostOwnedBy matches the two lists
 * without the server. The parent lookup is passed in as a function, so the walk can run on any
 * process tree. A missing atom or root comes back as a none value, which callers check before
 * using it.
 */
#include "Platform/DesktopWindows/WindowActivation.hpp"

#include "CSysInfo/CSysInfo.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace quorvel::windowActivation {

namespace {

// A process tree deeper than this is not followed (a real one is a dozen levels at most).
constexpr int maximumDepth = 64;
// The stacking list read at most: more windows than any desktop shows.
constexpr std::uint32_t maximumWindows = 4096;

// xcb hands out replies allocated with malloc and owned by the caller, so they need free, not
// delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply> using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

} // namespace

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    // The 1 asks for the atom only if it already exists: a name that was never interned on this
    // server gives XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
    ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!setup)
        return XCB_WINDOW_NONE;
    // The setup data belongs to the connection and must not be freed.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    return screens.rem > 0 ? screens.data->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

std::optional<std::int32_t> procParent(std::int32_t pid)
{
    csi_proc process{};
    if (csi_read_process(pid, &process) != 1)
        return std::nullopt;
    return process.ppid;
}

std::vector<std::int32_t> lineage(std::int32_t pid, const ParentOf& parentOf)
{
    std::vector<std::int32_t> chain;
    std::set<std::int32_t> seen;
    // If 500 has parent 400 and 400 has parent 1, the chain is 500, 400. A starting pid of 1 or
    // less gives an empty chain.
    for (std::int32_t current = pid; current > 1 && static_cast<int>(chain.size()) < maximumDepth;) {
        // A pid can turn up twice because parents are read one at a time while processes end and
        // their pids are reused.
        if (!seen.insert(current).second)
            break;
        chain.push_back(current);
        // An empty parentOf leaves only the starting pid in the chain.
        std::optional<std::int32_t> parent = parentOf ? parentOf(current) : std::nullopt;
        if (!parent)
            break;
        current = *parent;
    }
    return chain;
}

std::optional<std::uint32_t> topmostOwnedBy(const std::vector<StackedWindow>& bottomToTop,
                                            const std::vector<std::int32_t>& lineage)
{
    // Stacking order decides, not nearness in the lineage. With windows 10 (pid 500), 11 (pid 400)
    // and 12 (pid 900) from the bottom and lineage 500, 400, the result is 11.
    for (auto window = bottomToTop.rbegin(); window != bottomToTop.rend(); ++window)
        if (window->pid && std::find(lineage.begin(), lineage.end(), *window->pid) != lineage.end())
            return window->window;
    return std::nullopt;
}

std::vector<StackedWindow> stackedWindows(xcb_connection_t* connection)
{
    std::vector<StackedWindow> windows;
    const xcb_window_t root = rootOf(connection);
    const xcb_atom_t stacking = atomNamed(connection, "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t pidAtom = atomNamed(connection, "_NET_WM_PID");
    if (root == XCB_WINDOW_NONE || stacking == XCB_ATOM_NONE || pidAtom == XCB_ATOM_NONE)
        return windows;
    // The length is given in 32-bit units, so maximumWindows is a number of windows here.
    ReplyPointer<xcb_get_property_reply_t> list(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, stacking, XCB_ATOM_WINDOW, 0, maximumWindows), nullptr));
    // A property that is not set still gets a reply, with no type and format 0, which this check
    // turns into an empty list.
    if (!list || list->format != 32 || list->type != XCB_ATOM_WINDOW)
        return windows;
    // The value length is in bytes: 12 bytes are 3 windows. ids points into the reply, so list
    // must outlive both loops.
    const int count = xcb_get_property_value_length(list.get()) / 4;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    // Every question first, then every answer: one round trip for the whole list.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_property(connection, 0, ids[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1));
    for (int i = 0; i < count; ++i) {
        StackedWindow window{ids[i], std::nullopt};
        // cookies[i] belongs to ids[i]. A window destroyed in the meantime gives a null reply and
        // stays in the list without a pid.
        ReplyPointer<xcb_get_property_reply_t> pid(xcb_get_property_reply(connection, cookies[i], nullptr));
        if (pid && pid->format == 32 && pid->type == XCB_ATOM_CARDINAL && xcb_get_property_value_length(pid.get()) == 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, xcb_get_property_value(pid.get()), 4);
            // Zero names no client process, and a value above 0x7fffffff would turn negative in
            // the signed pid.
            if (value > 0 && value <= 0x7fffffff)
                window.pid = static_cast<std::int32_t>(value);
        }
        windows.push_back(window);
    }
    return windows;
}

// True means that the request was sent, not that the window came to the front: the window manager
// decides that.
bool activate(xcb_connection_t* connection, std::int32_t pid, const ParentOf& parentOf)
{
    if (!connection || pid <= 0 || xcb_connection_has_error(connection))
        return false;
    std::optional<std::uint32_t> window = topmostOwnedBy(stackedWindows(connection), lineage(pid, parentOf));
    const xcb_atom_t active = atomNamed(connection, "_NET_ACTIVE_WINDOW");
    const xcb_window_t root = rootOf(connection);
    if (!window || active == XCB_ATOM_NONE || root == XCB_WINDOW_NONE)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = *window;
    message.type = active;
    // Source 2: a request on the person's behalf, as a pager or task bar makes it; no timestamp.
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = 0;
    // The event goes to the root, where the window manager listens with the substructure masks;
    // message.window names the window meant.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Without the flush the request could stay in xcb's output buffer.
    xcb_flush(connection);
    return true;
}

} // namespace quorvel::windowActivation
