// A stand-in org.freedesktop.Notifications on the private session bus of dbus-run-session records what
// the app sends: title, body, urgency and the alert's id.

#include "Platform/Notifications/DesktopNotifications.hpp"
#include "QuorvelApp/Model/DesktopAlertServices.hpp"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace quorvel {
namespace {

struct Received {
    std::string app;
    std::string title;
    std::string body;
    // Stays -1 when no urgency hint arrives, which no real urgency byte can equal.
    int urgency = -1;
    std::string eventID;
};

// Owns one bus connection and a thread that serves it. The test thread touches the connection only
// before that thread starts and after it has been joined; in between the two share just the stop
// flag and the locked list.
class FakeNotificationServer {
public:
    // Registers the object before asking for the name, so a client that finds the name also finds
    // the object. Any early return leaves ready false, which the tests assert before sending.
    explicit FakeNotificationServer(bool bodyMarkup) : bodyMarkup_(bodyMarkup)
    {
        if (sd_bus_open_user(&bus_) < 0)
            return;
        sd_bus_add_object(bus_, nullptr, "/org/freedesktop/Notifications", &FakeNotificationServer::onCall, this);
        if (sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0) < 0)
            return;
        serving_ = std::thread([this] {
            // A positive result means a message was handled and more may be queued, so the loop
            // goes straight on. On 0 it waits at most 50,000 microseconds, which bounds how long
            // the destructor waits for stop_ to be noticed.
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
    ~FakeNotificationServer()
    {
        // The thread must be stopped and joined before the connection is touched, because an
        // sd-bus connection may not be used from two threads at once. Releasing the name lets the
        // next test's server claim it.
        stop_ = true;
        if (serving_.joinable())
            serving_.join();
        if (bus_) {
            sd_bus_release_name(bus_, "org.freedesktop.Notifications");
            sd_bus_flush_close_unref(bus_);
        }
    }

    std::vector<Received> received()
    {
        // Returns a copy made under the lock, since the serving thread may still be appending.
        std::lock_guard guard(lock_);
        return received_;
    }

    bool ready = false;

private:
    static int onCall(sd_bus_message* call, void* data, sd_bus_error*)
    {
        auto* self = static_cast<FakeNotificationServer*>(data);
        if (sd_bus_message_is_method_call(call, "org.freedesktop.Notifications", "GetCapabilities")) {
            sd_bus_message* reply = nullptr;
            sd_bus_message_new_method_return(call, &reply);
            // For an array, sd_bus_message_append takes the element count before the elements, so
            // 2 and 1 must match the strings that follow. The capability list is what makes the
            // sender choose between escaped and plain bodies.
            if (self->bodyMarkup_)
                sd_bus_message_append(reply, "as", 2, "body", "body-markup");
            else
                sd_bus_message_append(reply, "as", 1, "body");
            int sent = sd_bus_send(nullptr, reply, nullptr);
            // Sending does not take over the caller's reference, so the reply is released here
            // whether or not it was sent.
            sd_bus_message_unref(reply);
            return sent;
        }
        if (sd_bus_message_is_method_call(call, "org.freedesktop.Notifications", "Notify"))
            return self->notify(call);
        // Zero tells sd-bus that the call was not handled here, so it goes on to its own handling
        // of unknown methods.
        return 0;
    }

    // Reads the arguments strictly in wire order, because the read position only moves forward:
    // app, replaced id, icon, title, body, actions, then hints. The trailing timeout is left
    // unread.
    int notify(sd_bus_message* call)
    {
        Received got;
        const char *app = nullptr, *icon = nullptr, *title = nullptr, *body = nullptr;
        std::uint32_t replaces = 0;
        // The pointers refer to memory inside the message, so the values are copied into strings
        // that outlive the call.
        sd_bus_message_read(call, "susss", &app, &replaces, &icon, &title, &body);
        got.app = app;
        got.title = title;
        got.body = body;
        sd_bus_message_skip(call, "as");
        sd_bus_message_enter_container(call, 'a', "{sv}");
        // Each hint is a dictionary entry of a name and a variant. Entering returns 0 at the end
        // of the array, which ends the loop.
        while (sd_bus_message_enter_container(call, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(call, "s", &key);
            std::string name = key;
            if (name == "urgency") {
                std::uint8_t urgency = 0;
                sd_bus_message_read(call, "v", "y", &urgency);
                got.urgency = urgency;
            } else if (name == "x-quorvel-alert") {
                const char* id = nullptr;
                sd_bus_message_read(call, "v", "s", &id);
                got.eventID = id;
            } else {
                // An unknown hint still has to be consumed, because a container cannot be left
                // while it holds unread content.
                sd_bus_message_skip(call, "v");
            }
            sd_bus_message_exit_container(call);
        }
        sd_bus_message_exit_container(call);
        {
            std::lock_guard guard(lock_);
            received_.push_back(got);
        }
        // The new length serves as the notification id: 1 for the first, 2 for the second. Only
        // this thread changes the list.
        return sd_bus_reply_method_return(call, "u", static_cast<std::uint32_t>(received_.size()));
    }

    bool bodyMarkup_;
    sd_bus* bus_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread serving_;
    std::mutex lock_;
    std::vector<Received> received_;
};

class PrivateSession : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running at all, so no server is started and
    // nothing is sent.
    void SetUp() override
    {
        // Only ever on the private bus of dbus-run-session, never on a person's own session.
        if (!std::getenv("QUORVEL_PRIVATE_BUS") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "runs only under dbus-run-session (ctest does that)";
    }
};

TEST_F(PrivateSession, WithoutAServerNothingIsSentAndOneLineIsLogged)
{
    std::vector<std::string> lines;
    DesktopNotifications notifications([&](const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(notifications.send({"Title", "Body", false, "id"}));
    EXPECT_FALSE(notifications.send({"Title", "Body", true, "id"}));
    // Two failed sends leave one line: the missing server is reported once per object, not once
    // per message.
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(PrivateSession, MarkupServersGetEscapedBodies)
{
    FakeNotificationServer server(true);
    ASSERT_TRUE(server.ready);
    DesktopNotifications notifications;
    ASSERT_TRUE(notifications.send({"<b>evil</b> & co", "Take a look: <a href='x'>x</a> & <img src=y>", true,
                                    "7D1C2F4E-5A3B-4C6D-8E9F-0A1B2C3D4E5F"}));
    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].app, "Quorvel");
    EXPECT_EQ(received[0].title, "<b>evil</b> & co"); // the summary is plain text by the protocol
    // The ampersand has to be escaped before the angle brackets, or "&lt;" would turn into
    // "&amp;lt;". Quotes stay as they are.
    EXPECT_EQ(received[0].body, "Take a look: &lt;a href='x'&gt;x&lt;/a&gt; &amp; &lt;img src=y&gt;");
    EXPECT_EQ(received[0].urgency, 0);
    EXPECT_EQ(received[0].eventID, "7D1C2F4E-5A3B-4C6D-8E9F-0A1B2C3D4E5F");
}

TEST_F(PrivateSession, PlainServersGetTheTextAsItIs)
{
    FakeNotificationServer server(false);
    ASSERT_TRUE(server.ready);
    DesktopNotifications notifications;
    ASSERT_TRUE(notifications.send({"Memory is low", "a < b & c", false, "id-1"}));
    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    // This server did not announce body-markup, so escaping would show the reader literal
    // entities.
    EXPECT_EQ(received[0].body, "a < b & c");
    EXPECT_EQ(received[0].urgency, 1);
}

TEST_F(PrivateSession, TheAppsNotifierSendsAlertsWithTheirUrgency)
{
    FakeNotificationServer server(true);
    ASSERT_TRUE(server.ready);
    DesktopAlertNotifier notifier({});
    AlertEvent event;
    event.id = Uuid::random();
    event.title = "Take a look: x just started";
    event.detail = "It runs from <Downloads>.";
    // The same event goes out twice and only the flag differs: false arrives as urgency 1, true as
    // urgency 0.
    notifier.notify(event, false);
    notifier.notify(event, true);
    auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].urgency, 1);
    EXPECT_EQ(received[1].urgency, 0);
    EXPECT_EQ(received[0].body, "It runs from &lt;Downloads&gt;.");
    EXPECT_EQ(received[0].eventID, event.id.text());
}

} // namespace
} // namespace quorvel
