// The app's request listener on the private session bus of dbus-run-session: a poster placed at the
// companion tool's path in a temporary bundle tree is heard, the same program anywhere else is not.

#include "AppModel/ModelHarness.hpp"
#include "QuorvelApp/Requests/RequestListener.hpp"
#include "QuorvelShared/RequestContract.hpp"
#include "Support/TestPaths.hpp"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// Handed to the poster so that it inherits the private bus address and talks to the same bus as
// the listener.
extern char** environ;

namespace quorvel {
namespace {

using testing::ModelHarness;
using testing::row;
using testing::updateAt;

// Runs the poster copied to `path` while the listener serves calls; its exit status.
int post(const std::filesystem::path& path, std::vector<std::string> arguments)
{
    // `posix_spawn` takes non-const pointers, hence the cast. The arguments are passed by value,
    // so their buffers are writable and outlive the call.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // A blocking wait would stop the listener, which is served by this thread's event loop. So the
    // exit is polled between short rounds of event handling.
    while (waitpid(pid, &status, WNOHANG) == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more round for a call that arrived just before the poster ended.
    QCoreApplication::processEvents();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RequestListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here also skips the test body, but `TearDown` still runs and has to cope with a
        // listener that was never made.
        if (!std::getenv("QUORVEL_PRIVATE_BUS") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "runs only under dbus-run-session (ctest does that)";
        contents = std::filesystem::path(bundle.path()) / "Quorvel.app/Contents";
        companion = contents / "Helpers/quorvel";
        stranger = std::filesystem::path(bundle.path()) / "elsewhere/quorvel";
        // The same program goes to both places, so the path is the one thing that can make the
        // listener treat them differently.
        for (const auto& target : {companion, stranger}) {
            std::filesystem::create_directories(target.parent_path());
            std::filesystem::copy_file(std::string(QUORVEL_BINARY_DIR) + "/tests/RequestPosterTool", target);
            chmod(target.c_str(), 0755);
        }
        // The setting is stored before the model is built, and the app row is delivered before the
        // listener starts, so a request finds both in place.
        harness.settings.set(std::string(QuitRequest::enabledKey), true);
        model = &harness.build();
        AppGroup editor = row("app:/opt/editor", "Editor", 40);
        editor.mainPID = 4242;
        harness.deliver(updateAt(harness.clock, {editor}));
        listener = std::make_unique<RequestListener>(*model, contents);
        ASSERT_TRUE(listener->start());
    }
    void TearDown() override
    {
        // The listener goes before its bus name is released, leaving the name free for the next
        // test in this process to claim.
        listener.reset();
        QDBusConnection::sessionBus().unregisterService(QString::fromUtf8(RequestBus::busName.data()));
    }

    testing::TemporaryFolder bundle;
    std::filesystem::path contents, companion, stranger;
    ModelHarness harness;
    // Points into `harness`, which has to outlive it and the listener that refers to it.
    AppModel* model = nullptr;
    std::unique_ptr<RequestListener> listener;
};

TEST_F(RequestListenerTest, TheCompanionToolIsHeardAndAStrangerIsNot)
{
    // The poster exits with 0 although it is ignored. Its status therefore proves just that it
    // ran; the missing dialog is the real check.
    EXPECT_EQ(post(stranger, {"quit", "Editor"}), 0);
    EXPECT_TRUE(harness.dialogs.shown.empty());

    EXPECT_EQ(post(companion, {"quit", "Editor"}), 0);
    ASSERT_EQ(harness.dialogs.shown.size(), 1u);
    EXPECT_EQ(harness.dialogs.shown[0].title, "Quit Editor?");
    EXPECT_EQ(harness.dialogs.shown[0].text,
              "An AI app connected to Quorvel asked to quit Editor. Nothing happens unless you say so. Save your "
              "work in Editor first.");
    EXPECT_EQ(model->screen(), Screen::apps);
}

TEST_F(RequestListenerTest, TheShortcutCommandIsHeardFromItsOwnPlace)
{
    // The path is a program, not a folder, so only its parent is created.
    std::filesystem::path intents = contents / "PlugIns/QuorvelIntents";
    std::filesystem::create_directories(intents.parent_path());
    std::filesystem::copy_file(companion, intents);
    chmod(intents.c_str(), 0755);
    // No app is named in the request: the model has to pick Editor, the one row delivered, and
    // quote its share of 40 %.
    EXPECT_EQ(post(intents, {"busiest"}), 0);
    ASSERT_EQ(harness.dialogs.shown.size(), 1u);
    EXPECT_EQ(harness.dialogs.shown[0].text,
              "A shortcut asked to quit the busiest app, which is Editor at 40% of your Mac. Save your work in "
              "Editor first.");
}

} // namespace
} // namespace quorvel

int main(int argc, char** argv)
{
    // Must exist before the tests run, since `post` and the bus connection rely on its event
    // handling.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
