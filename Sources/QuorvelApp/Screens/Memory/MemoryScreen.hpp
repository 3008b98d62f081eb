#pragma once
// The Memory screen: how much memory is in use, how tight it is now and was over the range, whether this
// machine needs more (MemoryVerdict), what memory holds, and the groups that use the most. Texts come from
// MemoryScreenContent on each publish; the chart and the minutes of pressure from a keyed history load.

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
class GroupList;
class MemoryAppRow;
class MemorySegmentRow;
class PartHeader;
class PressureChart;
class SegmentedPicker;
class StackBar;
class TextLabel;
class SectionHeader;

class MemoryScreen : public QWidget {
public:
    static constexpr int statsWidth = 230;

    explicit MemoryScreen(AppModel& model, QWidget* parent = nullptr);

    PartRange range() const { return range_; }
    void setRange(PartRange range);
    const std::vector<MemoryPoint>& series() const { return series_; }
    const PressureMinutes& minutes() const { return minutes_; }

    PartHeader* header() const { return header_; }
    PressureChart* chart() const { return chart_; }
    SegmentedPicker* rangePicker() const { return picker_; }
    const std::vector<MemoryAppRow*>& appRows() const { return appRows_; }
    TextLabel* tightValue() const { return tightValue_; }

    void refresh();

private:
    struct History {
        std::vector<MemoryPoint> series;
        PressureMinutes minutes;
    };

    QWidget* buildPressureCard();
    QWidget* buildWhatsInMemory();
    QWidget* buildUsingTheMost();
    void refreshRows();
    void refreshChart();
    void refreshRangeTexts();
    void load();

    AppModel& model_;
    PartScreenFrame frame_;
    SectionBody body_;
    PartRange range_ = PartRange::week;
    std::vector<MemoryPoint> series_;
    PressureMinutes minutes_;
    KeyedLoad<History> load_;

    SegmentedPicker* picker_ = nullptr;
    PartHeader* header_ = nullptr;
    TextLabel* chartHeading_ = nullptr;
    PressureChart* chart_ = nullptr;
    TextLabel* inUse_ = nullptr;
    TextLabel* ofTotal_ = nullptr;
    TextLabel* swapValue_ = nullptr;
    TextLabel* compressedValue_ = nullptr;
    TextLabel* tightLabel_ = nullptr;
    TextLabel* tightValue_ = nullptr;
    SectionHeader* whatsHeader_ = nullptr;
    StackBar* segmentsBar_ = nullptr;
    std::vector<MemorySegmentRow*> segmentRows_;
    GroupList* rowsList_ = nullptr;
    QVBoxLayout* rowsSlot_ = nullptr;
    std::vector<MemoryAppRow*> appRows_;
};

} // namespace quorvel
