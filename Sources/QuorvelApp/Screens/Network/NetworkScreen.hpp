#pragma once
// The Network screen: how much data this computer moves now and moved today and this week, both rates over
// a chosen range, the apps moving the most data and the programs other devices can reach. While it exists it
// asks the sampler for per-app traffic and ports, and gives them back when it goes.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelApp/Screens/Network/NetworkScreenContent.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"

#include <QWidget>

#include <string>
#include <vector>

namespace quorvel {

class AppModel;
class FittingText;
class PartHeader;
class SegmentedPicker;
class SeriesChart;
class TextLabel;

class NetworkScreen : public QWidget {
public:
    using Range = NetworkRange;

    explicit NetworkScreen(AppModel& model, QWidget* parent = nullptr);
    ~NetworkScreen() override;

    PartHeader* header() const { return header_; }
    SeriesChart* chart() const { return chart_; }
    Range range() const { return range_; }
    void setRange(Range range);
    // Group ids of the by-app rows and the titles of the port rows now shown.
    const std::vector<std::string>& talkerRows() const { return talkerIDs_; }
    const std::vector<std::string>& portRows() const { return portTitles_; }
    // The by-app and open-ports sentences shown in place of rows; empty while rows show.
    const std::string& talkersEmptyText() const { return talkersEmpty_; }
    const std::string& portsEmptyText() const { return portsEmpty_; }
    const std::string& totalsText() const { return totals_; }

    void refresh();

private:
    struct History {
        std::vector<SeriesPoint> down;
        std::vector<SeriesPoint> up;
        double today = 0;
        double week = 0;
    };

    QWidget* buildSpeedCard();
    QWidget* buildByApp();
    QWidget* buildOpenPorts();
    void refreshReadings();
    void refreshTalkers();
    void refreshPorts();
    void refreshChart();
    void load();

    AppModel& model_;
    PartScreenFrame frame_;
    SectionBody body_;
    KeyedLoad<History> load_;
    Range range_ = Range::halfHour;
    History history_;

    SegmentedPicker* picker_ = nullptr;
    PartHeader* header_ = nullptr;
    FittingText* download_ = nullptr;
    FittingText* upload_ = nullptr;
    TextLabel* today_ = nullptr;
    TextLabel* week_ = nullptr;
    SeriesChart* chart_ = nullptr;
    SectionBody talkersBody_;
    SectionBody portsBody_;
    TextLabel* loopbackNote_ = nullptr;
    std::vector<std::string> talkerIDs_;
    std::vector<std::string> portTitles_;
    std::string talkersEmpty_;
    std::string portsEmpty_;
    std::string totals_;
    std::string shownTalkers_;
    std::string shownPorts_;
};

} // namespace quorvel
