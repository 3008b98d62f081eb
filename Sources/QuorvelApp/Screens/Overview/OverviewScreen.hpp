#pragma once
// The first screen of the main window: how fresh the reading is, the verdict with its one-click fix, the CPU
// of the last thirty minutes, five vital tiles, busy-but-normal work, the busiest apps and what happened
// earlier today, on a pane that scrolls. Holds no state of its own: every section redraws from the app model.

#include <QWidget>

class QScrollArea;

namespace quorvel {

class AppModel;
class Pane;
class ToolbarButton;

class OverviewScreen : public QWidget {
public:
    explicit OverviewScreen(AppModel& model, QWidget* parent = nullptr);

    Pane* pane() const { return pane_; }
    QScrollArea* scrollArea() const { return scroll_; }
    ToolbarButton* shareButton() const { return share_; }
    ToolbarButton* askButton() const { return ask_; }

    void refreshSubtitle();

private:
    AppModel& model_;
    Pane* pane_;
    QScrollArea* scroll_;
    ToolbarButton* share_;
    ToolbarButton* ask_;
};

} // namespace quorvel
