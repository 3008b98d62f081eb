#pragma once
// The frame every part screen sits in: its pane with the title, subtitle and tools, and under the header a
// vertical scroll area holding one leading-aligned column, 24 points between blocks. It also builds the
// range picker of the pane's tools, and gives a screen's keyed loads the runner a person waits on.

#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelApp/Screens/PartScreens/PartRange.hpp"

#include <functional>
#include <vector>

class QScrollArea;
class QString;
class QVBoxLayout;
class QWidget;

namespace quorvel {

class AppModel;
class Pane;
class SegmentedPicker;

class PartScreenFrame {
public:
    static constexpr int blockSpacing = 24;

    // Fills `owner` with the pane.
    PartScreenFrame(QWidget* owner, const QString& title);

    Pane* pane() const { return pane_; }
    QScrollArea* scroll() const { return scroll_; }
    // The scrolled column the screen adds its blocks to.
    QVBoxLayout* column() const { return column_; }

    // A picker of `ranges` (in case order, with their titles) in the pane's tools, showing `selected`; a tap
    // on another range calls `onChange` and moves the highlight.
    SegmentedPicker* addRangePicker(const std::vector<PartRange>& ranges, PartRange selected,
                                    std::function<void(PartRange)> onChange);

private:
    Pane* pane_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
};

// The runner of a screen's history and device loads: the services' interactive queue, else their
// background one; none (fixtures, the screenshot tool) runs loads inline.
std::function<void(std::function<void()>)> loadRunner(const AppModel& model);
MainExecutor* loadExecutor(const AppModel& model);

} // namespace quorvel
