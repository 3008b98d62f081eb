// The rows of a whole Linux desktop machine: a GNOME-like session with a terminal, an ssh login, system
// services, a user service, a flatpak app, a wrapper-launched office suite and a browser, plus a machine that
// records no units at all (a container, a small VM). Each process's row is checked against a table.

#include "Platform/Bundles/DesktopAppCatalog.hpp"
#include "Platform/Bundles/DesktopAppRules.hpp"
#include "Platform/Bundles/DesktopBundleInfoProvider.hpp"
#include "Platform/Bundles/ProcessOrigin.hpp"
#include "QuorvelCore/Grouping/Grouper.hpp"
#include "Grouping/GroupingTestSupport.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace quorvel;
using quorvel::testing::rowOf;

namespace {

const std::string root = std::string(QUORVEL_FIXTURES_DIR) + "/Grouping/session-root";

struct Process {
    int pid;
    int ppid;
    std::uint32_t uid;
    std::optional<std::string> path;
    std::string name; // the short name when there is no path
    std::string row;  // the id of the row it must be in
};

struct Row {
    std::string title;
    AppGroup::Kind kind;
};

std::shared_ptr<const ProcessGuide> shippedGuide()
{
    return ProcessGuide::loadFirst(
        {std::string(QUORVEL_SOURCE_DIR) + "/Resources/ProcessGuide/processes.json"}, "en");
}

Grouper sessionGrouper()
{
    DesktopAppCatalog::Options options;
    options.root = root;
    options.dataFolders = {"/usr/share", "/var/lib/flatpak/exports/share"};
    options.programFolders = {"/usr/bin"};
    auto catalog = std::make_shared<const DesktopAppCatalog>(DesktopAppCatalog::load(options));
    return Grouper(shippedGuide(), std::make_shared<DesktopBundleInfoProvider>(catalog),
                   std::make_shared<DesktopAppRules>(catalog, root));
}

std::vector<ProcessSample> samples(const std::vector<Process>& table)
{
    std::vector<ProcessSample> list;
    for (const Process& item : table) {
        ProcessSample sample;
        sample.pid = item.pid;
        sample.ppid = item.ppid;
        sample.uid = item.uid;
        sample.startTime = 5'000 + static_cast<std::uint64_t>(item.pid);
        sample.path = item.path;
        sample.name = item.path ? item.path->substr(item.path->find_last_of('/') + 1) : item.name;
        sample.cpuShare = 0.1;
        sample.cpuOfOneCore = 0.8;
        sample.footprint = 1 << 20;
        list.push_back(std::move(sample));
    }
    return list;
}

void expectRows(const std::vector<AppGroup>& rows, const std::vector<Process>& table,
                const std::map<std::string, Row>& expected)
{
    for (const Process& item : table)
        EXPECT_EQ(rowOf(rows, item.pid), item.row) << "pid " << item.pid << " " << item.path.value_or(item.name);
    for (const auto& [id, row] : expected) {
        auto found = std::find_if(rows.begin(), rows.end(), [&](const AppGroup& group) { return group.id == id; });
        ASSERT_NE(found, rows.end()) << id;
        EXPECT_EQ(found->name, row.title) << id;
        EXPECT_EQ(found->kind, row.kind) << id;
    }
    EXPECT_EQ(rows.size(), expected.size());
}

} // namespace

