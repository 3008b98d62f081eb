#pragma once
// The Heat & Fans screen: how warm the computer is and what the fans are doing, every temperature sensor
// hottest first, every fan with its speed, who is in charge of the fans (and the user's curve with its
// rules while it is), and the hottest reading over the last 24 hours. Texts follow each publish and each
// change of fan control; the chart comes from a load keyed by the history tick.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"
#include "QuorvelCore/History/HistoryQueryResults.hpp"

#include <QWidget>

#include <string>
#include <vector>

namespace quorvel {

class AppModel;
class Card;
class FanCurveEditor;
class FanModeHeader;
class FanRulesList;
class FanSpeedControl;
class PartHeader;
class SeriesChart;
class TextLabel;

class HeatScreen : public QWidget {
public:
    explicit HeatScreen(AppModel& model, QWidget* parent = nullptr);

    PartHeader* header() const { return header_; }
    FanModeHeader* modeHeader() const { return modeHeader_; }
    FanCurveEditor* curveEditor() const { return editor_; }
    FanRulesList* rulesList() const { return rules_; }
    FanSpeedControl* speedControl() const { return speed_; }
    SeriesChart* chart() const { return chart_; }
    // What the sections show now, for tests.
    const std::vector<std::string>& sensorRows() const { return sensorRows_; }
    const std::vector<std::string>& fanTiles() const { return fanTiles_; }
    const std::string& fanNote() const { return fanNote_; }
    int loadsStarted() const { return load_.starts(); }

    void refresh();

private:
    QWidget* buildSensors();
    QWidget* buildFans();
    void refreshSensors();
    void refreshFans();
    void refreshTiles(bool meters);
    void refreshEditor(bool editable);
    void refreshChart();
    void load();

    AppModel& model_;
    PartScreenFrame frame_;
    std::vector<SeriesPoint> history_;
    KeyedLoad<std::vector<SeriesPoint>> load_;
    SectionBody refreshes_;

    PartHeader* header_ = nullptr;
    SectionBody sensorBody_;
    FanModeHeader* modeHeader_ = nullptr;
    Card* fanCard_ = nullptr;
    TextLabel* noFans_ = nullptr;
    SectionBody tilesBody_;
    FanCurveEditor* editor_ = nullptr;
    SectionBody rulesBody_;
    FanRulesList* rules_ = nullptr;
    FanSpeedControl* speed_ = nullptr;
    TextLabel* note_ = nullptr;
    SeriesChart* chart_ = nullptr;

    std::vector<std::string> sensorRows_;
    std::vector<std::string> fanTiles_;
    std::string fanNote_;
    std::string shownSensors_;
    std::string shownTiles_;
};

} // namespace quorvel
