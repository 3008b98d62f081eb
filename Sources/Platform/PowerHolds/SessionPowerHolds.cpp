/*
 * Collects the inhibitors that desktop apps hold through GNOME's session manager and KDE's power
 * management, and joins them into one list. A Session object carries the bus connection and the
 * start time through the helpers. GNOME takes several calls per inhibitor, so the time budget is
 * checked between them; KDE answers with one call. A source that does not answer is kept apart
 * from one that answers with nothing.
 */
#include "Platform/PowerHolds/PowerHolds.hpp"

#include <systemd/sd-bus.h>

#include <chrono>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr std::size_t mostInhibitors = 64;
constexpr std::size_t longestText = 256;
// Limits a single call, while listBudget decides whether further work is begun.
constexpr std::uint64_t callTimeoutMicroseconds = 500'000;
constexpr auto listBudget = std::chrono::seconds(2);

constexpr const char* gnomeService = "org.gnome.SessionManager";
constexpr const char* kdeService = "org.kde.Solid.PowerManagement";
constexpr const char* kdeAgent = "org.kde.Solid.PowerManagement.PolicyAgent";

// At most `longestText` bytes, cut before a UTF-8 continuation byte so no character is split.
std::string bounded(const char* text)
{
    std::string result = text == nullptr ? std::string() : std::string(text);
    if (result.size() <= longestText)
        return result;
    // Steps back while the first byte to be dropped continues a character. If a two-byte character
    // fills bytes 255 and 256, byte 256 is a continuation, so the cut moves to 255 and the
    // character goes as a whole.
    std::size_t end = longestText;
    while (end > 0 && (static_cast<unsigned char>(result[end]) & 0xC0) == 0x80)
        --end;
    result.resize(end);
    return result;
}

// Owns one connection, hence no copying. The clock starts with the object, before the bus is
// opened, so opening counts against the budget. Calls may be made only when isOpen is true.
class Session {
public:
    Session()
    {
        if (sd_bus_open_user(&bus_) < 0)
            bus_ = nullptr;
        else
            sd_bus_set_method_call_timeout(bus_, callTimeoutMicroseconds);
    }
    // sd-bus accepts null here, so a session that failed to open needs no check.
    ~Session() { sd_bus_flush_close_unref(bus_); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool isOpen() const { return bus_ != nullptr; }
    bool inTime() const { return std::chrono::steady_clock::now() - started_ < listBudget; }

    // The reply of a call without arguments; null when it failed. The caller unrefs it.
    sd_bus_message* call(const char* service, const char* path, const char* interface, const char* method)
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        if (sd_bus_call_method(bus_, service, path, interface, method, &error, &reply, "") < 0)
            reply = nullptr;
        sd_bus_error_free(&error);
        return reply;
    }

    // The type must be 's' or 'o', the string and object path types that sd-bus reads into a char
    // pointer. The value points into the reply, so bounded copies it before the reply is released.
    std::optional<std::string> text(const char* path, const char* interface, const char* method, char type)
    {
        sd_bus_message* reply = call(gnomeService, path, interface, method);
        const char* value = nullptr;
        std::optional<std::string> result;
        if (reply && sd_bus_message_read_basic(reply, type, &value) > 0)
            result = bounded(value);
        sd_bus_message_unref(reply);
        return result;
    }

    std::optional<std::uint32_t> number(const char* path, const char* interface, const char* method)
    {
        sd_bus_message* reply = call(gnomeService, path, interface, method);
        std::uint32_t value = 0;
        std::optional<std::uint32_t> result;
        if (reply && sd_bus_message_read_basic(reply, 'u', &value) > 0)
            result = value;
        sd_bus_message_unref(reply);
        return result;
    }

private:
    sd_bus* bus_ = nullptr;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// The object paths GetInhibitors lists, at most `mostInhibitors`; absent when the session manager is not
// there.
std::optional<std::vector<std::string>> gnomeInhibitorPaths(Session& session)
{
    sd_bus_message* reply =
        session.call(gnomeService, "/org/gnome/SessionManager", "org.gnome.SessionManager", "GetInhibitors");
    if (!reply)
        return std::nullopt;
    std::optional<std::vector<std::string>> paths;
    if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "o") >= 0) {
        paths.emplace();
        const char* path = nullptr;
        // The count is tested first, so entries past the limit are left unread.
        while (paths->size() < mostInhibitors && sd_bus_message_read_basic(reply, 'o', &path) > 0)
            paths->push_back(path);
    }
    sd_bus_message_unref(reply);
    return paths;
}

