#pragma once
// The Battery screen: how the battery is doing now, where the charge went, a tip to quit the app that draws the
// most power, battery health, what keeps the machine awake and the charge over the last seven days. The
// live parts follow each publish; the energy shares, the charge chart and the sleep holds come from one keyed
// load off the main thread (range, history tick and unplug time).

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelApp/Screens/Battery/BatteryScreenContent.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"

#include <QWidget>

#include <string>
#include <vector>

namespace quorvel {

class AppModel;
class FittingText;
class Meter;
class PartHeader;
class SectionHeader;
class SegmentedPicker;
class SeriesChart;
class TextLabel;

class BatteryScreen : public QWidget {
public:
    explicit BatteryScreen(AppModel& model, QWidget* parent = nullptr);

    PartHeader* header() const;
    BatteryMode mode() const { return mode_; }
    void setMode(BatteryMode mode);
    // What the sections show now, for tests.
    bool showsBatteryParts() const;
    const std::vector<std::string>& usageRows() const { return usageRows_; }
    const std::vector<std::string>& awakeNames() const { return awakeNames_; }
    const std::optional<std::string>& tipTitle() const { return tipTitle_; }
    int loadsStarted() const { return load_.starts(); }

    void refresh();

private:
    struct Loaded {
        std::vector<AssertionsReader::Hold> holds;
        bool hasHistory = false;
        batteryScreen::EnergyUse energy;
        std::vector<SeriesPoint> charge;
    };

    QWidget* buildBatteryParts();
    QWidget* buildChargeCard();
    void refreshChargeCard(const BatterySample& battery);
    void refreshTip(const std::optional<BatterySample>& battery);
    void refreshUsage();
    void refreshHealth(const BatterySample& battery);
    void refreshAwake();
    void refreshChart();
    void load();

    AppModel& model_;
    PartScreenFrame frame_;
    BatteryMode mode_ = BatteryMode::session;
    std::vector<AssertionsReader::Hold> holds_;
    batteryScreen::EnergyUse energy_;
    std::vector<SeriesPoint> charge_;
    KeyedLoad<Loaded> load_;
    SectionBody refreshes_;

    SegmentedPicker* picker_ = nullptr;
    PartHeader* noBatteryHeader_ = nullptr;
    QWidget* batteryParts_ = nullptr;
    PartHeader* header_ = nullptr;
    FittingText* percent_ = nullptr;
    TextLabel* timeLine_ = nullptr;
    TextLabel* powerLine_ = nullptr;
    Meter* chargeMeter_ = nullptr;
    SectionBody tipBody_;
    SectionHeader* usageHeader_ = nullptr;
    SectionBody usageBody_;
    TextLabel* usageFootnote_ = nullptr;
    SectionBody healthBody_;
    SectionBody awakeBody_;
    SeriesChart* chart_ = nullptr;

    std::vector<std::string> usageRows_;
    std::vector<std::string> awakeNames_;
    std::optional<std::string> tipTitle_;
    std::string shownTip_;
    std::string shownUsage_;
    std::string shownHealth_;
    std::string shownAwake_;
};

} // namespace quorvel
