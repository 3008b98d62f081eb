/*
 * Sends one notification per call over a session bus connection that is opened for that call and
 * closed when it ends. send first asks the server for its capabilities, which shows both that a
 * server answers and whether the body needs escaping, and then builds and sends the Notify call.
 * The state kept between calls is the log sink and the flag that limits logging to one line.
 * Failures come back as false or an absent value.
 */
#include "Platform/Notifications/DesktopNotifications.hpp"

#include <systemd/sd-bus.h>

#include <cstdio>
#include <memory>

namespace quorvel {

namespace {

// The same name serves as the bus name and as the interface; sd-bus takes them as separate
// arguments.
constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* objectPath = "/org/freedesktop/Notifications";
constexpr const char* interface = "org.freedesktop.Notifications";
// A notification server that does not answer within this time is taken to be absent.
constexpr std::uint64_t callTimeoutMicroseconds = 2'000'000;

// Flushes before closing, so messages still queued on the connection go out.
struct BusCloser {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusCloser>;

struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// Gives null when the user's bus cannot be opened; otherwise the caller owns the connection.
Bus openSessionBus()
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0)
        return nullptr;
    return Bus(bus);
}

// The server's capabilities; absent when it does not answer.
std::optional<bool> askForBodyMarkup(sd_bus* bus)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* raw = nullptr;
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus, &call, service, objectPath, interface, "GetCapabilities") < 0)
        return std::nullopt;
    Message request(call);
    int result = sd_bus_call(bus, call, callTimeoutMicroseconds, &error, &raw);
    // Freed before the result is looked at, so both outcomes release it.
    sd_bus_error_free(&error);
    if (result < 0)
        return std::nullopt;
    Message reply(raw);
    if (sd_bus_message_enter_container(raw, SD_BUS_TYPE_ARRAY, "s") < 0)
        return std::nullopt;
    const char* capability = nullptr;
    bool markup = false;
    // Reads to the end of the array, where the read gives 0. Each string points into the reply, so
    // it is compared while the reply is still held.
    while (sd_bus_message_read(raw, "s", &capability) > 0)
        markup = markup || std::string_view(capability) == "body-markup";
    return markup;
}

} // namespace

DesktopNotifications::DesktopNotifications(LogSink log) : log_(std::move(log))
{
    // An empty std::function would throw when called, so standard error takes its place.
    if (!log_)
        log_ = [](const std::string& line) { std::fprintf(stderr, "Quorvel: %s\n", line.c_str()); };
}

// Goes through the text once and never looks at its own output, so the "&" of an entity it wrote
// is not escaped again. Text that already holds an entity gets its "&" escaped and is shown
// literally.
std::string DesktopNotifications::escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// All the failures that are logged share this flag, so after a missing bus is reported a later
// refusal stays silent. The flag has no lock: calls on one object must not overlap.
void DesktopNotifications::logOnce(const std::string& line)
{
    if (logged_)
        return;
    logged_ = true;
    log_(line);
}

std::optional<bool> DesktopNotifications::bodyMarkup()
{
    Bus bus = openSessionBus();
    if (!bus)
        return std::nullopt;
    return askForBodyMarkup(bus.get());
}

bool DesktopNotifications::send(const Notice& notice)
{
    Bus bus = openSessionBus();
    if (!bus) {
        logOnce("no session bus, so alerts are not shown as notifications");
        return false;
    }
    // Asked anew for each notice, so a server that was replaced during the run is judged by its
    // own capabilities. This call and the Notify call each have their own time limit.
    std::optional<bool> markup = askForBodyMarkup(bus.get());
    if (!markup) {
        logOnce("no notification server answers on the session bus, so alerts are not shown as notifications");
        return false;
    }
    // The summary is plain text by the protocol; only the body may be read as markup.
    std::string body = *markup ? escaped(notice.body) : notice.body;

    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus.get(), &call, service, objectPath, interface, "Notify") < 0)
        return false;
    Message request(call);
    // sd-bus needs null-terminated strings, which a string_view does not promise, hence the
    // copies.
    std::string name(appName);
    std::string hint(eventHint);
    // The hint is a single byte: 0 is low urgency and 1 is normal.
    std::uint8_t urgency = notice.passive ? 0 : 1;
    // The arguments must follow the order of Notify: application name, id of a notification to
    // replace (0 for a new one), icon, summary, body, actions, hints, expiry. Once one append
    // fails, the later ones are skipped and the error is kept.
    int built = sd_bus_message_append(call, "susss", name.c_str(), 0u, "", notice.title.c_str(), body.c_str());
    built = built < 0 ? built : sd_bus_message_append(call, "as", 0);
    // Three hints follow, each as a key, the type of its value and the value; the count must match
    // the entries listed.
    built = built < 0 ? built
                      : sd_bus_message_append(call, "a{sv}", 3, "urgency", "y", urgency, hint.c_str(), "s",
                                              notice.eventID.c_str(), "desktop-entry", "s", "quorvel");
    // An expiry of -1 leaves the display time to the server.
    built = built < 0 ? built : sd_bus_message_append(call, "i", -1);
    if (built < 0)
        return false;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int result = sd_bus_call(bus.get(), call, callTimeoutMicroseconds, &error, &reply);
    sd_bus_error_free(&error);
    // Takes ownership of the reply on both paths; the notification id in it is not read.
    Message answer(reply);
    if (result < 0) {
        logOnce("the notification server refused an alert");
        return false;
    }
    return true;
}

} // namespace quorvel
