/*
 * Checks the figures and sentences of the graphics screen on plain values, without a widget or a
 * model. `users` turns app groups and a chip reading into a scaled, sorted list, and that list is
 * then passed to `unassigned` for the remainder. The header tests feed groups, a reading and a
 * Neural Engine state into one function and compare its four results. The Neural Engine test
 * changes a single state step by step, so its checks depend on their order.
 */
#include "QuorvelApp/Screens/Graphics/GraphicsScreenContent.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Makes a group with one process, whose pid matters only where groups are looked up by pid. An
// empty `gpu` means the app has no reading, which is different from a reading of 0.
AppGroup group(std::string name, std::optional<double> gpu, std::int32_t pid = 0)
{
    AppGroup made;
    // Built before `name` is moved into the group on the next line. In the other order the id
    // could lose the name.
    made.id = "app:" + name;
    made.name = std::move(name);
    made.gpuPercent = gpu;
    ProcessSample process;
    process.pid = pid;
    made.processes.push_back(process);
    return made;
}

// Reduces the users to their percentages so that a whole list can be compared at once. Equal
// values cannot be told apart this way, so ties are checked separately by name.
std::vector<double> shown(const std::vector<graphicsScreen::User>& users)
{
    std::vector<double> percents;
    for (const auto& user : users)
        percents.push_back(user.percent);
    return percents;
}

// The apps' sum is held to the chip's reading. 30 and 20 add up to 50 on a chip at 40, so each is
// multiplied by 0.8 and becomes 24 and 16, leaving 0. 10 and 5 stay below 40, so they are
// unchanged and 25 is left over. An app at 0.4 is dropped, and its part falls into the remainder:
// 6 − 5 = 1. An app without a reading is not listed.
TEST(GraphicsScreenContent, AppsNeverShowMoreThanTheWholeChip)
{
    struct Case {
        const char* name;
        std::vector<AppGroup> apps;
        std::optional<GPUSample> gpu;
        std::vector<double> percents;
        double unassigned;
    };
    const std::vector<Case> cases = {
        {"scaled down to the chip", {group("a", 30), group("b", 20)}, GPUSample{40, std::nullopt}, {24, 16}, 0},
        {"the rest is unassigned", {group("a", 10), group("b", 5)}, GPUSample{40, std::nullopt}, {10, 5}, 25},
        {"under 0.5 is left out and counts as unassigned", {group("a", 0.4), group("b", 5)}, GPUSample{6, std::nullopt}, {5}, 1},
        {"busiest first, equals in snapshot order",
         {group("a", 2), group("b", 7), group("c", 2), group("d", std::nullopt)}, GPUSample{50, std::nullopt}, {7, 2, 2}, 39},
        {"without a reading nothing is scaled", {group("a", 30), group("b", 20)}, std::nullopt, {30, 20}, 0},
    };
    for (const Case& c : cases) {
        const auto users = graphicsScreen::users(c.apps, c.gpu);
        EXPECT_EQ(shown(users), c.percents) << c.name;
        EXPECT_DOUBLE_EQ(graphicsScreen::unassigned(users, c.gpu), c.unassigned) << c.name;
    }
    // Kept in a named vector that outlives `users`, because the group behind each user is read
    // afterwards. a and c both stand at 2, and a must stay ahead of c as in the input.
    const std::vector<AppGroup> tie = {group("a", 2), group("b", 7), group("c", 2)};
    const auto users = graphicsScreen::users(tie, GPUSample{50, std::nullopt});
    EXPECT_EQ(users[1].group->name, "a");
    EXPECT_EQ(users[2].group->name, "c");
    // The first value is divided by the second: 25 / 10 = 2.5. With a second value of 0 the result
    // is finite and equals 0.5 / 0.001 = 500.
    EXPECT_DOUBLE_EQ(graphicsScreen::meterValue(25, 10), 2.5);
    EXPECT_DOUBLE_EQ(graphicsScreen::meterValue(0.5, 0), 500);
    // A value below 1 keeps one decimal, so a small share doesn't turn into 0% or 1%. 1.4 is shown
    // as a whole number.
    EXPECT_EQ(graphicsScreen::percentText(0.64), "0.6%");
    EXPECT_EQ(graphicsScreen::percentText(1.4), "1%");
}

// The cases sit on both sides of the limits. Status changes at 40 and is "Working hard" at 85, and
// the title changes between 14 and 15. The level is chosen from the unrounded reading: 39.9 counts
// as light work although its sentence prints 40%. A main user is judged by its part of the
// reading, so 5 of 10 qualifies while 19.9 of 50, which is 39.8%, does not.
TEST(GraphicsScreenContent, StatusTitleAndDetail)
{
    // A default state adds no Neural Engine sentence, so the expected details hold the chip
    // sentence alone.
    const graphicsScreen::NeuralState none;
    struct Case {
        const char* name;
        std::vector<AppGroup> apps;
        std::optional<GPUSample> gpu;
        std::string status;
        Tone tone;
        std::string title;
        std::string detail;
    };
    const std::vector<Case> cases = {
        {"no reading", {}, std::nullopt, "Not available", Tone::mute, "This Mac doesn't report its graphics use.",
         "Everything else in Quorvel still works."},
        {"85 is working hard", {}, GPUSample{85, std::nullopt}, "Working hard", Tone::warn,
         "The graphics chip is working hard, spread across several apps.",
         "The graphics chip is 85% busy, which is heavy."},
        {"40 is busy", {}, GPUSample{40, std::nullopt}, "Busy", Tone::ok, "The graphics chip is busy, spread across several apps.",
         "The graphics chip is 40% busy, which is moderate."},
        {"39.9 is light", {}, GPUSample{39.9, std::nullopt}, "Light work", Tone::ok, "The graphics chip is doing light work.",
         "The graphics chip is 40% busy, which is light work."},
        {"15 with no main user", {}, GPUSample{15, std::nullopt}, "Light work", Tone::ok, "The graphics chip is doing light work.",
         "The graphics chip is 15% busy, which is light work."},
        {"14 is almost idle", {}, GPUSample{14, std::nullopt}, "Light work", Tone::ok, "The graphics chip is almost idle.",
         "The graphics chip is 14% busy, which is light work."},
        {"a main user at 5 of 10", {group("Mozilla Firefox", 5)}, GPUSample{10, std::nullopt}, "Light work", Tone::ok,
         "Firefox is the main graphics user.", "The graphics chip is 10% busy, which is light work."},
        {"19.9 of 50 is no main user", {group("Blender", 19.9)}, GPUSample{50, std::nullopt}, "Busy", Tone::ok,
         "The graphics chip is busy, spread across several apps.", "The graphics chip is 50% busy, which is moderate."},
    };
    for (const Case& c : cases) {
        const PartHeaderContent header = graphicsScreen::header(c.apps, c.gpu, none);
        EXPECT_EQ(header.status, c.status) << c.name;
        EXPECT_EQ(header.tone, c.tone) << c.name;
        EXPECT_EQ(header.title, c.title) << c.name;
        EXPECT_EQ(header.detail, c.detail) << c.name;
    }
}

