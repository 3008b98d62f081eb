/*
 * Keeps each screen's title and symbol in one table and hands out the lists that group and number
 * the screens. A lookup uses the enum value as the table index, which a compile-time check keeps
 * valid, and the title found there is the key given to the translation. The lists are built on
 * first use and returned by reference to static storage, so callers may hold on to them.
 */
#include "QuorvelApp/Design/Screen.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>

namespace quorvel::screens {
namespace {

struct ScreenFacts {
    Screen screen;
    std::string_view title;
    std::string_view symbol;
};

constexpr std::array<ScreenFacts, 17> facts{{
    {Screen::overview, "Overview", "waveform.path.ecg"},
    {Screen::apps, "Apps", "square.grid.2x2"},
    {Screen::history, "History", "clock.arrow.circlepath"},
    {Screen::alerts, "Alerts", "bell"},
    {Screen::cpu, "CPU", "cpu"},
    {Screen::memory, "Memory", "memorychip"},
    {Screen::battery, "Battery", "battery.75percent"},
    {Screen::heat, "Heat & Fans", "thermometer.medium"},
    {Screen::storage, "Storage", "internaldrive"},
    {Screen::network, "Network", "arrow.up.arrow.down"},
    {Screen::graphics, "Graphics", "rectangle.3.group"},
    {Screen::startup, "Startup Items", "power"},
    {Screen::sound, "Sound", "speaker.wave.2"},
    {Screen::bluetooth, "Bluetooth", "dot.radiowaves.left.and.right"},
    {Screen::developer, "Developer", "chevron.left.forwardslash.chevron.right"},
    {Screen::agents, "AI Agents", "sparkles"},
    {Screen::ask, "Ask Quorvel", "bubble.left"},
}};

// The facts are looked up by the case's position, so they must follow the declaration order.
constexpr bool factsInDeclarationOrder()
{
    // Compares RawValues at the same index too, which keeps both tables in step with the enum:
    // `memory` has the value 5, so it must be row 5 in each. A new screen needs a row in both
    // tables and both array sizes raised.
    for (size_t i = 0; i < facts.size(); ++i)
        if (static_cast<size_t>(facts[i].screen) != i || RawValues<Screen>::table[i].first != facts[i].screen)
            return false;
    return true;
}
static_assert(factsInDeclarationOrder());

const ScreenFacts& factsOf(Screen screen)
{
    // The value is used as an index unchecked, so `screen` must be a declared case.
    return facts[static_cast<size_t>(screen)];
}

} // namespace

std::string_view englishTitle(Screen screen)
{
    return factsOf(screen).title;
}

std::string title(Screen screen)
{
    return tr(englishTitle(screen));
}

std::string_view symbol(Screen screen)
{
    return factsOf(screen).symbol;
}

const std::vector<Screen>& top()
{
    static const std::vector<Screen> list{Screen::overview, Screen::apps, Screen::history, Screen::alerts};
    return list;
}

const std::vector<Screen>& yourMac()
{
    static const std::vector<Screen> list{Screen::cpu,     Screen::memory,  Screen::battery, Screen::heat,
                                          Screen::storage, Screen::network, Screen::graphics};
    return list;
}

const std::vector<Screen>& more()
{
    static const std::vector<Screen> list{Screen::startup, Screen::sound, Screen::bluetooth,
                                          Screen::developer, Screen::agents};
    return list;
}

const std::vector<Screen>& numbered()
{
    static const std::vector<Screen> list = [] {
        std::vector<Screen> joined = top();
        joined.insert(joined.end(), yourMac().begin(), yourMac().end());
        // Four screens and seven make eleven, so the cut drops `network` and `graphics` and leaves
        // `storage` ninth. Without the min, a list shorter than nine would be padded with zero
        // values, which are `overview`.
        joined.resize(std::min<size_t>(joined.size(), 9));
        return joined;
    }();
    return list;
}

} // namespace quorvel::screens
