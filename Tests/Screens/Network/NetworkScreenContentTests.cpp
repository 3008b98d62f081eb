/*
 * Checks the functions that turn a snapshot into the wording, lists and chart scale of the network
 * screen, without building a widget. Small helpers make groups, snapshots and ports holding just
 * the values a case depends on. The header combines several of the rules tested here: the busy
 * threshold decides the status and whether the connection is quiet, the talker list supplies the
 * name in the title, and the ports supply the last sentence. An absent reading and a reading of
 * zero are kept apart, because they lead to different texts.
 */
#include "QuorvelApp/Screens/Network/NetworkScreenContent.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace networkScreen;

// The id doubles as the display name, so titles can be checked against it. An empty rate means
// that no reading exists, which is not the same as 0.
AppGroup talker(std::string id, std::optional<double> in, std::optional<double> out,
                AppGroup::Kind kind = AppGroup::Kind::app)
{
    AppGroup group;
    // Copied here before the next line moves from it; in the other order the group could end up
    // without an id.
    group.id = id;
    group.name = std::move(id);
    group.kind = kind;
    group.netInBps = in;
    group.netOutBps = out;
    return group;
}

Snapshot withNetwork(double in, double out)
{
    Snapshot snapshot;
    snapshot.system.network = NetworkSample{in, out};
    return snapshot;
}

// The open flag says whether other devices can reach the port; false stands for one that only this
// computer can reach.
ListeningPort port(int number, std::int32_t pid, bool open, std::string name = "server")
{
    return ListeningPort{number, pid, std::move(name), open, std::nullopt};
}

TEST(NetworkScreenContent, StatusFollowsTheBusyThresholdAndTheFirstData)
{
    struct Case {
        double in, out;
        bool hasData;
        std::string word;
        Tone tone;
    };
    // The threshold is inclusive at 500000 bytes per second, and reaching it in one direction is
    // enough. The last row is far above it, yet without data the status stays "Checking" in the
    // muted tone.
    for (const Case& c : std::vector<Case>{{500000, 0, true, "Busy", Tone::ok},
                                           {499999, 0, true, "Nothing unusual", Tone::ok},
                                           {0, 500000, true, "Busy", Tone::ok},
                                           {9e6, 9e6, false, "Checking", Tone::mute}}) {
        const PartHeaderContent content = header(withNetwork(c.in, c.out), c.hasData);
        EXPECT_EQ(content.status, c.word) << c.in;
        EXPECT_EQ(content.tone, c.tone) << c.in;
    }
    // No network sample counts as not busy, so callers need no check of their own.
    EXPECT_FALSE(busy(std::nullopt));
}

TEST(NetworkScreenContent, TalkersReachFiveHundredBytesAndSortStably)
{
    // In and out are added and a missing side counts as 0: a has 300 + 200 = 500 and is listed, b
    // has 499 and is not, c has 800. The kind plays no part, since c is a subsystem and still
    // leads.
    const std::vector<AppGroup> apps = {talker("a", 300, 200), talker("b", 499, std::nullopt),
                                        talker("c", std::nullopt, 800, AppGroup::Kind::subsystem),
                                        talker("d", 500, 0), talker("e", std::nullopt, std::nullopt)};
    std::vector<std::string> ids;
    for (const AppGroup* group : talkers(apps))
        ids.push_back(group->id);
    // c moves the most; a and d tie at exactly 500 and keep the snapshot's order; b (499) is not listed.
    EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "d"}));
}

TEST(NetworkScreenContent, TitleNamesTheTopTalkerOrTheWholeComputer)
{
    struct Case {
        std::optional<NetworkSample> network;
        std::vector<AppGroup> apps;
        std::string title;
    };
    // A busy connection is named after its top talker, and the direction is the talker's own: Sync
    // sends 3e6 and receives 2e6, so it is uploading although the system sample is all download.
    // Equal rates count as downloading. When no group reaches 500 bytes per second, as with 0 and
    // 100 + 100, the title falls back to the whole computer. Below the busy threshold it says
    // quiet, whatever the groups report.
    const std::vector<Case> cases = {
        {std::nullopt, {}, "Measuring your connection."},
        {NetworkSample{5e6, 0}, {talker("Sync", 2e6, 3e6)}, "Sync is uploading the most."},
        {NetworkSample{5e6, 0}, {talker("Sync", 2e6, 2e6)}, "Sync is downloading the most."},
        {NetworkSample{5e6, 0}, {talker("Sync", std::nullopt, 600)}, "Sync is uploading the most."},
        {NetworkSample{600000, 0}, {talker("Sync", std::nullopt, 0), talker("x", 100, 100)},
         "Your Mac is downloading."},
        {NetworkSample{100, 600000}, {}, "Your Mac is uploading."},
        {NetworkSample{600000, 600000}, {}, "Your Mac is downloading."},
        {NetworkSample{1000, 2000}, {talker("Sync", 2e6, 3e6)}, "Your connection is quiet."},
    };
    for (const Case& c : cases) {
        Snapshot snapshot;
        snapshot.system.network = c.network;
        snapshot.apps = c.apps;
        EXPECT_EQ(header(snapshot, true).title, c.title);
    }
}

