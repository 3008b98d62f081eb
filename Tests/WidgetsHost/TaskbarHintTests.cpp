// The widget windows stay off the taskbar and below other windows, on a real X server of the test's own.

#include "TaskbarHint.hpp"

#include "ToolRun.hpp"

#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace quorvel::testing {
namespace {

// Starts a program found through PATH with exactly the given environment, nothing inherited
// besides. Returns its process id, or -1 if it could not be started. The caller has to end it and
// wait for it.
pid_t spawnWith(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                posix_spawn_file_actions_t* actions = nullptr)
{
    // These hold pointers into the caller's strings, which only need to last for the call. The
    // casts are there because posix_spawnp takes non-const pointers, though it does not change the
    // text.
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // Both arrays must end with a null pointer, as the call is given no lengths.
    argv.push_back(nullptr);
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // The call returns an error number and not -1, so anything but zero is a failure.
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// An X server for one test, on the first free display, gone with the object.
struct XServer {
    // Stays at -1 unless the server was started, and the destructor relies on that.
    pid_t pid = -1;
    // Empty means the server did not start or did not report in time. Tests check this before they
    // connect.
    std::string display;

    XServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Puts the pipe's writing end on descriptor 3 in the child, the number passed to
        // -displayfd below.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable)
            environment.emplace_back(*variable);
        pid = spawnWith({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, environment,
                        &actions);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copy of the writing end. Otherwise a server that dies early
        // would not end the pipe, and the poll below would wait its full 20 seconds.
        close(fds[1]);
        // The server writes its display number once it accepts clients.
        pollfd ready{fds[0], POLLIN, 0};
        // Filled with zeros and read one byte short, so the text is always terminated for strcspn.
        char number[16] = {};
        // Waits at most 20 seconds. If the server writes "7" and a newline, strcspn gives 1 and
        // the display becomes ":7". At the end of the pipe read gives 0 and the display stays
        // empty.
        if (pid > 0 && poll(&ready, 1, 20'000) == 1 && read(fds[0], number, sizeof number - 1) > 0)
            display = ":" + std::string(number, std::strcspn(number, "\n"));
        close(fds[0]);
    }
    ~XServer()
    {
        // The check matters: kill with -1 would signal every process the user is allowed to
        // signal.
        if (pid > 0) {
            kill(pid, SIGTERM);
            // Waits until the server has really gone, which also keeps it from staying behind as a
            // zombie.
            waitpid(pid, nullptr, 0);
        }
    }
};

// Closes the connection with the object. xcb_connect does not return null even when it fails, so
// callers ask xcb_connection_has_error instead. Declared after the XServer in each test, it is
// closed before the server is stopped.
struct Connection {
    xcb_connection_t* xcb;
    explicit Connection(const std::string& display) : xcb(xcb_connect(display.c_str(), nullptr)) {}
    ~Connection() { xcb_disconnect(xcb); }
};

// The 0 asks the server to create the name if it is new, so a missing atom is not confused with a
// failed request. XCB_ATOM_NONE comes back only when there is no reply.
xcb_atom_t atomNamed(xcb_connection_t* connection, const std::string& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Reads the window's state list from the server. The result is empty for a window that has no such
// property or has gone meanwhile, so callers need not tell these apart.
std::vector<xcb_atom_t> statesOf(xcb_connection_t* connection, xcb_window_t window)
{
    // The 64 counts four-byte units, so up to 64 atoms are fetched.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, atomNamed(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
        nullptr);
    std::vector<xcb_atom_t> states;
    // A missing property still gets a reply, but with format 0, so the format has to be checked
    // before the value is read as atoms.
    if (reply != nullptr && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes: 8 bytes make two atoms. They are copied out because the value
        // lies inside the reply, which is freed next.
        states.assign(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return states;
}

bool holds(const std::vector<xcb_atom_t>& states, xcb_atom_t atom)
{
    return std::find(states.begin(), states.end(), atom) != states.end();
}

TEST(TaskbarHint, AWindowIsKeptOffTheTaskbarAndThePager)
{
    XServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    Connection connection(server.display);
    ASSERT_EQ(xcb_connection_has_error(connection.xcb), 0);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.xcb)).data;
    const xcb_window_t window = xcb_generate_id(connection.xcb);
    // The window is never mapped. The check reads its property from the server, so it does not
    // need to be on screen.
    xcb_create_window(connection.xcb, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);

    // The creation above may still be waiting in the connection's buffer, but requests on one
    // connection are handled in order, so the window exists by the time it is changed.
    ASSERT_TRUE(taskbarHint::keepOff(connection.xcb, window));
    const std::vector<xcb_atom_t> states = statesOf(connection.xcb, window);
    EXPECT_TRUE(holds(states, atomNamed(connection.xcb, "_NET_WM_STATE_SKIP_TASKBAR")));
    EXPECT_TRUE(holds(states, atomNamed(connection.xcb, "_NET_WM_STATE_SKIP_PAGER")));
    // A window that does not exist is refused, not reported as done.
    EXPECT_FALSE(taskbarHint::keepOff(connection.xcb, window + 1000));
}

// The host's own windows, once shown: Qt adds the below state to ours when it maps them.
TEST(TaskbarHint, TheHostsWidgetsAreBelowAndOffTheTaskbar)
{
    XServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    ToolHome home(false);
    std::vector<std::string> environment = home.environment();
    // The rest of the session's environment is passed on. rfind with position 0 is a test for a
    // prefix, so only variables with exactly these names are left out.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry(*variable);
        // Its own display and no session bus: a host already on this session's bus would make it stop.
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
            environment.push_back(entry);
    }
    environment.push_back("DISPLAY=" + server.display);
    // Nothing listens at this path, so the host finds no session bus and cannot meet another host.
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + home.folder.path("no-bus"));
    const pid_t host = spawnWith({std::string(QUORVEL_BINARY_DIR) + "/Quorvel.app/Contents/PlugIns/QuorvelWidgets"},
                                 environment);
    ASSERT_GT(host, 0);

    Connection connection(server.display);
    ASSERT_EQ(xcb_connection_has_error(connection.xcb), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.xcb)).data->root;
    const xcb_atom_t skipTaskbar = atomNamed(connection.xcb, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t below = atomNamed(connection.xcb, "_NET_WM_STATE_BELOW");
    int widgets = 0;
    // Bounded wait for the four windows to be mapped (the host starts in well under a second when idle).
    for (int attempt = 0; attempt < 300 && widgets < 4; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The tree is asked for anew on each round, as windows appear one by one while the host
        // starts.
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection.xcb, xcb_query_tree(connection.xcb, root), nullptr);
        // No reply means the connection or the server is gone, and further rounds would not help.
        if (tree == nullptr)
            break;
        // Each round counts from zero, or the same window would be added again every 100 ms.
        widgets = 0;
        // The list lies inside the reply, so the reply is freed only after the loop.
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const std::vector<xcb_atom_t> states = statesOf(connection.xcb, children[i]);
            // Other children of the root are passed over. A widget window with both states counts
            // 1, one that lacks the taskbar state counts 100: three right and one wrong give 103,
            // which ends the wait and fails the check below.
            if (holds(states, below))
                widgets += holds(states, skipTaskbar) ? 1 : 100;
        }
        std::free(tree);
    }
    // The host is stopped before the count is judged, and before the server goes away under it at
    // the end of the test.
    kill(host, SIGTERM);
    waitpid(host, nullptr, 0);
    EXPECT_EQ(widgets, 4) << "a count of 100 or more is a widget window on the taskbar";
}

} // namespace
} // namespace quorvel::testing