TEST(GraphicsScreenContent, NeuralEngineSentencesCaptionsAndEntries)
{
    const std::vector<AppGroup> apps = {group("Camera", 1, 10), group("Notes", 1, 20), group("Photos", 1, 30)};
    graphicsScreen::NeuralState neural;
    neural.hasNeuralEngine = true;
    neural.checked = true;
    // The pids are out of order and 99 belongs to no group. The result follows the order of
    // `apps`, so Camera comes first although pid 30 was given first, and the unknown pid is
    // ignored.
    neural.users = graphicsScreen::groupsHolding(apps, {30, 10, 20, 99});
    ASSERT_EQ(neural.users.size(), 3u);
    EXPECT_EQ(neural.users[0]->name, "Camera");
    // Three apps have it open, but the sentence names just the first two. The caption below gives
    // the full count.
    EXPECT_EQ(graphicsScreen::header({}, GPUSample{10, std::nullopt}, neural).detail,
              "The graphics chip is 10% busy, which is light work. Camera and Notes have the Neural Engine open.");
    EXPECT_EQ(graphicsScreen::neuralCaption(neural), "Open in 3 apps");
    neural.users.resize(1);
    EXPECT_EQ(graphicsScreen::neuralCaption(neural), "Open in 1 app");
    neural.users.clear();
    EXPECT_EQ(graphicsScreen::header({}, GPUSample{10, std::nullopt}, neural).detail,
              "The graphics chip is 10% busy, which is light work. Nothing is using the Neural Engine right now.");
    EXPECT_EQ(graphicsScreen::neuralCaption(neural), "No app has it open right now.");

    using Use = PowerLogImporter::NeuralEngineUse;
    std::vector<Use> day;
    // The id and name take the list's size before the entry is added, so they run from 0 to 7.
    for (double share : {0.4, 0.2, 0.004, 0.15, 0.1, 0.003, 0.08, 0.06})
        day.push_back({"id" + std::to_string(day.size()), "App " + std::to_string(day.size()), std::nullopt, false, 1,
                       share});
    // 0.004 and 0.003 are dropped as too small. Of the six that remain, the first five are kept,
    // so the list ends at 0.08 and 0.06 is cut.
    const std::vector<Use> kept = graphicsScreen::keptDay(day);
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept.back().share, 0.08);
    neural.day = kept;
    EXPECT_EQ(graphicsScreen::neuralCaption(neural), "Used by 5 apps in the last 24 hours");
    // A day list that is present but empty differs from none. Until `day` was set, the caption
    // spoke of the apps that have it open now. An empty list says that nothing used it in 24
    // hours.
    neural.day = std::vector<Use>{};
    EXPECT_EQ(graphicsScreen::neuralCaption(neural), "Nothing has used it in the last 24 hours");

    // Only Notes has it open now. The first entry has a different id from that group and still
    // matches, by name. The second gets its text from its true flag, and the third has neither, so
    // there is no detail.
    neural.users = graphicsScreen::groupsHolding(apps, {20});
    EXPECT_EQ(graphicsScreen::detailFor(Use{"other-id", "Notes", std::nullopt, false, 1, 0.5}, neural), "Using it now");
    EXPECT_EQ(graphicsScreen::detailFor(Use{"kworker", "Kernel", std::nullopt, true, 1, 0.5}, neural), "Part of macOS");
    EXPECT_EQ(graphicsScreen::detailFor(Use{"x", "Photos", std::nullopt, false, 1, 0.5}, neural), std::nullopt);

}

// Known parts are joined by a middle dot and missing ones are left out without a stray separator.
// The fallback sentence appears when there is no part at all.
TEST(GraphicsScreenContent, TheSubtitleNamesTheChipOrSaysNoneReports)
{
    struct Case {
        std::optional<std::string> chip;
        std::optional<int> cores;
        bool neural;
        const char* expected;
    };
    const Case cases[] = {
        {"Intel UHD Graphics 620", std::nullopt, false, "Intel UHD Graphics 620"},
        {"AMD Radeon 780M", 12, true, "AMD Radeon 780M \u00B7 12-core GPU \u00B7 Neural Engine"},
        {std::nullopt, 10, true, "10-core GPU \u00B7 Neural Engine"},
        {std::nullopt, std::nullopt, false, "No graphics chip reports its use"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graphicsScreen::subtitle(c.chip, c.cores, c.neural), c.expected);
}

} // namespace
} // namespace quorvel
