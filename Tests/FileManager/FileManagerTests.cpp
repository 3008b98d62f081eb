// A stand-in org.freedesktop.FileManager1 on the private session bus of dbus-run-session records the URIs
// it is asked to show: from the revealer itself, and from "Show in Finder" on a running child in the
// process list, through the app model and the desktop workspace the app uses.

#include "Platform/FileManager/FileManagerRevealer.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Model/DesktopWorkspace.hpp"
#include "QuorvelApp/Screens/Apps/TableMenuActions.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <atomic>
#include <csignal>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Exercises revealing a file on the desktop, both by calling FileManagerRevealer directly and by
// triggering a menu action built for a process. FakeFileManager owns the service name and answers
// calls on its own thread, appending URIs to a list that the test thread reads under the same
// mutex. The fallback test creates no fake, so it relies on a bus where nothing else holds that
// name. main stops before any test if there is no session bus address, and it creates the
// QApplication first because menus and event processing need one.
extern char** environ;

namespace quorvel {
namespace {

// Once the serving thread runs, bus_ belongs to it until the destructor has joined it, since an
// sd-bus connection must not be used from two threads at once. A failed setup leaves ready false,
// so tests assert it first.
class FakeFileManager {
public:
    FakeFileManager()
    {
        if (sd_bus_open_user(&bus_) < 0)
            return;
        // The object is registered before the name is requested, so a caller that can see the name
        // also finds the object behind it.
        sd_bus_add_object(bus_, nullptr, FileManagerRevealer::objectPath, &FakeFileManager::onCall, this);
        if (sd_bus_request_name(bus_, FileManagerRevealer::service, 0) < 0)
            return;
        serving_ = std::thread([this] {
            while (!stop_) {
                // A positive result means more work may be queued, so the loop goes straight round
                // again. Zero means idle, and the wait of 50,000 microseconds bounds how long
                // stop_ can go unnoticed.
                const int r = sd_bus_process(bus_, nullptr);
                if (r == 0)
                    sd_bus_wait(bus_, 50'000);
                else if (r < 0)
                    break;
            }
        });
        ready = true;
    }
    ~FakeFileManager()
    {
        // Stop, join, then close: the connection is touched here only after the thread has let go
        // of it. After an early return in the constructor there is no thread to join.
        stop_ = true;
        if (serving_.joinable())
            serving_.join();
        if (bus_) {
            sd_bus_release_name(bus_, FileManagerRevealer::service);
            sd_bus_flush_close_unref(bus_);
        }
    }

    std::vector<std::string> shown()
    {
        std::lock_guard guard(lock_);
        return shown_;
    }
    // Waits (bounded) until something was shown.
    std::vector<std::string> waitForShown()
    {
        QElapsedTimer timer;
        timer.start();
        // Pumping events lets work queued on this thread run between looks. After ten seconds the
        // empty list is returned, so the caller's comparison fails instead of hanging.
        while (shown().empty() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return shown();
    }

    bool ready = false;

private:
    static int onCall(sd_bus_message* call, void* data, sd_bus_error*)
    {
        auto* self = static_cast<FakeFileManager*>(data);
        // Returning 0 tells sd-bus that the call was not handled here.
        if (!sd_bus_message_is_method_call(call, FileManagerRevealer::interface, "ShowItems"))
            return 0;
        std::vector<std::string> uris;
        if (sd_bus_message_enter_container(call, SD_BUS_TYPE_ARRAY, "s") >= 0) {
            const char* uri = nullptr;
            while (sd_bus_message_read(call, "s", &uri) > 0)
                uris.emplace_back(uri);
            sd_bus_message_exit_container(call);
        }
        {
            // The URIs are stored before the reply goes out, so a caller that waits for the reply
            // finds them already in shown().
            std::lock_guard guard(self->lock_);
            self->shown_.insert(self->shown_.end(), uris.begin(), uris.end());
        }
        return sd_bus_reply_method_return(call, "");
    }

    sd_bus* bus_ = nullptr;
    std::thread serving_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> shown_;
};

// A child of ours that sleeps until the test ends it.
class SleepingChild {
public:
    SleepingChild()
    {
        char* const argv[] = {const_cast<char*>("/bin/sleep"), const_cast<char*>("60"), nullptr};
        posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, argv, environ);
    }
    ~SleepingChild()
    {
        if (pid > 0) {
            // SIGKILL cannot be ignored, and waitpid then reaps the child so that no zombie
            // outlives the test.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::filesystem::path executable() const
    {
        // Gives the resolved binary, which can differ from /bin/sleep where that path is a
        // symbolic link.
        return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe");
    }
    pid_t pid = -1;
};

TEST(FileManagerRevealer, AFileManagerOnTheBusShowsTheFileByItsURI)
{
    FakeFileManager manager;
    ASSERT_TRUE(manager.ready);
    bool openedFolder = false;
    // The assignment doubles as the return value, so the fallback would report success too;
    // openedFolder is what tells the two routes apart.
    FileManagerRevealer revealer([&](const std::filesystem::path&) { return openedFolder = true; });
    testing::TemporaryFolder folder;
    const std::filesystem::path file = folder.path("a b#c.txt");
    EXPECT_TRUE(revealer.reveal(file));
    EXPECT_EQ(manager.shown(), (std::vector<std::string>{FileManagerRevealer::fileURI(file)}));
    EXPECT_FALSE(openedFolder);
}

TEST(FileManagerRevealer, WithoutAFileManagerTheParentFolderOpens)
{
    std::filesystem::path opened;
    FileManagerRevealer revealer([&](const std::filesystem::path& folder) {
        opened = folder;
        return true;
    });
    EXPECT_TRUE(revealer.reveal("/usr/bin/env"));
    EXPECT_EQ(opened, std::filesystem::path("/usr/bin"));
}

TEST(FileManagerRevealer, ShowInFinderOnARunningChildReachesTheFileManager)
{
    FakeFileManager manager;
    ASSERT_TRUE(manager.ready);
    SleepingChild child;
    ASSERT_GT(child.pid, 0);

    testing::TemporaryFolder folder;
    DesktopWorkspace workspace;
    AppModelFixture fixture(json::Value::object(), folder.path(), &workspace);
    ProcessSample process;
    process.pid = child.pid;
    process.name = "sleep";
    process.path = child.executable().string();
    AppGroup group;
    group.id = "exe:" + *process.path;
    group.name = "sleep";
    group.processes = {process};
    AppModel::PublishedState state;
    state.snapshot.apps = {group};
    state.hasData = true;
    fixture.model().loadPublishedState(state);

    std::unique_ptr<QMenu> menu(TableMenuActions::menu(fixture.model(), TableMenus::processesTableMenu(process), group,
                                                       process, nullptr));
    QAction* show = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == "Show in Finder")
            show = action;
    // Stops here if no action carries the label, before the null pointer would be used.
    ASSERT_NE(show, nullptr);
    show->trigger();
    EXPECT_EQ(manager.waitForShown(), (std::vector<std::string>{FileManagerRevealer::fileURI(*process.path)}));
    EXPECT_EQ(FileManagerRevealer::fileURI(*process.path), "file://" + *process.path);
}

TEST(FileManagerRevealer, URIsEscapeEverythingButPlainPathCharacters)
{
    EXPECT_EQ(FileManagerRevealer::fileURI("/usr/bin/sleep"), "file:///usr/bin/sleep");
    // Slashes and dots stay, while a space, #, ? and % become %20, %23, %3F and %25.
    EXPECT_EQ(FileManagerRevealer::fileURI("/tmp/a b/#1?x%.txt"), "file:///tmp/a%20b/%231%3Fx%25.txt");
    // Escaping works on UTF-8 bytes: the one letter é is the two bytes C3 A9.
    EXPECT_EQ(FileManagerRevealer::fileURI("/home/\u00E9/x"), "file:///home/%C3%A9/x");
}

} // namespace
} // namespace quorvel

int main(int argc, char** argv)
{
    // Only on a private bus: never show files in the person's own file manager.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        std::fprintf(stderr, "FileManagerTests: run under dbus-run-session\n");
        return 1;
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
