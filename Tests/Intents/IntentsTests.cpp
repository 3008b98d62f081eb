/*
 * Checks the answers Quorvel gives to its intents at three levels. IntentActions is called
 * directly with snapshots of a chosen age, then the built QuorvelIntents program is run against a
 * snapshot file in a temporary home, and finally it sends a real request over a session bus to a
 * small listener. Throughout, a snapshot that is missing or too old must lead to the "isn't open"
 * answer, and so must a request that nobody receives.
 */
#include "IntentActions.hpp"
#include "Support/TestPaths.hpp"
#include "ToolRun.hpp"

#include "QuorvelShared/RequestContract.hpp"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <ctime>
#include <future>
#include <thread>

namespace quorvel::testing {
namespace {

const std::string notOpen =
    "Quorvel isn't open, so there is nothing current to report. Open it and run this again.";

// Everything but the time comes from the placeholder, so sentences such as "This Mac is at 80%."
// are fixed and only the age varies.
WidgetSnapshot fresh(double at)
{
    WidgetSnapshot s = WidgetSnapshot::placeholder();
    s.at = at;
    return s;
}

TEST(IntentActions, AnswersFromTheSnapshot)
{
    double now = 1'800'000'000;
    int sent = 0;
    // Each lambda counts the attempt, then reports whether the request arrived.
    auto delivered = [&] { return ++sent, true; };
    auto nobody = [&] { return ++sent, false; };

    // The age limit is inclusive: 600 seconds still gives a status, 601 does not.
    IntentActions::Result status = IntentActions::getMacStatus(fresh(now - 600), now);
    EXPECT_EQ(status.dialog, fresh(now).statusSentence());
    EXPECT_EQ(status.value, status.dialog);
    EXPECT_EQ(IntentActions::getMacStatus(fresh(now - 601), now).dialog, notOpen);
    EXPECT_EQ(IntentActions::getBatteryReport(std::nullopt, now).value, notOpen);
    EXPECT_EQ(IntentActions::getBatteryReport(fresh(now), now).dialog, "This Mac is at 80%.");

    EXPECT_EQ(IntentActions::quitBusiestApp(std::nullopt, now, delivered).dialog, notOpen);
    EXPECT_EQ(IntentActions::quitBusiestApp(fresh(now - 601), now, delivered).dialog, notOpen);
    // Neither a missing nor an outdated snapshot may lead to a request being sent.
    EXPECT_EQ(sent, 0);
    IntentActions::Result asked = IntentActions::quitBusiestApp(fresh(now), now, delivered);
    EXPECT_EQ(asked.dialog, "Quorvel will ask you before it quits anything.");
    EXPECT_FALSE(asked.value);
    // A fresh file left by an app that is gone: the request reaches nobody, and the answer says so.
    EXPECT_EQ(IntentActions::quitBusiestApp(fresh(now), now, nobody).dialog, notOpen);
    // One request was delivered and one reached nobody. Both were attempted.
    EXPECT_EQ(sent, 2);
}

std::string intents()
{
    return std::string(QUORVEL_BINARY_DIR) + "/Quorvel.app/Contents/PlugIns/QuorvelIntents";
}

double wallClock()
{
    return static_cast<double>(std::time(nullptr));
}

TEST(IntentsCommand, PrintsTheDialogFromTheSharedFolder)
{
    ToolHome home(false);
    EXPECT_EQ(runTool({intents(), "get-mac-status"}, home.environment()).output, notOpen + "\n");
    ASSERT_TRUE(fresh(wallClock()).write(home.folder.path("data/Quorvel/shared")));
    EXPECT_EQ(runTool({intents(), "get-mac-status"}, home.environment()).output,
              fresh(0).statusSentence() + "\n");
    EXPECT_EQ(runTool({intents(), "get-battery-report"}, home.environment()).output, "This Mac is at 80%.\n");
    // Time that passes before the program starts only makes the snapshot older, so one second past
    // the limit is enough.
    ASSERT_TRUE(fresh(wallClock() - 601).write(home.folder.path("data/Quorvel/shared")));
    EXPECT_EQ(runTool({intents(), "get-mac-status"}, home.environment()).output, notOpen + "\n");
    ToolResult wrong = runTool({intents(), "frobnicate"}, home.environment());
    EXPECT_EQ(wrong.exitCode, 2);
}

// Serves QuitBusiest under the app's bus name and counts the requests.
class QuitListener {
public:
    QuitListener()
    {
        std::promise<bool> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, &ready] {
            // sd-bus keeps a pointer to this table instead of copying it, so it must outlive the
            // registration, hence static.
            static const sd_bus_vtable table[] = {
                SD_BUS_VTABLE_START(0),
                SD_BUS_METHOD("QuitBusiest", "", "", onQuit, SD_BUS_VTABLE_UNPRIVILEGED),
                SD_BUS_VTABLE_END,
            };
            sd_bus* bus = nullptr;
            std::string path(RequestBus::objectPath), interface(RequestBus::interfaceName),
                name(RequestBus::busName);
            // The steps stop at the first failure. The name is claimed last, so whoever finds it
            // on the bus also finds the method.
            bool up =
                sd_bus_open_user(&bus) >= 0 &&
                sd_bus_add_object_vtable(bus, nullptr, path.c_str(), interface.c_str(), table, this) >= 0 &&
                sd_bus_request_name(bus, name.c_str(), 0) >= 0;
            ready.set_value(up);
            while (up && !stop_) {
                int processed = sd_bus_process(bus, nullptr);
                if (processed < 0)
                    break;
                // Zero means there was nothing to do, so wait for at most 100,000 microseconds.
                // That bounds how long the destructor waits for the loop to notice stop_.
                if (processed == 0)
                    sd_bus_wait(bus, 100'000);
            }
            sd_bus_flush_close_unref(bus);
        });
        // Blocks until the thread has reported, so a test can rely on `ok`, and on the name being
        // owned, as soon as the constructor returns.
        ok = started.get();
    }
    ~QuitListener()
    {
        // The flag must be set before the join, or the loop would not end. The thread uses this
        // object, so it has to finish before the members go away.
        stop_ = true;
        thread_.join();
    }
    bool ok = false;
    std::atomic<int> requests{0};

private:
    static int onQuit(sd_bus_message* message, void* self, sd_bus_error*)
    {
        // Runs on the listener's thread while the test reads the count from its own, hence the
        // atomic.
        ++static_cast<QuitListener*>(self)->requests;
        return sd_bus_reply_method_return(message, "");
    }
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

class IntentsBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running.
        if (!std::getenv("QUORVEL_PRIVATE_BUS"))
            GTEST_SKIP()
                << "needs a private session bus; ctest runs it under dbus-run-session as Intents.SessionBus";
    }
};

TEST_F(IntentsBus, QuitBusiestReachesTheAppOrSaysItIsNotOpen)
{
    ToolHome home(false);
    ASSERT_TRUE(fresh(wallClock()).write(home.folder.path("data/Quorvel/shared")));
    // The snapshot is fresh, so this answer can only come from the request finding no owner of the
    // bus name. That attempt is not part of the count checked at the end.
    EXPECT_EQ(runTool({intents(), "quit-busiest-app"}, home.environment()).output, notOpen + "\n");
    QuitListener app;
    ASSERT_TRUE(app.ok);
    EXPECT_EQ(runTool({intents(), "quit-busiest-app"}, home.environment()).output,
              "Quorvel will ask you before it quits anything.\n");
    EXPECT_EQ(app.requests.load(), 1);
}

} // namespace
} // namespace quorvel::testing
