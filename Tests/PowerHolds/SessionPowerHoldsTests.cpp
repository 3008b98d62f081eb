// Stand-ins for GNOME's session manager and KDE's power management on the private session bus of
// dbus-run-session: what the session's inhibitors read as, and that a session service that floods or
// rambles is cut short.

#include "Platform/PowerHolds/PowerHolds.hpp"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorvel {
namespace {

struct FakeInhibitor {
    std::string appID;
    std::string reason;
    std::uint32_t flags = 0;
    // D-Bus has no empty object path, so "/" stands for an inhibitor without a known client.
    std::string client = "/";
};

// A client object whose only answer is its process id. An inhibitor refers to it by path, so this
// path must equal the inhibitor's client for the pid to be found.
struct FakeClient {
    std::string path;
    std::uint32_t pid = 0;
};

// Serves GetInhibitors and the inhibitor and client objects under /org/gnome/SessionManager, and, when
// `kde` is set, KDE's ListInhibitions.
class FakeSession {
public:
    FakeSession(std::vector<FakeInhibitor> inhibitors, std::vector<FakeClient> clients,
                std::optional<std::vector<std::pair<std::string, std::string>>> kde = std::nullopt)
        : inhibitors_(std::move(inhibitors)), clients_(std::move(clients)), kde_(std::move(kde))
    {
        if (sd_bus_open_user(&bus_) < 0)
            return;
        // A fallback answers for the given path and for the paths below it, so one registration
        // covers the manager, its inhibitors and its clients.
        sd_bus_add_fallback(bus_, nullptr, "/org/gnome/SessionManager", &FakeSession::onCall, this);
        if (sd_bus_request_name(bus_, "org.gnome.SessionManager", 0) < 0)
            return;
        // The KDE object and name exist only when a list was given. Both services share one
        // connection and one thread, and if the second name is refused, ready stays false and
        // nothing is served.
        if (kde_) {
            sd_bus_add_object(bus_, nullptr, "/org/kde/Solid/PowerManagement/PolicyAgent", &FakeSession::onCall,
                              this);
            if (sd_bus_request_name(bus_, "org.kde.Solid.PowerManagement", 0) < 0)
                return;
        }
        // Started last, after the objects and names are in place, because from here on the
        // connection belongs to this thread. The wait of at most 50,000 microseconds lets the loop
        // notice stop_ soon.
        serving_ = std::thread([this] {
            while (!stop_) {
                int r = sd_bus_process(bus_, nullptr);
                if (r == 0)
                    sd_bus_wait(bus_, 50'000);
                else if (r < 0)
                    break;
            }
        });
        ready = true;
    }
    ~FakeSession()
    {
        // Stop and join come first, since the names may be released and the connection closed only
        // when the thread no longer uses it.
        stop_ = true;
        if (serving_.joinable())
            serving_.join();
        if (bus_) {
            sd_bus_release_name(bus_, "org.gnome.SessionManager");
            if (kde_)
                sd_bus_release_name(bus_, "org.kde.Solid.PowerManagement");
            sd_bus_flush_close_unref(bus_);
        }
    }

    bool ready = false;

private:
    // Numbers start at 1, so index 0 is Inhibitor1. Listing and answering both build their paths
    // here and so agree on which object is which.
    static std::string inhibitorPath(std::size_t index)
    {
        return "/org/gnome/SessionManager/Inhibitor" + std::to_string(index + 1);
    }

    // sd-bus takes a plain function, so the object travels as the data pointer that was given at
    // registration.
    static int onCall(sd_bus_message* call, void* data, sd_bus_error*)
    {
        return static_cast<FakeSession*>(data)->answer(call);
    }

    // Dispatches on path and method name. A client first lists the inhibitor paths and then asks
    // each object for its app, reason, flags and client in separate calls. Whatever matches
    // nothing returns 0, which leaves the call unhandled.
    int answer(sd_bus_message* call)
    {
        const std::string path = sd_bus_message_get_path(call);
        const char* member = sd_bus_message_get_member(call);
        // A std::string must not be built from a null pointer, so this check comes before the
        // conversion.
        if (member == nullptr)
            return 0;
        const std::string method = member;
        if (path == "/org/kde/Solid/PowerManagement/PolicyAgent" && method == "ListInhibitions") {
            sd_bus_message* reply = nullptr;
            sd_bus_message_new_method_return(call, &reply);
            // The element type is given when the array is opened, so even an empty list has a
            // valid signature. The array has to be closed before the reply can be sent.
            sd_bus_message_open_container(reply, 'a', "(ss)");
            // Reading kde_ is valid here because this path is registered only when kde_ holds a
            // list.
            for (const auto& [app, reason] : *kde_)
                sd_bus_message_append(reply, "(ss)", app.c_str(), reason.c_str());
            sd_bus_message_close_container(reply);
            int sent = sd_bus_send(nullptr, reply, nullptr);
            sd_bus_message_unref(reply);
            return sent;
        }
        if (path == "/org/gnome/SessionManager" && method == "GetInhibitors") {
            sd_bus_message* reply = nullptr;
            sd_bus_message_new_method_return(call, &reply);
            sd_bus_message_open_container(reply, 'a', "o");
            for (std::size_t i = 0; i < inhibitors_.size(); ++i)
                sd_bus_message_append(reply, "o", inhibitorPath(i).c_str());
            sd_bus_message_close_container(reply);
            int sent = sd_bus_send(nullptr, reply, nullptr);
            sd_bus_message_unref(reply);
            return sent;
        }
        for (std::size_t i = 0; i < inhibitors_.size(); ++i) {
            if (path != inhibitorPath(i))
                continue;
            const FakeInhibitor& inhibitor = inhibitors_[i];
            if (method == "GetAppId")
                return sd_bus_reply_method_return(call, "s", inhibitor.appID.c_str());
            if (method == "GetReason")
                return sd_bus_reply_method_return(call, "s", inhibitor.reason.c_str());
            if (method == "GetFlags")
                return sd_bus_reply_method_return(call, "u", inhibitor.flags);
            if (method == "GetClientId")
                return sd_bus_reply_method_return(call, "o", inhibitor.client.c_str());
        }
        // Reached for client paths, and also for an inhibitor asked for a method it does not know.
        // In that case no client path matches and the call ends unhandled.
        for (const FakeClient& client : clients_)
            if (path == client.path && method == "GetUnixProcessId")
                return sd_bus_reply_method_return(call, "u", client.pid);
        return 0;
    }

    // The lists do not change once the serving thread has started, so that thread reads them
    // without a lock.
    std::vector<FakeInhibitor> inhibitors_;
    std::vector<FakeClient> clients_;
    std::optional<std::vector<std::pair<std::string, std::string>>> kde_;
    sd_bus* bus_ = nullptr;
    // Written by the test's thread and read by the serving thread, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread serving_;
};

class PrivateSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only ever on the private bus of dbus-run-session, never on a person's own session.
        if (!std::getenv("QUORVEL_PRIVATE_BUS") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "runs only under dbus-run-session (ctest does that)";
    }
};

TEST(SessionPowerHolds, GnomeFlagsBecomeWhatLogindWouldSay)
{
    EXPECT_EQ(SessionPowerHolds::whatOfFlags(4), "sleep");
    EXPECT_EQ(SessionPowerHolds::whatOfFlags(8), "idle");
    // Only 4 and 8 count: 4 | 8 | 1 is 13 and gives both words, sleep first, joined by a colon.
    // The bits 1, 2 and 16 add nothing, so on their own they give an empty text.
    EXPECT_EQ(SessionPowerHolds::whatOfFlags(4 | 8 | 1), "sleep:idle");
    EXPECT_EQ(SessionPowerHolds::whatOfFlags(1 | 2 | 16), "");
}

TEST_F(PrivateSession, WithoutASessionServiceThereIsNothingToList)
{
    // With no service on the bus the result is no list at all, which a caller can tell apart from
    // an empty list.
    EXPECT_EQ(SessionPowerHolds().list(), std::nullopt);
}

TEST_F(PrivateSession, GnomeAndKdeInhibitorsWithTheProcessWhereTheSessionKnowsIt)
{
    // The first inhibitor leads to Client7 and so to pid 4242. The second names no client and gets
    // pid 0, and the third is dropped because its flags give neither sleep nor idle.
    FakeSession session(
        {
            {"org.gnome.Totem", "Playing a video", 8, "/org/gnome/SessionManager/Client7"},
            {"firefox-esr", "Downloading", 4, "/"},
            {"org.gnome.Nautilus", "Copying files", 1}, // logout only: keeps nothing awake
        },
        {{"/org/gnome/SessionManager/Client7", 4242}}, std::vector<std::pair<std::string, std::string>>{
                                                            {"org.kde.okular", "Presenting"}});
    ASSERT_TRUE(session.ready);
    const std::uint32_t uid = ::getuid();
    std::optional<std::vector<Inhibitor>> listed = SessionPowerHolds().list();
    ASSERT_TRUE(listed);
    // GNOME's entries come first, then KDE's. KDE's list carries only an app and a reason, so its
    // entry is reported as sleep with pid 0. The user id is the caller's own.
    EXPECT_EQ(*listed, (std::vector<Inhibitor>{
                           {"idle", "org.gnome.Totem", "Playing a video", "block", uid, 4242},
                           {"sleep", "firefox-esr", "Downloading", "block", uid, 0},
                           {"sleep", "org.kde.okular", "Presenting", "block", uid, 0},
                       }));
}

TEST_F(PrivateSession, AFloodingOrRamblingSessionIsCutShort)
{
    std::vector<FakeInhibitor> many(500, {"app", std::string(5000, 'x'), 4});
    // With a limit of 256 bytes, the two-byte letter would start at byte 256 and be split. It is
    // dropped whole, leaving 255 bytes of valid UTF-8.
    many[0].reason = std::string(255, 'a') + "\u00e9" + "tail"; // a two-byte letter across the limit
    FakeSession session(many, {});
    ASSERT_TRUE(session.ready);
    std::optional<std::vector<Inhibitor>> listed = SessionPowerHolds().list();
    ASSERT_TRUE(listed);
    // Of the 500 inhibitors offered only 64 are kept, which bounds the work a misbehaving service
    // can cause.
    EXPECT_EQ(listed->size(), 64u);
    EXPECT_EQ(listed->at(0).why, std::string(255, 'a'));
    // The other reasons consist of one-byte letters, so the cut from 5000 falls exactly on the
    // limit.
    EXPECT_EQ(listed->at(1).why.size(), 256u);
}

} // namespace
} // namespace quorvel
