#pragma once
// The seventeen screens of the main window, in sidebar order. The raw value is the screen's identifier, used
// by the "qv.screen" launch argument and matched exactly (case-sensitive, no trimming).

#include "QuorvelCore/Model/RawValue.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class Screen {
    overview,
    apps,
    history,
    alerts,
    cpu,
    memory,
    battery,
    heat,
    storage,
    network,
    graphics,
    startup,
    sound,
    bluetooth,
    developer,
    agents,
    ask,
};

template <> struct RawValues<Screen> {
    static constexpr std::array<std::pair<Screen, std::string_view>, 17> table{{
        {Screen::overview, "overview"},
        {Screen::apps, "apps"},
        {Screen::history, "history"},
        {Screen::alerts, "alerts"},
        {Screen::cpu, "cpu"},
        {Screen::memory, "memory"},
        {Screen::battery, "battery"},
        {Screen::heat, "heat"},
        {Screen::storage, "storage"},
        {Screen::network, "network"},
        {Screen::graphics, "graphics"},
        {Screen::startup, "startup"},
        {Screen::sound, "sound"},
        {Screen::bluetooth, "bluetooth"},
        {Screen::developer, "developer"},
        {Screen::agents, "agents"},
        {Screen::ask, "ask"},
    }};
};

namespace screens {

// The English title, which is also the catalogue key.
std::string_view englishTitle(Screen screen);
// The title in the current language.
std::string title(Screen screen);
// The symbol name drawn beside the title (see Symbols.hpp); never translated.
std::string_view symbol(Screen screen);

// Sidebar groups. `ask` is in none of them: the sidebar's Ask pill and Ctrl+J reach it.
const std::vector<Screen>& top();
const std::vector<Screen>& yourMac();
const std::vector<Screen>& more();
// The screens reached with Ctrl+1 … Ctrl+9: `top` then `yourMac`, cut to nine.
const std::vector<Screen>& numbered();

} // namespace screens
} // namespace quorvel