TEST(NetworkScreenContent, DetailAddsThePortSentenceOnlyWithPortsOrTalkers)
{
    // No ports and no groups yet, so the detail stops after the rates. Units are decimal: 250000
    // bytes per second reads 250 KB/s.
    Snapshot snapshot = withNetwork(250000, 32000);
    EXPECT_EQ(header(snapshot, true).detail, "250 KB/s coming in and 32 KB/s going out.");
    snapshot.ports = {port(5173, 1, false)};
    EXPECT_EQ(header(snapshot, true).detail,
              "250 KB/s coming in and 32 KB/s going out. None of your apps is listening for other devices.");
    snapshot.ports = {port(22, 1, true)};
    EXPECT_EQ(header(snapshot, true).detail, "250 KB/s coming in and 32 KB/s going out. One of your apps is "
                                             "listening for other devices on your network.");
    // Counts open ports, not their owners: 80 and 443 share process 2, yet the text says 3. Port
    // 5173 is not open and is left out.
    snapshot.ports = {port(22, 1, true), port(80, 2, true), port(443, 2, true), port(5173, 3, false)};
    EXPECT_EQ(header(snapshot, true).detail,
              "250 KB/s coming in and 32 KB/s going out. 3 ports are open to other devices on your network.");
    // Without a network sample the waiting sentence replaces the whole detail, even though three
    // open ports are still in the snapshot.
    snapshot.system.network.reset();
    EXPECT_EQ(header(snapshot, true).detail, "This takes a few seconds.");
}

TEST(NetworkScreenContent, ScaleTopClimbsTheLadder)
{
    // Puts one peak into the first series and leaves the second empty; no peak means that both are
    // empty.
    auto top = [](std::optional<double> peak) {
        std::vector<SeriesPoint> points;
        if (peak)
            points.push_back({0, *peak});
        return scaleTop(points, {});
    };
    struct Case {
        std::optional<double> peak;
        double top;
    };
    // The top stays above the peak in each row, so the line doesn't touch the edge: a peak of
    // 100000 goes on to 250000, and 1000000000 gets 1200000000. Low peaks and an empty chart share
    // the floor of 25000.
    for (const Case& c : std::vector<Case>{{std::nullopt, 25000},
                                           {20000, 25000},
                                           {10000, 25000},
                                           {100000, 250000},
                                           {900000, 1000000},
                                           {5000000, 6000000},
                                           {300000000, 1000000000},
                                           {1000000000, 1200000000}})
        EXPECT_DOUBLE_EQ(top(c.peak), c.top) << c.peak.value_or(-1);
    // The upload series counts as much as the download series.
    EXPECT_DOUBLE_EQ(scaleTop({{0, 1000}}, {{0, 900000}}), 1000000);
}

TEST(NetworkScreenContent, ReadingsAndTotalsShowDashesWithoutValues)
{
    // The unit is kept beside the dash, so the caller gets both parts with or without a value.
    EXPECT_EQ(readingParts(std::nullopt), (std::pair<std::string, std::string>{"\u2013", "KB/s"}));
    EXPECT_EQ(readingParts(2400000), (std::pair<std::string, std::string>{"2.4", "MB/s"}));
    EXPECT_EQ(totalText(0), "\u2013");
    // The unit is chosen before rounding: 999999999 is still under a gigabyte, so it rounds to
    // 1000 MB and not to 1.0 GB.
    EXPECT_EQ(totalText(999999999), "1000 MB");
    EXPECT_EQ(totalText(1.5e9 + 0.7), "1.5 GB");
}

