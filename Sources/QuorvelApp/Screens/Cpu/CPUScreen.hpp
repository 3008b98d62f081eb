#pragma once
// The CPU screen: how busy the processor is and why, in sentences; the whole machine's use split into apps,
// the system and short-lived tasks, the load in words and a chart of the whole machine and its top app over
// the chosen range; one bar per core; the busiest groups; and how to read the numbers. Texts come from
// CPUScreenContent on each publish; the chart's series from a keyed history load.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelApp/Screens/PartScreens/PartRange.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"
#include "QuorvelCore/History/HistoryQueryResults.hpp"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace quorvel {

class AppModel;
class AppValueRow;
class CoreBarsView;
class CPUSplitRow;
class FittingText;
class GroupList;
class PartHeader;
class SegmentedPicker;
class SeriesChart;
class StackBar;
class TextLabel;

class CPUScreen : public QWidget {
public:
    static constexpr int coresCardWidth = 340;
    static constexpr int nowColumnWidth = 210;

    explicit CPUScreen(AppModel& model, QWidget* parent = nullptr);

    PartRange range() const { return range_; }
    void setRange(PartRange range);
    const std::vector<SeriesPoint>& total() const { return total_; }
    const std::vector<SeriesPoint>& featured() const { return featured_; }

    PartHeader* header() const { return header_; }
    SeriesChart* chart() const { return chart_; }
    SegmentedPicker* rangePicker() const { return picker_; }
    CoreBarsView* coreBars() const { return coreBars_; }
    const std::vector<AppValueRow*>& appRows() const { return appRows_; }

    // Publishes to the widgets now (a queued refresh also comes on the next turn of the loop).
    void refresh();

private:
    struct History {
        std::vector<SeriesPoint> total;
        std::vector<SeriesPoint> featured;
    };

    QWidget* buildNowCard();
    QWidget* buildCoresCard();
    QWidget* buildUsingTheMost();
    QWidget* buildReadingTheNumbers();
    void refreshNowCard();
    void refreshCoresCard();
    void refreshRows();
    void refreshChart();
    void load();

    AppModel& model_;
    PartScreenFrame frame_;
    SectionBody body_;
    PartRange range_ = PartRange::hour;
    std::vector<SeriesPoint> total_;
    std::vector<SeriesPoint> featured_;
    KeyedLoad<History> load_;

    SegmentedPicker* picker_ = nullptr;
    PartHeader* header_ = nullptr;
    FittingText* reading_ = nullptr;
    StackBar* split_ = nullptr;
    std::vector<CPUSplitRow*> splitRows_;
    TextLabel* loadSentence_ = nullptr;
    TextLabel* rangeHeading_ = nullptr;
    QWidget* featuredLegend_ = nullptr;
    TextLabel* featuredName_ = nullptr;
    SeriesChart* chart_ = nullptr;
    CoreBarsView* coreBars_ = nullptr;
    QWidget* coreLabels_ = nullptr;
    TextLabel* efficiencyLabel_ = nullptr;
    TextLabel* firstGroupLabel_ = nullptr;
    TextLabel* readingCores_ = nullptr;
    TextLabel* coresCaption_ = nullptr;
    QWidget* coresCard_ = nullptr;
    GroupList* rowsList_ = nullptr;
    QVBoxLayout* rowsSlot_ = nullptr;
    std::vector<AppValueRow*> appRows_;
    TextLabel* loadExplainerText_ = nullptr;
};

} // namespace quorvel