// Absent only when the list of paths cannot be had. When time runs out, the inhibitors found so
// far are returned.
std::optional<std::vector<Inhibitor>> gnomeInhibitors(Session& session)
{
    std::optional<std::vector<std::string>> paths = gnomeInhibitorPaths(session);
    if (!paths)
        return std::nullopt;
    constexpr const char* inhibitor = "org.gnome.SessionManager.Inhibitor";
    std::vector<Inhibitor> found;
    for (const std::string& path : *paths) {
        // Checked before each inhibitor only; one that has been started finishes its calls.
        if (!session.inTime())
            break;
        // The flags come first because an inhibitor that keeps nothing awake, or whose flags
        // cannot be read, is then skipped after a single call.
        std::optional<std::uint32_t> flags = session.number(path.c_str(), inhibitor, "GetFlags");
        const std::string what = flags ? SessionPowerHolds::whatOfFlags(*flags) : std::string();
        if (what.empty())
            continue;
        Inhibitor entry;
        entry.what = what;
        // A failed text call leaves the field empty instead of dropping the inhibitor, since its
        // flags already show that it counts.
        entry.who = session.text(path.c_str(), inhibitor, "GetAppId", 's').value_or("");
        entry.why = session.text(path.c_str(), inhibitor, "GetReason", 's').value_or("");
        entry.mode = "block";
        entry.uid = ::getuid();
        // An app registered with the session names its process through its client object.
        std::optional<std::string> client = session.text(path.c_str(), inhibitor, "GetClientId", 'o');
        // The path "/" stands for no client, so the pid keeps its default of 0.
        if (client && *client != "/")
            entry.pid = session.number(client->c_str(), "org.gnome.SessionManager.Client", "GetUnixProcessId")
                            .value_or(0);
        found.push_back(std::move(entry));
    }
    return found;
}

// The reply holds just an app and a reason for each entry, so the kind is set to "sleep" for all
// of them and the pid to 0.
std::optional<std::vector<Inhibitor>> kdeInhibitors(Session& session)
{
    sd_bus_message* reply =
        session.call(kdeService, "/org/kde/Solid/PowerManagement/PolicyAgent", kdeAgent, "ListInhibitions");
    if (!reply)
        return std::nullopt;
    std::optional<std::vector<Inhibitor>> found;
    if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "(ss)") >= 0) {
        found.emplace();
        const char *app = nullptr, *reason = nullptr;
        while (found->size() < mostInhibitors && sd_bus_message_read(reply, "(ss)", &app, &reason) > 0)
            found->push_back({"sleep", bounded(app), bounded(reason), "block", ::getuid(), 0});
    }
    sd_bus_message_unref(reply);
    return found;
}

} // namespace

// Other bits are ignored: 4 gives "sleep", 8 gives "idle", 12 gives "sleep:idle" and 1 gives an
// empty text.
std::string SessionPowerHolds::whatOfFlags(std::uint32_t flags)
{
    constexpr std::uint32_t suspend = 4, idle = 8;
    std::string what;
    if (flags & suspend)
        what = "sleep";
    if (flags & idle)
        what += what.empty() ? "idle" : ":idle";
    return what;
}

std::optional<std::vector<Inhibitor>> SessionPowerHolds::list()
{
    Session session;
    if (!session.isOpen())
        return std::nullopt;
    std::optional<std::vector<Inhibitor>> gnome = gnomeInhibitors(session);
    // KDE is not asked once the budget is spent, and then counts as absent.
    std::optional<std::vector<Inhibitor>> kde = session.inTime() ? kdeInhibitors(session) : std::nullopt;
    // One answering source is enough, even if its list is empty.
    if (!gnome && !kde)
        return std::nullopt;
    std::vector<Inhibitor> all = gnome.value_or(std::vector<Inhibitor>());
    if (kde)
        all.insert(all.end(), kde->begin(), kde->end());
    return all;
}

} // namespace quorvel
