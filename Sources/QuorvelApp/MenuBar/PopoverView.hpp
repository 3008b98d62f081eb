#pragma once
// The popover's content: the health word and headline, the finding that matters most with its one-click
// fix, three readings, up to two rows of busy-but-normal work, and two ways into the main window. Rebuilt
// from the model's published state; it changes nothing except through the model's actions.

#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class AppModel;

class PopoverView : public QWidget {
public:
    static constexpr int fixedWidth = 360;

    explicit PopoverView(AppModel& model, QWidget* parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    QWidget* body_ = nullptr;
    QVBoxLayout* layout_;
};

} // namespace quorvel
