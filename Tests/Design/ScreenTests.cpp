/*
 * Pins the list of screens, their identifiers, titles and symbols, and their places in the
 * sidebar, against values written out by hand. The table gives the expected order of the enum and
 * is walked beside allCases, with each identifier converted both ways. The later tests check exact
 * matching, the three sidebar groups and the numbered screens. Only plain values are involved, so
 * no QApplication is needed.
 */
#include "QuorvelApp/Design/Screen.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quorvel {
namespace {

struct ScreenRow {
    Screen screen;
    std::string_view id;
    std::string_view title;
    std::string_view symbol;
};

// The order of the rows is part of the check: a new screen needs its row at the same position as
// in the enum.
const std::vector<ScreenRow> expected{
    {Screen::overview, "overview", "Overview", "waveform.path.ecg"},
    {Screen::apps, "apps", "Apps", "square.grid.2x2"},
    {Screen::history, "history", "History", "clock.arrow.circlepath"},
    {Screen::alerts, "alerts", "Alerts", "bell"},
    {Screen::cpu, "cpu", "CPU", "cpu"},
    {Screen::memory, "memory", "Memory", "memorychip"},
    {Screen::battery, "battery", "Battery", "battery.75percent"},
    {Screen::heat, "heat", "Heat & Fans", "thermometer.medium"},
    {Screen::storage, "storage", "Storage", "internaldrive"},
    {Screen::network, "network", "Network", "arrow.up.arrow.down"},
    {Screen::graphics, "graphics", "Graphics", "rectangle.3.group"},
    {Screen::startup, "startup", "Startup Items", "power"},
    {Screen::sound, "sound", "Sound", "speaker.wave.2"},
    {Screen::bluetooth, "bluetooth", "Bluetooth", "dot.radiowaves.left.and.right"},
    {Screen::developer, "developer", "Developer", "chevron.left.forwardslash.chevron.right"},
    {Screen::agents, "agents", "AI Agents", "sparkles"},
    {Screen::ask, "ask", "Ask Quorvel", "bubble.left"},
};

TEST(Screen, EveryScreenInSidebarOrderWithIdentifierTitleAndSymbol)
{
    const auto all = allCases<Screen>();
    // Has to stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(std::string(expected[i].id));
        EXPECT_EQ(all[i], expected[i].screen);
        EXPECT_EQ(rawValue(expected[i].screen), expected[i].id);
        EXPECT_EQ(fromRaw<Screen>(expected[i].id), expected[i].screen);
        EXPECT_EQ(screens::title(expected[i].screen), expected[i].title);
        EXPECT_EQ(screens::symbol(expected[i].screen), expected[i].symbol);
    }
}

TEST(Screen, IdentifiersMatchExactly)
{
    // Neither case nor surrounding spaces are forgiven, and a word from a title, such as "fans",
    // is no identifier.
    for (std::string_view text : {"Heat", "heat ", " heat", "fans", "", "OVERVIEW"})
        EXPECT_EQ(fromRaw<Screen>(text), std::nullopt) << "'" << text << "'";
    EXPECT_EQ(fromRaw<Screen>("ask"), Screen::ask);
}

TEST(Screen, SidebarGroupsHoldSixteenScreensOnceAndNotAsk)
{
    EXPECT_EQ(screens::top().size(), 4u);
    EXPECT_EQ(screens::yourMac().size(), 7u);
    EXPECT_EQ(screens::more().size(), 5u);
    // A multiset keeps duplicates, so a screen listed in two groups counts as 2; a set would hide
    // it.
    std::multiset<Screen> grouped;
    for (const auto* group : {&screens::top(), &screens::yourMac(), &screens::more()})
        grouped.insert(group->begin(), group->end());
    // 4 + 7 + 5 = 16 of the 17 screens; the loop below shows that the one left out is ask.
    EXPECT_EQ(grouped.size(), 16u);
    for (Screen screen : allCases<Screen>())
        EXPECT_EQ(grouped.count(screen), screen == Screen::ask ? 0u : 1u) << rawValue(screen);
}

TEST(Screen, NumberedAreTheFirstNineOfTopThenYourMac)
{
    // The four screens of the top group and then the first five of the seven in yourMac, so the
    // last two of that group go without a number.
    const std::vector<Screen> nine{Screen::overview, Screen::apps, Screen::history,
                                   Screen::alerts,   Screen::cpu,  Screen::memory,
                                   Screen::battery,  Screen::heat, Screen::storage};
    EXPECT_EQ(screens::numbered(), nine);
}

} // namespace
} // namespace quorvel
