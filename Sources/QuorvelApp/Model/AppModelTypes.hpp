#pragma once
// The small value types of the app model's state: navigation, onboarding, the first look, how alerts are
// delivered and what the sidebar shows beside each screen. Free of Qt.

#include "QuorvelApp/Design/Screen.hpp"
#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelCore/History/FirstLook.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Model/RawValue.hpp"

#include <optional>
#include <string>
#include <variant>

namespace quorvel {

// The Apps screen lists apps or every process.
enum class AppsMode { apps, allProcesses };
// The tab of the process panel.
enum class CardTab { plain, technical };
enum class OnboardingPage { welcome, firstLook, helper };
enum class SortColumn { name, doing, cpu, memory, energy, safe, pid, threads, user };
// How presented alerts are shown.
enum class AlertDelivery { notch, notificationCenter };

template <> struct RawValues<AppsMode> {
    static constexpr std::array<std::pair<AppsMode, std::string_view>, 2> table{{
        {AppsMode::apps, "apps"},
        {AppsMode::allProcesses, "allProcesses"},
    }};
};
template <> struct RawValues<CardTab> {
    static constexpr std::array<std::pair<CardTab, std::string_view>, 2> table{{
        {CardTab::plain, "plain"},
        {CardTab::technical, "technical"},
    }};
};
template <> struct RawValues<OnboardingPage> {
    static constexpr std::array<std::pair<OnboardingPage, std::string_view>, 3> table{{
        {OnboardingPage::welcome, "welcome"},
        {OnboardingPage::firstLook, "firstLook"},
        {OnboardingPage::helper, "helper"},
    }};
};
template <> struct RawValues<SortColumn> {
    static constexpr std::array<std::pair<SortColumn, std::string_view>, 9> table{{
        {SortColumn::name, "name"},
        {SortColumn::doing, "doing"},
        {SortColumn::cpu, "cpu"},
        {SortColumn::memory, "memory"},
        {SortColumn::energy, "energy"},
        {SortColumn::safe, "safe"},
        {SortColumn::pid, "pid"},
        {SortColumn::threads, "threads"},
        {SortColumn::user, "user"},
    }};
};
template <> struct RawValues<AlertDelivery> {
    static constexpr std::array<std::pair<AlertDelivery, std::string_view>, 2> table{{
        {AlertDelivery::notch, "notch"},
        {AlertDelivery::notificationCenter, "notificationCenter"},
    }};
};

// Whether a column sorts ascending when it becomes the sort column.
constexpr bool startsAscending(SortColumn column)
{
    return column == SortColumn::name || column == SortColumn::doing || column == SortColumn::safe ||
           column == SortColumn::user;
}

// The selected app row (by group id) or process.
struct Selection {
    struct Group {
        std::string id;
        friend bool operator==(const Group&, const Group&) = default;
    };
    struct Process {
        ProcessKey key;
        friend bool operator==(const Process&, const Process&) = default;
    };
    std::variant<Group, Process> value;

    static Selection group(std::string id) { return {Group{std::move(id)}}; }
    static Selection process(ProcessKey key) { return {Process{key}}; }
    const std::string* groupID() const { return std::get_if<Group>(&value) ? &std::get<Group>(value).id : nullptr; }
    const ProcessKey* processKey() const
    {
        return std::get_if<Process>(&value) ? &std::get<Process>(value).key : nullptr;
    }
    friend bool operator==(const Selection&, const Selection&) = default;
};

// The state of the first look at earlier history.
struct FirstLookState {
    enum class Phase { loading, ready, unavailable };
    Phase phase = Phase::loading;
    // Set when ready.
    std::optional<FirstLook> look;

    static FirstLookState loading() { return {}; }
    static FirstLookState unavailable() { return {Phase::unavailable, std::nullopt}; }
    static FirstLookState ready(FirstLook look) { return {Phase::ready, std::move(look)}; }
    friend bool operator==(const FirstLookState&, const FirstLookState&) = default;
};

// What a sidebar row shows after its title.
struct SidebarAccessory {
    enum class Kind { none, value, badge, dot };
    Kind kind = Kind::none;
    std::string text; // value
    int count = 0;    // badge
    Tone tone = Tone::mute; // dot

    static SidebarAccessory none() { return {}; }
    static SidebarAccessory value(std::string text) { return {Kind::value, std::move(text), 0, Tone::mute}; }
    static SidebarAccessory badge(int count) { return {Kind::badge, {}, count, Tone::mute}; }
    static SidebarAccessory dot(Tone tone) { return {Kind::dot, {}, 0, tone}; }
    friend bool operator==(const SidebarAccessory&, const SidebarAccessory&) = default;
};

// What the process panel shows for the selection: a process and its row; `isWholeGroup` when the whole row
// is selected and the process only stands for it.
struct SelectedSubject {
    ProcessSample process;
    AppGroup group;
    bool isWholeGroup = false;
};

} // namespace quorvel
