#pragma once
// What the Battery screen says: subtitle, header, charge card, health, where the energy went, the quit tip and
// what keeps the machine awake. Qt-free; the live parts are recomputed on every publish, the energy shares
// and sleep holds come from the screen's load.

#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeaderContent.hpp"
#include "QuorvelCore/History/HistoryQueryResults.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/BatterySample.hpp"
#include "QuorvelCore/Readers/AssertionsReader.hpp"
#include "QuorvelCore/Model/RawValue.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The period the energy shares cover.
enum class BatteryMode { session, week };

template <> struct RawValues<BatteryMode> {
    static constexpr std::array<std::pair<BatteryMode, std::string_view>, 2> table{{
        {BatteryMode::session, "session"},
        {BatteryMode::week, "week"},
    }};
};

namespace batteryScreen {

// One app's part of the energy over the range, percent 0-100.
struct Usage {
    AppRecord app;
    double share = 0;
    friend bool operator==(const Usage&, const Usage&) = default;
};

// What the load found: the top apps' shares and the part no app used (only when the whole machine's energy
// was usable).
struct EnergyUse {
    std::vector<Usage> usage;
    std::optional<double> otherShare;
    friend bool operator==(const EnergyUse&, const EnergyUse&) = default;
};

// "Since Unplugged" and "7 Days".
std::string modeTitle(BatteryMode mode);

std::string subtitle(const std::optional<BatterySample>& battery);
PartHeaderContent header(const BatterySample& battery, BatteryMode mode, const EnergyUse& energy, double now);
// The short header of a machine without a battery.
PartHeaderContent noBattery(const std::optional<double>& systemWatts);

enum class ChargeColour { red, orange, green };
struct ChargeCard {
    long long percent = 0;
    std::string timeLine;
    std::optional<std::string> powerLine;
    ChargeColour colour = ChargeColour::green;
    friend bool operator==(const ChargeCard&, const ChargeCard&) = default;
};
ChargeCard chargeCard(const BatterySample& battery, const std::optional<double>& systemWatts);

struct Health {
    // Present with a health percentage.
    std::optional<long long> percent;
    std::string word;
    Tone tone = Tone::ok;
    std::optional<std::string> cycles; // "412 cycles", beside the meter
    double cycleMeter = 0;
    std::string holds; // "Holds 91% of its original charge."
    // The single sentence shown without a health percentage.
    std::string sentence;
    friend bool operator==(const Health&, const Health&) = default;
};
Health health(const BatterySample& battery);

// Where the energy went.
std::string usageTitle(BatteryMode mode);
std::string usageCaption(BatteryMode mode, const std::optional<BatterySample>& battery);
std::string usageFootnote(const std::optional<double>& otherShare);
inline constexpr std::size_t listedApps = 5;
// A share under 1 with one decimal, from 1 up whole.
std::string shareText(double share);
// A row's meter against the first row's share (never against less than 0.001).
double meterValue(double share, double firstShare);

// Where the range begins: a week ago, the unplugging, else the later of the start of today and an hour
// before the app started.
double rangeStart(BatteryMode mode, const std::optional<BatterySample>& battery, double now, double startOfToday,
                  double startedAt);
// The shares from what history holds: of the whole machine's energy when it is larger than the apps' and above
// 1 J, else of the apps' total. `apps` is most energy first; apps without energy are dropped.
EnergyUse shares(const std::vector<AppTotal>& apps, double appsJoules, const std::optional<double>& machineJoules);

// The quit tip: the app drawing the most power among those safe to quit, when quitting it gives back ten
// minutes or more.
struct QuitTip {
    const AppGroup* group = nullptr;
    long long minutes = 0;
    std::string title;  // "Quit Firefox to get about 51 minutes back."
    std::string detail; // "It is safe to quit." / "Save your work in … first."
    std::string button; // "Quit Firefox"
};
std::optional<QuitTip> quitTip(const std::optional<BatterySample>& battery, const std::optional<double>& systemWatts,
                               const std::vector<AppGroup>& apps);

// What keeps the machine awake: one row per app group, then one for the system's own holds.
struct AwakeRow {
    std::string name;
    std::string reason;
    const AppGroup* group = nullptr;
    bool keepsDisplay = false;
};
std::vector<AwakeRow> awakeRows(const std::vector<AssertionsReader::Hold>& holds, const std::vector<AppGroup>& apps);
inline constexpr std::size_t listedHolds = 4;
std::string awakeWord(const AwakeRow& row);

} // namespace batteryScreen
} // namespace quorvel
