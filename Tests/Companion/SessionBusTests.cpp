// The quit request on the session bus, from the tool to a listener that stands in for the app. These run
// on a private bus: ctest starts them under dbus-run-session as Companion.SessionBus; run alone, they skip.
#include "ToolRun.hpp"

#include "Platform/Requests/RequestPoster.hpp"
#include "QuorvelShared/Json.hpp"
#include "QuorvelShared/RequestContract.hpp"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace quorvel::testing {
namespace {

// Owns the app's bus name and records every quit request, on a thread of its own.
class RequestListener {
public:
    RequestListener()
    {
        // Blocks until the thread has either taken the bus name or failed, so a test can't send a
        // request before the listener is there. The promise lives on this stack, which is why
        // serve uses it just once, before its loop.
        std::promise<bool> ready;
        std::future<bool> started = ready.get_future();
        thread_ = std::thread([this, &ready] { serve(ready); });
        ok_ = started.get();
    }
    ~RequestListener()
    {
        // The loop in serve sees the flag after its current wait, about a tenth of a second at the
        // longest when the bus is quiet. The join has to come before the members the thread uses
        // are destroyed.
        stop_ = true;
        thread_.join();
    }
    bool ok() const { return ok_; }
    std::vector<std::string> requests()
    {
        // The vector is filled on the listener's thread, so the caller gets a copy made under the
        // lock.
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Runs on the listener's thread, from sd_bus_process. self is the pointer that serve
    // registered with the table. The request is recorded before the reply is sent, so a caller
    // that has its answer can already find it in requests().
    static int onAskToQuit(sd_bus_message* message, void* self, sd_bus_error*)
    {
        const char* name = nullptr;
        if (sd_bus_message_read(message, "s", &name) < 0)
            return -EINVAL;
        auto* listener = static_cast<RequestListener*>(self);
        std::lock_guard lock(listener->mutex_);
        // The string belongs to the message, so it is copied here.
        listener->requests_.emplace_back(name);
        return sd_bus_reply_method_return(message, "");
    }

    void serve(std::promise<bool>& ready)
    {
        // Static because sd-bus keeps a pointer to the table instead of copying it.
        static const sd_bus_vtable table[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("AskToQuit", "s", "", onAskToQuit, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_VTABLE_END,
        };
        sd_bus* bus = nullptr;
        std::string path(RequestBus::objectPath), interface(RequestBus::interfaceName),
            name(RequestBus::busName);
        // The object is added before the name is requested, so whoever finds the name also finds
        // the method. The chain stops at the first failure, and ok() then reports false.
        bool up = sd_bus_open_user(&bus) >= 0 &&
                  sd_bus_add_object_vtable(bus, nullptr, path.c_str(), interface.c_str(), table, this) >= 0 &&
                  sd_bus_request_name(bus, name.c_str(), 0) >= 0;
        ready.set_value(up);
        while (up && !stop_) {
            int processed = sd_bus_process(bus, nullptr);
            if (processed < 0)
                break;
            // Zero means nothing is left to process. The timeout is in microseconds, so stop_ is
            // checked again after at most 0.1 seconds of silence.
            if (processed == 0)
                sd_bus_wait(bus, 100'000);
        }
        // Sends replies still queued before closing. The bus is null if opening failed, which this
        // call accepts.
        sd_bus_flush_close_unref(bus);
    }

    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool ok_ = false;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

class SessionBus : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so nothing is sent on the user's own
    // session bus.
    void SetUp() override
    {
        if (!std::getenv("QUORVEL_PRIVATE_BUS"))
            GTEST_SKIP() << "needs a private session bus; ctest runs it under dbus-run-session as "
                            "Companion.SessionBus";
    }
};

// Returns the text of the tool's answer, with " [error]" added when the result is marked as an
// error, so one comparison covers both.
std::string askToQuit(const ToolHome& home, const std::string& name)
{
    std::string input = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"ask_to_quit_app",)"
                        R"("arguments":{"name":)" +
                        json::dump(json::Value(name)).value() + "}}}\n";
    ToolResult result = runTool({toolPath(), "mcp"}, home.environment(), input);
    EXPECT_EQ(result.errors, "");
    json::Value reply = json::parse(result.output).value_or(json::Value::object());
    return reply["result"]["content"][0]["text"].get<std::string>() +
           (reply["result"]["isError"] == true ? " [error]" : "");
}

TEST_F(SessionBus, WithoutTheAppNothingIsAsked)
{
    EXPECT_FALSE(RequestPoster::askToQuit("Anything"));
    EXPECT_FALSE(RequestPoster::quitBusiest());
    ToolHome home(true);
    // An app with this name is running, so the refusal below comes from the missing listener and
    // not from an unknown name.
    FakeDesktopApp app(home, "Fake Editor");
    EXPECT_EQ(askToQuit(home, "fake editor"),
              "Quorvel isn't open, so it can't ask the user. Nothing was quit. [error]");
}

TEST_F(SessionBus, TheAppGetsOneRequestWithTheListedName)
{
    RequestListener listener;
    ASSERT_TRUE(listener.ok());
    ToolHome home(true);
    FakeDesktopApp app(home, "Fake Editor");
    // The leading space and the lower case must still find the app, and the request must carry the
    // name from the desktop entry, "Fake Editor".
    EXPECT_EQ(askToQuit(home, " fake editor"),
              "Quorvel is asking the user whether to quit Fake Editor. Nothing has "
              "been quit: it only happens if they say yes there.");
    EXPECT_EQ(listener.requests(), std::vector<std::string>{"Fake Editor"});
    // A refusal reaches nobody.
    EXPECT_EQ(askToQuit(home, "No Such App"), "No app called No Such App is running. [error]");
    // Still the one request from before.
    EXPECT_EQ(listener.requests().size(), 1u);
}

} // namespace
} // namespace quorvel::testing