TEST(SessionTree, EveryProcessOfADesktopSessionLandsInItsRow)
{
    const std::string terminal = "org.gnome.Terminal";
    const std::vector<Process> table = {
        // The kernel, init and system services without a program of another maker: the system's own work.
        {2, 0, 0, std::nullopt, "kthreadd", "macos"},
        {15, 2, 0, std::nullopt, "rcu_preempt", "macos"},
        {1, 0, 0, "/usr/lib/systemd/systemd", "", "macos"},
        {300, 1, 0, "/usr/lib/systemd/systemd-journald", "", "macos"},
        {310, 1, 0, "/usr/sbin/cron", "", "macos"},
        {311, 310, 1000, "/usr/bin/bash", "", "macos"}, // a cron job's shell in cron's unit
        {320, 1, 0, "/usr/sbin/sshd", "", "macos"},
        {360, 1, 0, "/usr/bin/python3.11", "", "macos"}, // unattended upgrades: an interpreter in a system unit
        // Servers of other makers in system units: rows of their own, named by the guide.
        {330, 1, 0, "/usr/sbin/nginx", "", "exe:/usr/sbin/nginx"},
        {331, 330, 33, "/usr/sbin/nginx", "", "exe:/usr/sbin/nginx"},
        {340, 1, 112, "/usr/lib/postgresql/15/bin/postgres", "", "exe:/usr/lib/postgresql/15/bin/postgres"},
        {341, 340, 112, "/usr/lib/postgresql/15/bin/postgres", "", "exe:/usr/lib/postgresql/15/bin/postgres"},
        {350, 1, 0, "/usr/sbin/dockerd", "", "exe:/usr/sbin/dockerd"},
        {351, 1, 0, "/usr/bin/containerd", "", "exe:/usr/bin/containerd"},
        // The user's own service manager, message bus and desktop shell: the system's work in the session.
        {1000, 1, 1000, "/usr/lib/systemd/systemd", "", "macos"},
        {1001, 1000, 1000, "/usr/bin/dbus-daemon", "", "macos"},
        {1010, 1000, 1000, "/usr/bin/gnome-shell", "", "macos"},
        // The terminal app, and everything started in its shells, is the terminal's row.
        {1020, 1000, 1000, "/usr/libexec/gnome-terminal-server", "", terminal},
        {1021, 1020, 1000, "/usr/bin/bash", "", terminal},
        {1022, 1021, 1000, "/usr/bin/python3.11", "", terminal},
        {1023, 1021, 1000, "/usr/bin/make", "", terminal},
        {1024, 1023, 1000, "/usr/lib/gcc/x86_64-linux-gnu/12/cc1plus", "", terminal},
        {1025, 1021, 1000, "/usr/bin/btop", "", "btop"}, // an app of its own, wherever it was started
        // An ssh login: the login's own processes are the system's; what the person runs gets rows.
        {1100, 320, 0, "/usr/lib/openssh/sshd-session", "", "macos"},
        {1101, 1100, 1000, "/usr/lib/openssh/sshd-session", "", "macos"},
        {1102, 1101, 1000, "/usr/bin/bash", "", "exe:/usr/bin/bash"},
        {1103, 1102, 1000, "/usr/bin/python3.11", "", "exe:/usr/bin/python3.11"},
        {1104, 1102, 1000, "/usr/bin/rsync", "", "exe:/usr/bin/rsync"},
        {1105, 1102, 1000, "/usr/bin/bash", "", "exe:/usr/bin/bash"}, // a script: its shell
        {1106, 1105, 1000, "/usr/bin/yes", "", "exe:/usr/bin/yes"},
        {1107, 1105, 1000, "/usr/bin/yes", "", "exe:/usr/bin/yes"},
        {1108, 1105, 1000, "/usr/bin/yes", "", "exe:/usr/bin/yes"},
        {1109, 1105, 1000, "/usr/bin/yes", "", "exe:/usr/bin/yes"},
        {1110, 1102, 0, "/usr/bin/sudo", "", "exe:/usr/bin/sudo"},
        {1111, 1110, 0, "/usr/bin/apt", "", "macos"}, // the package manager is the system's, whoever runs it
        {1112, 1102, 1000, "/home/user/bin/allocate", "", "exe:/home/user/bin/allocate"},
        // A user service: a row of its own, its child joins it.
        {1200, 1000, 1000, "/usr/bin/node", "", "exe:/usr/bin/node"},
        {1201, 1200, 1000, "/usr/bin/esbuild", "", "exe:/usr/bin/node"},
        // A flatpak app and its sandbox, known by their app unit.
        {1300, 1000, 1000, "/usr/bin/bwrap", "", "org.foo.Foo"},
        {1301, 1300, 1000, "/app/bin/foo", "", "org.foo.Foo"},
        // A suite whose desktop entry starts a wrapper script: the programs it starts keep the app's row.
        {1400, 1000, 1000, "/usr/lib/libreoffice/program/oosplash", "", "libreoffice-writer"},
        {1401, 1400, 1000, "/usr/lib/libreoffice/program/soffice.bin", "", "libreoffice-writer"},
        {1500, 1000, 1000, "/usr/lib/firefox-esr/firefox-esr", "", "firefox-esr"},
        {1501, 1500, 1000, "/usr/lib/firefox-esr/firefox-esr", "", "firefox-esr"},
    };
    const std::map<std::string, Row> expected = {
        {"macos", {"macOS", AppGroup::Kind::macOS}},
        {"exe:/usr/sbin/nginx", {"nginx", AppGroup::Kind::unknown}},
        {"exe:/usr/lib/postgresql/15/bin/postgres", {"PostgreSQL", AppGroup::Kind::unknown}},
        {"exe:/usr/sbin/dockerd", {"Docker engine", AppGroup::Kind::unknown}},
        {"exe:/usr/bin/containerd", {"containerd", AppGroup::Kind::unknown}},
        {terminal, {"Terminal", AppGroup::Kind::app}},
        {"btop", {"btop++", AppGroup::Kind::app}},
        {"exe:/usr/bin/bash", {"Shell", AppGroup::Kind::unknown}},
        {"exe:/usr/bin/python3.11", {"Python", AppGroup::Kind::unknown}},
        {"exe:/usr/bin/rsync", {"Backup", AppGroup::Kind::unknown}},
        {"exe:/usr/bin/yes", {"yes", AppGroup::Kind::unknown}},
        {"exe:/usr/bin/sudo", {"Administrator command", AppGroup::Kind::unknown}},
        {"exe:/home/user/bin/allocate", {"allocate", AppGroup::Kind::unknown}},
        {"exe:/usr/bin/node", {"Node.js", AppGroup::Kind::unknown}},
        {"org.foo.Foo", {"Foo", AppGroup::Kind::app}},
        {"libreoffice-writer", {"LibreOffice Writer", AppGroup::Kind::app}},
        {"firefox-esr", {"Firefox ESR", AppGroup::Kind::app}},
    };
    Grouper grouper = sessionGrouper();
    expectRows(grouper.group(samples(table), {}, {}), table, expected);
}

