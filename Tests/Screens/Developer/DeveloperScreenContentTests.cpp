// What the Developer screen says: idle tracking, subtitle, header, status words, confirmation, toasts and the
// Docker and Homebrew lists.

#include "QuorvelApp/Screens/Developer/DeveloperScreenContent.hpp"

#include <gtest/gtest.h>

namespace quorvel {

// GoogleTest finds this through the namespace of its argument, so it has to stand in quorvel
// itself: inside the unnamed namespace below, that lookup would miss it and failures would print
// raw bytes. A dash stands for a header without a button.
void PrintTo(const DeveloperHeader& header, std::ostream* out)
{
    *out << header.headline << " | " << header.detail << " | " << header.stopButton.value_or("-");
}

namespace {

DockerContainer container(std::string id)
{
    // The id is enough where containers are only counted. The list test fills in all fields
    // itself.
    DockerContainer made;
    made.id = std::move(id);
    return made;
}

DevServer server(std::int32_t pid, double cpu = 0, std::uint64_t memory = 0, std::string project = "web")
{
    // CPU is a percentage of one core and memory is in bytes. The project name ends up in the
    // title of the confirmation.
    DevServer made;
    made.pid = pid;
    made.cpuOfOneCore = cpu;
    made.memory = memory;
    made.project = std::move(project);
    return made;
}

TEST(IdleTracker, CountsFromTheLastWorkElseFromFirstSightAndIdlesFromFiveWholeMinutes)
{
    IdleTracker tracker;
    // busy and quiet share pid 1, so to the tracker they are one server at two moments, first at
    // work and then at rest. unseen is never passed to track().
    DevServer busy = server(1, 40), quiet = server(1, 0.5), never = server(2, 0.1), unseen = server(3);
    tracker.track({busy, never}, 1000);
    EXPECT_EQ(tracker.idleMinutes(busy, 1000), 0);
    // A server the tracker hasn't met has no starting point, so it gets 0 minutes instead of 5000
    // seconds' worth.
    EXPECT_EQ(tracker.idleMinutes(unseen, 5000), 0);

    // Both servers count from 1000, one from its last work and the other from first sight. Only
    // whole minutes count: 299 seconds are 4 and not yet idle, 300 are 5 and idle. The list of
    // idle servers then holds two and not three, because unseen stays at 0 minutes.
    struct Case {
        double at;
        long long minutes;
        bool idle;
    } cases[] = {{1059, 0, false}, {1060, 1, false}, {1299, 4, false}, {1300, 5, true}, {1000 + 80 * 60, 80, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(tracker.idleMinutes(quiet, c.at), c.minutes) << c.at;
        EXPECT_EQ(tracker.idleMinutes(never, c.at), c.minutes) << c.at;
        EXPECT_EQ(tracker.idle({quiet, never, unseen}, c.at).size(), c.idle ? 2u : 0u) << c.at;
    }
    // Work seen again moves the start of the quiet; a working server is never idle.
    tracker.track({busy}, 1200);
    // 100 seconds after 1200 make one whole minute. Counted from the old start at 1000 it would be
    // five, and the server would wrongly be idle.
    EXPECT_EQ(tracker.idleMinutes(quiet, 1300), 1);
    EXPECT_TRUE(tracker.idle({busy}, 9000).empty());
    // A clock set back gives no negative minutes.
    EXPECT_EQ(tracker.idleMinutes(quiet, 100), 0);

    // Serving a download at little CPU is work: the idle clock starts again.
    DevServer serving = server(1, 0.5);
    // At 0.5 the CPU alone would pass for rest, as it does for quiet above, so this flag is what
    // makes it work. Without the restart at 2000 the next line would count from 1200 and get 17
    // minutes.
    serving.movesData = true;
    tracker.track({serving}, 2000);
    EXPECT_EQ(tracker.idleMinutes(quiet, 2000 + 4 * 60), 4);
    EXPECT_TRUE(tracker.idle({serving}, 9000).empty());
}

TEST(DeveloperScreenTexts, SubtitleCountsContainersOnlyOnceTheEngineAnswered)
{
    const auto two = Docker::Status::running({container("a"), container("b")});
    // No answer yet and an engine that isn't running both leave the containers out. An engine that
    // answers with an empty list is different: its 0 is a known count and is shown.
    EXPECT_EQ(developerScreen::subtitle(1, std::nullopt), "1 dev server");
    EXPECT_EQ(developerScreen::subtitle(0, Docker::Status::notRunning()), "0 dev servers");
    EXPECT_EQ(developerScreen::subtitle(1, Docker::Status::running({})), "1 dev server \u00B7 0 containers");
    EXPECT_EQ(developerScreen::subtitle(3, Docker::Status::running({container("a")})),
              "3 dev servers \u00B7 1 container");
    EXPECT_EQ(developerScreen::subtitle(2, two), "2 dev servers \u00B7 2 containers");
}

TEST(DeveloperScreenTexts, HeaderSaysWhatIsIdleAndWhatStoppingFrees)
{
    // Memory is divided by 1024 three times although the text says GB: one and a half of these
    // print as 1.5, where a division by 1000 would give 1.6.
    const std::uint64_t gib = 1ull << 30;
    const std::string idleDetail =
        "None has done any work for at least 5 minutes. Your code, editors and terminals stay open.";
    const std::string runningDetail =
        "Quorvel notes when each one last did any work, so it can tell you which are idle.";
    const std::string noneDetail =
        "When you start one from a project folder, it shows up here with its port and the app you started it from.";
    // One idle server is enough for the idle headline, even when others are running, and the freed
    // memory is the sum over the idle ones only. Looking is said only when there are no servers,
    // no ports and no data yet: with either flag the other way, the answer is that none are
    // running. Only the idle headers carry a button, because only they have something to stop.
    struct Case {
        std::size_t servers;
        std::vector<DevServer> idle;
        bool portsEmpty, hasData;
        DeveloperHeader header;
    } cases[] = {
        {2, {server(1, 0, gib + gib / 2)}, false, true,
         {"1 dev server is idle. Stopping it frees 1.5 GB.", idleDetail, "Stop Idle Server"}},
        {3, {server(1, 0, gib), server(2, 0, gib)}, false, true,
         {"2 dev servers are idle. Stopping them frees 2.0 GB.", idleDetail, "Stop Idle Servers"}},
        {1, {}, false, true, {"1 dev server is running.", runningDetail, std::nullopt}},
        {4, {}, false, true, {"4 dev servers are running.", runningDetail, std::nullopt}},
        {0, {}, false, false, {"No dev servers are running.", noneDetail, std::nullopt}},
        {0, {}, true, true, {"No dev servers are running.", noneDetail, std::nullopt}},
        {0, {}, true, false, {"Looking for dev servers.", noneDetail, std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(developerScreen::header(c.servers, c.idle, c.portsEmpty, c.hasData), c.header) << c.header.headline;
}

TEST(DeveloperScreenTexts, StatusPortsConfirmationAndToasts)
{
    // CPU decides first: from 2.0 a server is working, whatever the minutes say. Below that, 0
    // minutes give a plain "Idle", and a time is added once there is one to name. 80 minutes are
    // split into 1 h 20 m.
    EXPECT_EQ(developerScreen::status(server(1, 2.0), 30), (DeveloperStatus{"Working", Tone::ok}));
    EXPECT_EQ(developerScreen::status(server(1, 1.9), 0), (DeveloperStatus{"Idle", Tone::mute}));
    EXPECT_EQ(developerScreen::status(server(1), 7), (DeveloperStatus{"Idle for at least 7 min", Tone::mute}));
    EXPECT_EQ(developerScreen::status(server(1), 80).text, "Idle for at least 1 h 20 m");

    // At most three ports are shown, and the other two are dropped without a mark.
    EXPECT_EQ(developerScreen::portText({3000, 5173, 8080, 9000, 9229}), "3000 \u00B7 5173 \u00B7 8080");
    EXPECT_EQ(developerScreen::portText({8000}), "8000");

    // A single server is named by its project, while several are only counted. The button changes
    // to the plural with them.
    Dialog one = developerScreen::confirmation({server(1)});
    EXPECT_EQ(one.title, "Stop the dev server in web?");
    EXPECT_EQ(one.text, "It stops the way pressing Control-C in its terminal would. Your code and the terminal stay "
                        "open, and you can start it again.");
    EXPECT_EQ(one.button, "Stop Server");
    // Stopping can be undone by starting the server again, so the button isn't marked as
    // destructive, but the dialog still offers a way out.
    EXPECT_FALSE(one.destructive);
    EXPECT_TRUE(one.hasCancel);
    Dialog three = developerScreen::confirmation({server(1), server(2), server(3)});
    EXPECT_EQ(three.title, "Stop 3 dev servers?");
    EXPECT_EQ(three.button, "Stop Servers");

    EXPECT_EQ(developerScreen::toast(true), "Stopped");
    // One text serves for every stop that wasn't complete, so it doesn't say which servers are
    // left.
    EXPECT_EQ(developerScreen::toast(false), "Some didn't stop. Stop them from their terminal.");
}

TEST(DeveloperScreenTexts, DockerListShowsSixContainersWithImagePortsAndState)
{
    using Message = DeveloperFactList::Message;
    // A missing status means that no answer has come yet. It has a kind of its own, so the list
    // can tell waiting from an engine that is known to be off.
    EXPECT_EQ(developerScreen::docker(std::nullopt).kind, Message::looking);
    EXPECT_EQ(developerScreen::docker(std::nullopt).message, "Looking for Docker\u2026");
    EXPECT_EQ(developerScreen::docker(Docker::Status::notRunning()).message, "Docker isn't running.");
    EXPECT_EQ(developerScreen::docker(Docker::Status::notRunning()).kind, Message::notRunning);
    EXPECT_EQ(developerScreen::docker(Docker::Status::running({})).message, "Docker is running with no containers.");
    // A refused request and an unreadable answer each get their own text, since neither means that
    // Docker is off.
    EXPECT_EQ(developerScreen::docker(Docker::Status::noAccess()).message,
              "Docker seems to be running, but your account may not ask it. Join the docker group and log in again, "
              "or use rootless Docker.");
    EXPECT_EQ(developerScreen::docker(Docker::Status::unreadable()).message,
              "Docker answered, but Quorvel couldn't read the answer.");

    std::vector<DockerContainer> eight;
    // Makes eight containers, a to h, two more than the list shows. They have no ports and the
    // state "exited" until the first three are changed below.
    for (char c = 'a'; c < 'i'; ++c)
        eight.push_back({std::string(1, c), std::string(1, c), "img", "exited", {}});
    eight[0] = {"db", "db", "postgres:16", "running", {5432, 6543}};
    eight[1].state = "paused";
    eight[2].state = "";
    auto list = developerScreen::docker(Docker::Status::running(eight));
    ASSERT_EQ(list.rows.size(), 6u);
    // Here all ports are listed, joined by commas, unlike the dots of portText. Only "running"
    // gets the ok tone. Without ports the detail is the image alone, as in the second row.
    EXPECT_EQ(list.rows[0], (DeveloperFactRow{"db", "postgres:16 \u00B7 port 5432, 6543", {"Running", Tone::ok}}));
    EXPECT_EQ(list.rows[1].status, (DeveloperStatus{"Paused", Tone::mute}));
    EXPECT_EQ(list.rows[1].detail, "img");
    // An empty state has no first letter to turn into a capital, and it must come out as empty
    // text.
    EXPECT_EQ(list.rows[2].status, (DeveloperStatus{"", Tone::mute}));
    EXPECT_EQ(list.rows[3].status.text, "Exited");
    // The limit of six is for the rows only. The subtitle still counts all eight, so the two can
    // differ.
    EXPECT_EQ(developerScreen::subtitle(1, Docker::Status::running(eight)), "1 dev server \u00B7 8 containers");
}

TEST(DeveloperScreenTexts, HomebrewListTellsLookingFromMissingAndListsEveryService)
{
    // The flag separates two meanings of a missing result: false means the search is still going
    // on, true that it ended without finding Homebrew. Neither has a caption, because there is
    // nothing to count.
    EXPECT_EQ(developerScreen::homebrew(std::nullopt, false).message, "Looking for Homebrew\u2026");
    EXPECT_EQ(developerScreen::homebrew(std::nullopt, false).caption, std::nullopt);
    EXPECT_EQ(developerScreen::homebrew(std::nullopt, true).message, "Homebrew isn't installed.");

    // An installation without services still has its counts, so caption and message appear
    // together here.
    auto none = developerScreen::homebrew(HomebrewInfo{12, 3, {}}, true);
    EXPECT_EQ(none.caption, "12 formulae and 3 casks installed");
    EXPECT_EQ(none.message, "No Homebrew services start with your Mac.");
    EXPECT_EQ(developerScreen::homebrew(HomebrewInfo{1, 1, {}}, true).caption, "1 formulae and 1 casks installed");
    // Homebrew on Linux keeps no casks: the caption doesn't name them.
    EXPECT_EQ(developerScreen::homebrew(HomebrewInfo{4, 0, {}}, true).caption, "4 formulae installed");

    // The two flags are running and starts at login, in that order. Each service has them the
    // opposite way round, so swapping them anywhere would break both rows. A service that isn't
    // running is listed all the same.
    auto some = developerScreen::homebrew(HomebrewInfo{2, 0, {{"postgresql", false, true}, {"redis", true, false}}}, true);
    ASSERT_EQ(some.rows.size(), 2u);
    EXPECT_EQ(some.rows[0], (DeveloperFactRow{"postgresql", "Service \u00B7 starts at login", {"Not running", Tone::mute}}));
    EXPECT_EQ(some.rows[1], (DeveloperFactRow{"redis", "Service \u00B7 doesn't start at login", {"Running", Tone::ok}}));
}

} // namespace
} // namespace quorvel
