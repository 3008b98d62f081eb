/*
 * Builds the widgets that surround a part screen's blocks and picks the runner for its loads. The
 * constructor nests a pane in the owner and a scrolled column in the pane; the screen then adds
 * its blocks to that column. A range picker can be added to the pane's tools afterwards, and its
 * choices travel as raw strings that are turned back into ranges before the screen hears of them.
 */
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"

#include "QuorvelApp/Design/ClearScrollArea.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Window/Pane.hpp"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

// The pane is created without a parent; adding it to the owner's layout makes it the owner's
// child, which then deletes it. The frame keeps plain pointers, so they are valid only while the
// owner lives.
PartScreenFrame::PartScreenFrame(QWidget* owner, const QString& title) : pane_(new Pane(title))
{
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pane_);

    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(24, 6, 28, 24);
    column_->setSpacing(blockSpacing);

    scroll_ = clearScrollArea(content);
    pane_->content()->addWidget(scroll_, 1);
}

SegmentedPicker* PartScreenFrame::addRangePicker(const std::vector<PartRange>& ranges, PartRange selected,
                                                 std::function<void(PartRange)> onChange)
{
    std::vector<SegmentedPicker::Option> options;
    for (PartRange range : ranges)
        options.push_back({QString::fromUtf8(rawValue(range).data()), QString::fromStdString(partRange::title(range))});
    auto* picker = new SegmentedPicker(std::move(options), QString::fromUtf8(rawValue(selected).data()));
    picker->setOnSelect([picker, onChange = std::move(onChange)](const QVariant& value) {
        const std::optional<PartRange> range = fromRaw<PartRange>(value.toString().toStdString());
        if (!range)
            return;
        // The highlight moves before the callback runs, so the callback already finds the new
        // range selected. A value that names no range has returned above and changes neither. The
        // callback is called unchecked, so it must not be empty.
        picker->setSelection(value);
        onChange(*range);
    });
    pane_->tools()->addWidget(picker);
    return picker;
}

std::function<void(std::function<void()>)> loadRunner(const AppModel& model)
{
    const AppServices& services = model.services();
    return services.interactive ? services.interactive : services.background;
}

MainExecutor* loadExecutor(const AppModel& model)
{
    return model.services().main;
}

} // namespace quorvel