TEST(SessionTree, WithoutUnitsUidSessionAndParentageDecide)
{
    // No cgroup files: a container or a small VM whose init is not systemd, everything run by root.
    const std::vector<Process> table = {
        {1, 0, 0, "/process_api", "", "macos"},
        {2, 0, 0, std::nullopt, "kthreadd", "macos"},
        {40, 2, 0, std::nullopt, "kworker/0:1", "macos"},
        {700, 1, 0, "/usr/sbin/cron", "", "macos"},    // a daemon init started from a system folder
        {701, 1, 0, "/usr/sbin/rsyslogd", "", "macos"},
        {702, 1, 0, "/usr/sbin/nginx", "", "exe:/usr/sbin/nginx"},
        {800, 1, 0, "/opt/agent/backend", "", "exe:/opt/agent/backend"},
        {801, 800, 0, "/usr/bin/bash", "", "exe:/opt/agent/backend"},
        {802, 801, 0, "/usr/bin/python3.11", "", "exe:/usr/bin/python3.11"},
        {803, 801, 0, "/usr/bin/nice", "", "exe:/usr/bin/nice"},
        {804, 801, 0, "/usr/bin/bash", "", "exe:/usr/bin/bash"}, // a script started from the shell
        {805, 804, 0, "/usr/bin/yes", "", "exe:/usr/bin/yes"},
        {806, 804, 0, "/usr/bin/yes", "", "exe:/usr/bin/yes"},
        // Unreadable paths (another user's processes seen without privilege).
        {900, 1, 0, std::nullopt, "dhclient", "macos"},
        {901, 804, 0, std::nullopt, "sleep", "exe:sleep"},
        // A login user's process, and root in a login session (stamped login uid): never the system's.
        {2000, 1, 1000, "/usr/bin/python3.11", "", "exe:/usr/bin/python3.11"},
        {2100, 1, 0, "/usr/bin/htop", "", "exe:/usr/bin/htop"},
    };
    const std::map<std::string, Row> expected = {
        {"macos", {"macOS", AppGroup::Kind::macOS}},
        {"exe:/usr/sbin/nginx", {"nginx", AppGroup::Kind::unknown}},
        // A stray row takes the name of its first member the guide knows: here the shell it started.
        {"exe:/opt/agent/backend", {"Shell", AppGroup::Kind::unknown}},
        {"exe:/usr/bin/python3.11", {"Python", AppGroup::Kind::unknown}},
        {"exe:/usr/bin/nice", {"nice", AppGroup::Kind::unknown}},
        {"exe:/usr/bin/yes", {"yes", AppGroup::Kind::unknown}},
        {"exe:sleep", {"Small command", AppGroup::Kind::unknown}},
        {"exe:/usr/bin/bash", {"Shell", AppGroup::Kind::unknown}},
        {"exe:/usr/bin/htop", {"System monitor", AppGroup::Kind::unknown}},
    };
    Grouper grouper = sessionGrouper();
    expectRows(grouper.group(samples(table), {}, {}), table, expected);
}