TEST(NetworkScreenContent, PortListsCutAfterThreeAndGroupByFirstPort)
{
    // The ellipsis appears only when a port was left out, so exactly three ports end without one.
    EXPECT_EQ(portList({22, 80, 443, 8080}), "22, 80, 443\u2026");
    EXPECT_EQ(portList({22, 80, 443}), "22, 80, 443");

    std::vector<ListeningPort> ports;
    for (int pid = 1; pid <= 6; ++pid)
        ports.push_back(port(1000 + pid, pid, true, "p" + std::to_string(pid)));
    // A second port for process 1, added last: seven ports become six groups, and 2000 joins 1001
    // in the first group instead of opening a seventh.
    ports.push_back(port(2000, 1, true, "p1"));
    const std::vector<PortGroup> groups = grouped(ports);
    ASSERT_EQ(groups.size(), 6u);
    EXPECT_EQ(groups[0].ports, (std::vector<int>{1001, 2000}));
    EXPECT_EQ(groups[4].name, "p5");
    // Grouping returns six groups although five is the listing limit, so whoever shows them has to
    // do the cutting.
    EXPECT_EQ(listedPortGroups, 5u);
}

TEST(NetworkScreenContent, PortRowsNameTheOwnerAndTheFolder)
{
    Snapshot snapshot;
    // Both groups get their process before they are copied into the snapshot; later changes to
    // these locals would not reach it.
    AppGroup app = talker("Editor", std::nullopt, std::nullopt);
    app.bundlePath = "/usr/share/applications/editor.desktop";
    app.processes.push_back(ProcessSample{});
    app.processes.back().pid = 10;
    AppGroup system = talker("Printing", std::nullopt, std::nullopt, AppGroup::Kind::subsystem);
    system.processes.push_back(ProcessSample{});
    system.processes.back().pid = 20;
    snapshot.apps = {app, system};
    const std::string home = "/home/ada";

    struct Case {
        PortGroup group;
        std::string subtitle;
        std::optional<std::string> icon;
    };
    // Process 30 belongs to neither group, so only its folder can explain it. The home folder
    // itself gives no name, and /home/adam/site shares the leading characters of /home/ada without
    // lying inside it. Process 10 is matched to the Editor app and takes its icon path, while
    // process 20 belongs to a subsystem and gets the bare group name.
    const std::vector<Case> cases = {
        {{30, "node", std::string("/home/ada/site"), {3000}}, "Running in your \u201Csite\u201D folder", std::nullopt},
        {{30, "node", std::string("/home/ada"), {3000}}, "", std::nullopt},
        {{30, "node", std::string("/home/adam/site"), {3000}}, "", std::nullopt},
        {{10, "editor-helper", std::nullopt, {9000}}, "Part of Editor", app.bundlePath},
        {{20, "cupsd", std::nullopt, {631}}, "Printing", std::nullopt},
    };
    for (const Case& c : cases) {
        const PortRow row = portRow(c.group, snapshot, home);
        EXPECT_EQ(row.subtitle, c.subtitle) << c.group.name << c.group.folder.value_or("");
        EXPECT_EQ(row.iconPath, c.icon) << c.group.name;
        EXPECT_EQ(row.title, c.group.name);
    }
}

TEST(NetworkScreenContent, EmptyListsSayWhetherReadingsArrived)
{
    Snapshot snapshot;
    EXPECT_EQ(noTalkersText(snapshot.apps), "Reading each app's traffic\u2026");
    EXPECT_EQ(noOpenPortsText(snapshot), "Looking for open ports\u2026");
    // One group with readings of 0 is enough to switch both texts from waiting to a plain "none",
    // though the port list is as empty as before.
    snapshot.apps = {talker("a", 0, 0)};
    EXPECT_EQ(noTalkersText(snapshot.apps), "No app is moving data right now.");
    EXPECT_EQ(noOpenPortsText(snapshot), "None of your apps is listening for other devices.");

    EXPECT_EQ(loopbackNote({port(1, 1, true)}), "");
    // Comparing rfind from position 0 with 0 tests the start of the text only, so the rest of the
    // note can change freely.
    EXPECT_EQ(loopbackNote({port(1, 1, false)}).rfind("1 more port is open only to this Mac itself", 0), 0u);
    EXPECT_EQ(loopbackNote({port(1, 1, false), port(2, 1, false)}).rfind("2 more ports are open", 0), 0u);
}

} // namespace
} // namespace quorvel
