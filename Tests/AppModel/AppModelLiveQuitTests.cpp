// Quit on a real X display: a private Xvfb with the openbox window manager, a small X11 program that asks to
// save when its window is asked to close (it takes WM_DELETE_WINDOW and stays open until answered) and a
// windowless child. Quitting the program's app reaches its window through the window manager and leaves the
// program running; quitting the windowless one sends it SIGTERM. Skipped where Xvfb or openbox is missing.

#include "Children.hpp"
#include "ModelHarness.hpp"

#include "Platform/DesktopWindows/WindowActivation.hpp"
#include "Platform/DesktopWindows/WindowCloser.hpp"
#include "QuorvelApp/Model/DesktopWorkspace.hpp"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace quorvel {
namespace {

using testing::Child;
using testing::ModelHarness;
using testing::updateAt;

// Reads a line from `fd` within `milliseconds`; empty when none came.
std::string lineWithin(int fd, int milliseconds)
{
    std::string line;
    for (int waited = 0; waited < milliseconds;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) {
            waited += 50;
            continue;
        }
        char c = 0;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return line;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t made = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return made;
}

// The program that asks to save: one window with _NET_WM_PID and WM_DELETE_WINDOW; it says "ready" once
// mapped and "asked to close" for each close request, and never closes by itself. Runs in a forked child.
[[noreturn]] void runSaveOnClose(const std::string& display, int out)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection))
        _exit(2);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(connection, "WM_DELETE_WINDOW");
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    // Ready once the window manager has taken the window into its frame. A map that reached the server while
    // the window manager was still starting may never be managed: mapped again until it is.
    bool managed = false;
    for (int tries = 0; tries < 30 && !managed; ++tries) {
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        for (int waited = 0; waited < 500 && !managed; waited += 50) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                managed = managed || (event->response_type & 0x7f) == XCB_REPARENT_NOTIFY;
                std::free(event);
            }
            if (!managed)
                poll(&readable, 1, 50);
        }
        if (!managed) {
            xcb_unmap_window(connection, window);
            xcb_map_window(connection, window);
            xcb_flush(connection);
        }
    }
    (void)!write(out, "ready\n", 6);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == protocols && message->data.data32[0] == deleteWindow)
                (void)!write(out, "asked to close\n", 15);
        }
        std::free(event);
    }
    _exit(0);
}

// A forked child, killed and reaped however the test ends.
struct ForkedChild {
    pid_t pid = -1;
    ~ForkedChild()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Xvfb on a free display with openbox managing it; everything started here is ended and reaped.
class PrivateDesktop {
public:
    PrivateDesktop()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        server_ = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                         "-nolisten", "tcp"},
                        {});
        close(fds[1]);
        std::string number = lineWithin(fds[0], 10000);
        close(fds[0]);
        if (number.empty())
            return;
        display_ = ":" + number;
        manager_ = spawn({"/usr/bin/openbox"}, {"DISPLAY=" + display_});
        connection_ = xcb_connect(display_.c_str(), nullptr);
        // Ready once openbox has said it manages the screen.
        const xcb_atom_t check = atom(connection_, "_NET_SUPPORTING_WM_CHECK");
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        for (int i = 0; i < 150 && !ready_; ++i) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
            ready_ = reply && xcb_get_property_value_length(reply) == 4;
            std::free(reply);
            if (!ready_)
                usleep(100'000);
        }
        // The check window comes early in openbox's start; give it a moment to finish starting.
        usleep(500'000);
    }
    ~PrivateDesktop()
    {
        if (connection_)
            xcb_disconnect(connection_);
        for (pid_t pid : {manager_, server_})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
    }

    bool ready() const { return ready_; }
    const std::string& display() const { return display_; }
    xcb_connection_t* connection() const { return connection_; }

    // Whether the window manager lists a window of `pid` within fifteen seconds (the suite runs under load).
    bool managesWindowOf(std::int32_t pid) const
    {
        for (int i = 0; i < 150; ++i) {
            for (const auto& window : windowActivation::stackedWindows(connection_))
                if (window.pid == pid)
                    return true;
            usleep(100'000);
        }
        return false;
    }

private:
    static pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> extra)
    {
        pid_t pid = fork();
        if (pid == 0) {
            for (const std::string& setting : extra)
                putenv(const_cast<char*>(setting.c_str()));
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    bool ready_ = false;
};

TEST(AppModelLiveQuit, AWindowIsAskedToCloseAndAWindowlessProcessGetsSigterm)
{
    if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/openbox"))
        GTEST_SKIP() << "needs Xvfb and openbox";
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.ready());

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ForkedChild editorChild;
    editorChild.pid = fork();
    const pid_t editorPid = editorChild.pid;
    if (editorPid == 0) {
        close(fds[0]);
        runSaveOnClose(desktop.display(), fds[1]);
    }
    close(fds[1]);
    ASSERT_EQ(lineWithin(fds[0], 15000), "ready");
    ASSERT_TRUE(desktop.managesWindowOf(editorPid));

    ModelHarness harness;
    ExactProcessSignaller signaller;
    X11WindowCloser windows([&] { return desktop.connection(); });
    AppServices services = harness.services();
    services.signaller = &signaller;
    services.windows = &windows;
    AppModel& model = harness.build(std::move(services));
    model.setWindowVisible(true);

    csi_proc record{};
    ASSERT_EQ(csi_read_process(editorPid, &record), 1);
    ProcessSample editorProcess;
    editorProcess.pid = editorPid;
    editorProcess.startTime = record.start_usec;
    editorProcess.name = "editor";
    AppGroup editor;
    editor.id = "app:/opt/Editor";
    editor.name = "Editor";
    editor.kind = AppGroup::Kind::app;
    editor.processes = {editorProcess};
    editor.mainPID = editorPid;
    editor.safe.kind = SafeToQuit::yes;
    Child windowless = Child::sleeper();
    AppGroup tool = windowless.app("Tool", SafeToQuit::yes);
    harness.clock.advance(2);
    harness.deliver(updateAt(harness.clock, {editor, tool}));

    model.quit(editor, std::nullopt, false);
    EXPECT_EQ(lineWithin(fds[0], 15000), "asked to close");
    EXPECT_EQ(model.events().back().title, "You quit Editor");
    // It waits for its answer: still running.
    usleep(300'000);
    EXPECT_EQ(waitpid(editorPid, nullptr, WNOHANG), 0);

    model.quit(tool, std::nullopt, false);
    EXPECT_TRUE(windowless.ended());
    EXPECT_EQ(model.events().back().title, "You quit Tool");

    close(fds[0]);
}

} // namespace
} // namespace quorvel