TEST(SessionTree, AProcessThatExecsAnotherProgramIsPlacedAgain)
{
    Grouper grouper = sessionGrouper();
    std::vector<Process> table = {
        {1102, 1101, 1000, "/usr/bin/bash", "", "exe:/usr/bin/bash"},
        {1103, 1102, 1000, "/usr/bin/nice", "", "exe:/usr/bin/nice"},
    };
    auto first = grouper.group(samples(table), {}, {});
    EXPECT_EQ(rowOf(first, 1103), "exe:/usr/bin/nice");
    // Same process (pid and start time), now running python.
    table[1].path = "/usr/bin/python3.11";
    auto second = grouper.group(samples(table), {}, {});
    EXPECT_EQ(rowOf(second, 1103), "exe:/usr/bin/python3.11");
    EXPECT_EQ(grouper.guideMatches().at(ProcessKey{1103, 5'000 + 1103}).entry.id, "python");

    // Another user's process seen without its path: the name alone shows the exec.
    std::vector<Process> unreadable = {{1150, 1, 0, std::nullopt, "bash", ""}};
    grouper.group(samples(unreadable), {}, {});
    EXPECT_EQ(grouper.guideMatches().at(ProcessKey{1150, 5'000 + 1150}).entry.id, "shells");
    unreadable[0].name = "python3";
    grouper.group(samples(unreadable), {}, {});
    EXPECT_EQ(grouper.guideMatches().at(ProcessKey{1150, 5'000 + 1150}).entry.id, "python");
}

TEST(ProcessOrigins, ReadUnitsLoginsAndUsers)
{
    ProcessOrigins origins(root);
    EXPECT_EQ(origins.origin(2, 0, 0), ProcessOrigin::kernel);
    EXPECT_EQ(origins.origin(40, 2, 0), ProcessOrigin::kernel);
    EXPECT_EQ(origins.origin(1, 0, 0), ProcessOrigin::init);
    EXPECT_EQ(origins.origin(330, 1, 0), ProcessOrigin::systemService);
    EXPECT_EQ(origins.origin(1102, 1101, 1000), ProcessOrigin::userSession);
    EXPECT_EQ(origins.origin(2100, 1, 0), ProcessOrigin::userSession);   // login uid 0
    EXPECT_EQ(origins.origin(2200, 1, 1000), ProcessOrigin::userSession); // a login user's uid
    EXPECT_EQ(origins.origin(2200, 1, 65534), ProcessOrigin::unknown);    // nobody
    EXPECT_EQ(origins.origin(2200, 1, 0), ProcessOrigin::unknown);
    // A hybrid machine's root unified line says less than the named systemd hierarchy.
    EXPECT_EQ(ProcessOrigins::originOfCgroup("1:name=systemd:/system.slice/cron.service\n0::/\n"),
              ProcessOrigin::systemService);
    EXPECT_EQ(ProcessOrigins::originOfCgroup("0::/machine.slice/vm.scope\n"), ProcessOrigin::unknown);
}
