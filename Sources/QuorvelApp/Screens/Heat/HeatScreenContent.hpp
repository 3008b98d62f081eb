#pragma once
// What the Heat & Fans screen says: subtitle, header, fan sentence, the fan header's caption, the fan note,
// the sensor rows and the fan tiles. Qt-free and recomputed from the current snapshot and fan control on
// every redraw.

#include "QuorvelApp/Helper/FanControl.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeaderContent.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/HeatSample.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::heatScreen {

// Whether the user may take the fans over: fans to drive, the fan-control switch on and the helper running.
struct FanOffer {
    bool flagOn = false;
    bool helperRunning = false;
};
bool canOfferFanControl(const HeatSample& heat, FanOffer offer);

// "5 sensors · 2 fans"; "Reading the sensors…" before the first data.
std::string subtitle(const HeatSample& heat, bool hasData);

// The status word, title and detail; the detail ends with the fan sentence when there is one.
PartHeaderContent header(const HeatSample& heat, bool hasData, const FanControl::Mode& mode,
                         const FanControl::Activity& activity, const std::vector<AppGroup>& apps);
// What the fans are doing and why, when worth saying.
std::optional<std::string> fanSentence(const HeatSample& heat, const FanControl::Mode& mode,
                                       const FanControl::Activity& activity, const std::vector<AppGroup>& apps);

// The fan header: its caption, and whether "Custom" is selected.
std::string modeCaption(const FanControl::Mode& mode, const FanControl::Activity& activity, bool hasFans);
bool customSelected(const FanControl::Mode& mode);
// The curve editor (and the tiles without meters) while the curve is in force and may be changed.
bool curveEditable(const FanControl::Mode& mode, bool canOffer);

// The sentence under the fans.
std::string fanNote(const HeatSample& heat, bool canOffer, bool flagOn);
// The card's text for a machine without fans.
std::string noFanText(const std::string& modelName);

// Sensor rows: the reading "78°" and the meter's colour.
enum class SensorColour { red, orange, grey };
SensorColour sensorColour(double celsius);
std::string reading(double celsius);

// Fan tiles: the driver's label for the fan, else "Fan 1", "Fan 2", … by its place.
std::string fanName(const FanSample& fan, std::size_t index);
// "Off" below 100 rpm, else the speed to the nearest 100 ("1,300"); the unit shows only with a speed.
std::string fanSpeed(double rpm);
bool showsUnit(double rpm);
// Where the fan runs in its range, 0…1.
double fanPosition(const FanSample& fan);
// "1,200 to 6,500 rpm"; absent without a maximum.
std::optional<std::string> fanRange(const FanSample& fan);

// The fixed-speed control's target "3,900 rpm" for a share of the range.
std::string targetSpeed(double minRPM, double maxRPM, double share);

// The resume and hand-back temperatures written into the sentences.
inline constexpr long long resumeCelsius = 80;
inline constexpr long long handBackCelsius = 85;

} // namespace quorvel::heatScreen
