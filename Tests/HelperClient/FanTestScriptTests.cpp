/*
 * Runs the whole fan test script in one call and compares the log it writes, line by line, with
 * the expected text. The fake helper tracks whether the fans are held, and its status answers
 * reflect that, so the log shows the effect of each hold and release. Waits run their work
 * immediately and add up their lengths, which lets a test check the timing without spending it.
 * The clock text is fixed so that logs can be compared exactly.
 */
#include "QuorvelApp/Helper/FanTestScript.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

FanStatusWire twoFans(bool held)
{
    return FanStatusWire{{{0, 2150, 1200, 6000, held ? 1 : 0, held ? std::optional<double>(3600) : std::nullopt},
                          {1, 1900.7, 1000, 5000, std::nullopt, std::nullopt}},
                         true, held ? 1 : 0, held, std::nullopt};
}

// A helper that answers at once; waits run at once too, and their lengths are recorded.
struct Script {
    // With stops set, the script ends without releasing the fans; with running unset, the helper
    // state stays at its default, which the log calls notInstalled.
    explicit Script(bool stops = false, bool running = true)
    {
        FanTestScript::Environment environment;
        environment.fans.hold = [this](double, double, std::function<void(FanCalls::Message)> done) {
            FanCalls::Message answer;
            // Compared before the count goes up, so 0 refuses the first hold and 1 the second. The
            // default of -1 matches none.
            if (refuseAt == int(holds))
                answer = "This Mac refused the fan speed (code 132), so the fans are back with macOS.";
            ++holds;
            // A refused hold also clears an earlier one, as the refusal text says the fans are
            // back with macOS.
            held = !answer;
            done(answer);
        };
        environment.fans.release = [this](std::function<void(FanCalls::Message)> done) {
            ++releases;
            held = false;
            done(std::nullopt);
        };
        environment.fans.status = [this](std::function<void(std::optional<FanStatusWire>)> done) {
            done(answers ? std::optional<FanStatusWire>(twoFans(held)) : std::nullopt);
        };
        environment.helperState = [running] {
            return running ? HelperClient::State::running("1.1") : HelperClient::State{};
        };
        environment.after = [this](double seconds, std::function<void()> work) {
            waited += seconds;
            // Runs inside the call that asked for the wait, so the script's steps nest and start
            // returns only after the last one. That is why run can read the finished log straight
            // away.
            work();
        };
        environment.timeOfDay = [] { return std::string("10:15:00"); };
        script = std::make_unique<FanTestScript>(std::move(environment), folder.path("fan-test.log"), stops);
    }
    std::string run()
    {
        script->start();
        return folder.read("fan-test.log");
    }
    quorvel::testing::TemporaryFolder folder;
    std::unique_ptr<FanTestScript> script;
    bool answers = true;
    int refuseAt = -1;
    std::size_t holds = 0;
    int releases = 0;
    bool held = false;
    double waited = 0;
};

const std::string before = "10:15:00  before: #0 2150 rpm, mode 0, target ?, range 1200\u20136000; #1 1900 rpm, "
                           "mode ?, target ?, range 1000\u20135000; unlock key present (0); held false; controllable";
std::string heldAt(int second)
{
    return "10:15:00  held at half speed, second " + std::to_string(second) +
           ": #0 2150 rpm, mode 1, target 3600, range 1200\u20136000; #1 1900 rpm, mode ?, target ?, range "
           "1000\u20135000; unlock key present (1); held true; controllable";
}

} // namespace

TEST(FanTestScript, ReleasesAtTheEndAndTheLogHasNoFinalLineFeed)
{
    Script s;
    EXPECT_EQ(s.run(), "10:15:00  helper: running(version: \"1.1\")\n" + before + "\n" + heldAt(0) + "\n" +
                           heldAt(3) + "\n" + heldAt(6) + "\n10:15:00  release: ok\n10:15:00  after: " +
                           FanTestScript::describe(twoFans(false)) + "\n10:15:00  done");
    EXPECT_EQ(s.releases, 1);
    // Eleven seconds in all: two waits of 3 separate the readings at seconds 0, 3 and 6, and a
    // further 3 and 2 make up the rest.
    EXPECT_EQ(s.waited, 3 + 3 + 3 + 2);
}

TEST(FanTestScript, StopsLeavesTheLeaseToRunOut)
{
    Script s(/*stops=*/true);
    std::string log = s.run();
    EXPECT_EQ(s.releases, 0);
    for (const char* label : {"4 s after", "8 s after", "12 s after", "16 s after"})
        EXPECT_NE(log.find(label), std::string::npos) << label;
    EXPECT_TRUE(log.ends_with("16 s after the last renewal: " + FanTestScript::describe(twoFans(true)) +
                              "\n10:15:00  done"));
}

TEST(FanTestScript, NeverRunningHelperStopsWithoutChangingAnything)
{
    Script s(false, /*running=*/false);
    // The status call completes with nothing, so the script has no fans to judge and must end
    // before its first hold.
    s.answers = false;
    EXPECT_EQ(s.run(), "10:15:00  helper: notInstalled\n10:15:00  before: no answer from the helper\n10:15:00  "
                       "stopped: the fans can't be controlled here, so nothing was changed");
    EXPECT_EQ(s.holds, 0u);
    // The script does not give up at once: it waits 19 times half a second, 9.5 s in all, for the
    // helper to come up.
    EXPECT_EQ(s.waited, 19 * 0.5);
}

TEST(FanTestScript, ARefusalEndsTheScriptAndGivesBackAnEarlierHold)
{
    Script first;
    // Refused at the first hold, the script has taken nothing and so releases nothing. In the
    // second run the hold before the refusal had succeeded, so one release must follow.
    first.refuseAt = 0;
    EXPECT_TRUE(first.run().ends_with("hold refused: This Mac refused the fan speed (code 132), so the fans are "
                                      "back with macOS."));
    EXPECT_EQ(first.releases, 0);

    Script later;
    later.refuseAt = 1;
    later.run();
    EXPECT_EQ(later.releases, 1);
}

TEST(FanTestScript, StatesAndDescriptionsAsText)
{
    EXPECT_EQ(FanTestScript::stateText(HelperClient::State::broken("The helper is allowed but isn't answering.")),
              "broken(\"The helper is allowed but isn't answering.\")");
    EXPECT_EQ(FanTestScript::stateText({HelperClient::State::Kind::outdated, {}}), "outdated");
    // With no fans the list is empty, so the text begins with the separator, and the problem
    // sentence takes the place of the word controllable.
    FanStatusWire none;
    none.problem = "This Mac has no fans.";
    EXPECT_EQ(FanTestScript::describe(none), "; unlock key absent; held false; This Mac has no fans.");
}
