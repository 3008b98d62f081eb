// Reads the tray's announced colours over the app's own X connection. libxcb is opened when first needed,
// as Qt's X11 platform already has it loaded; only the few calls used here are declared, in xcb's own layout.

#include "QuorvelApp/MenuBar/TrayColors.hpp"

#include "QuorvelShared/DynamicLibrary.hpp"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quorvel::TrayColors {

#if QT_CONFIG(xcb)
namespace {

// Crosses the C boundary by value, so it must stay a single unsigned int. The sequence number in
// it ties a request to the reply fetched later.
struct Cookie {
    unsigned int sequence;
};
// Read in place from memory that libxcb allocated, so the order and width of the fields decide
// what is read. The atom follows the eight bytes of response type, padding, sequence and length.
struct AtomReply {
    std::uint8_t responseType, pad0;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint32_t atom;
};
struct OwnerReply {
    std::uint8_t responseType, pad0;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint32_t owner;
};
// format is the number of bits per item and valueLength counts items, not bytes: at format 32, a
// valueLength of 12 means 48 bytes. The fields and padding add up to the 32 bytes of an X reply.
struct PropertyReply {
    std::uint8_t responseType, format;
    std::uint16_t sequence;
    std::uint32_t length, type, bytesAfter, valueLength;
    std::uint8_t pad0[12];
};

struct Xcb {
    Cookie (*internAtom)(xcb_connection_t*, std::uint8_t, std::uint16_t, const char*) = nullptr;
    AtomReply* (*internAtomReply)(xcb_connection_t*, Cookie, void**) = nullptr;
    Cookie (*getSelectionOwner)(xcb_connection_t*, std::uint32_t) = nullptr;
    OwnerReply* (*getSelectionOwnerReply)(xcb_connection_t*, Cookie, void**) = nullptr;
    Cookie (*getProperty)(xcb_connection_t*, std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t, std::uint32_t) = nullptr;
    PropertyReply* (*getPropertyReply)(xcb_connection_t*, Cookie, void**) = nullptr;
    void* (*propertyValue)(const PropertyReply*) = nullptr;
    bool loaded = false;

    Xcb()
    {
        void* library = DynamicLibrary::open("libxcb.so.1");
        // The chain stops at the first missing symbol and leaves the later pointers null, so
        // loaded has to be checked before calling through any of them.
        loaded = library != nullptr && DynamicLibrary::resolve(library, "xcb_intern_atom", internAtom) &&
                 DynamicLibrary::resolve(library, "xcb_intern_atom_reply", internAtomReply) &&
                 DynamicLibrary::resolve(library, "xcb_get_selection_owner", getSelectionOwner) &&
                 DynamicLibrary::resolve(library, "xcb_get_selection_owner_reply", getSelectionOwnerReply) &&
                 DynamicLibrary::resolve(library, "xcb_get_property", getProperty) &&
                 DynamicLibrary::resolve(library, "xcb_get_property_reply", getPropertyReply) &&
                 DynamicLibrary::resolve(library, "xcb_get_property_value", propertyValue);
    }
};

// The reply of a call, with any error freed; null on an error.
template <typename Reply> Reply* answered(Reply* reply, void* error)
{
    std::free(error);
    return error != nullptr ? (std::free(reply), nullptr) : reply;
}

// Sends the request and waits for its reply. The 0 passed as the second argument lets the server
// create an unknown name, so a non-zero atom does not prove that a tray exists; the selection's
// owner decides that.
std::uint32_t atom(const Xcb& xcb, xcb_connection_t* connection, const std::string& name)
{
    void* error = nullptr;
    AtomReply* reply = answered(
        xcb.internAtomReply(connection, xcb.internAtom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
                            &error),
        error);
    const std::uint32_t found = reply != nullptr ? reply->atom : 0;
    std::free(reply);
    return found;
}

// The screen number of $DISPLAY (":0.1" is screen 1); 0 when it names none.
int defaultScreen()
{
    const char* display = std::getenv("DISPLAY");
    const char* dot = display != nullptr ? std::strrchr(display, '.') : nullptr;
    const char* colon = display != nullptr ? std::strrchr(display, ':') : nullptr;
    // A dot counts only after the last colon, because host names may contain dots: "my.host:0"
    // gives screen 0, while "box:1.2" gives 2.
    return dot != nullptr && colon != nullptr && dot > colon ? std::atoi(dot + 1) : 0;
}

} // namespace

std::optional<std::vector<std::uint32_t>> readAnnounced()
{
    // The native interface is null when Qt runs on another platform, such as Wayland.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return std::nullopt;
    // Built on the first call that finds an X connection. A failed load is remembered too and is
    // not tried again.
    static const Xcb xcb;
    if (!xcb.loaded)
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    // The tray manager of screen 0 owns the selection _NET_SYSTEM_TRAY_S0, and its owner window
    // carries the colours property.
    const std::uint32_t selection = atom(xcb, connection, "_NET_SYSTEM_TRAY_S" + std::to_string(defaultScreen()));
    const std::uint32_t colors = atom(xcb, connection, "_NET_SYSTEM_TRAY_COLORS");
    if (selection == 0 || colors == 0)
        return std::nullopt;

    void* error = nullptr;
    OwnerReply* owner =
        answered(xcb.getSelectionOwnerReply(connection, xcb.getSelectionOwner(connection, selection), &error), error);
    const std::uint32_t tray = owner != nullptr ? owner->owner : 0;
    std::free(owner);
    // Owner 0 means that no window holds the selection, so no tray is running on this screen.
    if (tray == 0)
        return std::nullopt;

    constexpr std::uint32_t cardinal = 6; // XCB_ATOM_CARDINAL
    // Get-property lengths are in 32-bit units, so this asks for twelve values, not twelve bytes.
    constexpr std::uint32_t values = 12;
    error = nullptr;
    PropertyReply* property = answered(
        xcb.getPropertyReply(connection, xcb.getProperty(connection, 0, tray, colors, cardinal, 0, values), &error),
        error);
    std::optional<std::vector<std::uint32_t>> announced;
    // A missing property, or one of another type than the one asked for, comes back without a
    // value and leaves the result absent.
    if (property != nullptr && property->format == 32 && property->valueLength > 0) {
        const auto* first = static_cast<const std::uint32_t*>(xcb.propertyValue(property));
        // The values lie inside the reply, so they are copied out before it is freed.
        announced.emplace(first, first + std::min(property->valueLength, values));
    }
    std::free(property);
    return announced;
}
#else
std::optional<std::vector<std::uint32_t>> readAnnounced()
{
    return std::nullopt;
}
#endif

} // namespace quorvel::TrayColors
