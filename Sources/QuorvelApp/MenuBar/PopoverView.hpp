#pragma once
// The popover's content: the health word and headline, the finding that matters most with its one-click
// fix, three readings, up to two rows of busy-but-normal work, and two ways into the main window. Rebuilt
// from the model's published state; it changes nothing except through the model's actions.

#include "QuorvelApp/MenuBar/PopoverContent.hpp"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quorvel {

class AppModel;

class PopoverView : public QWidget {
public:
    static constexpr int fixedWidth = 360;

    explicit PopoverView(AppModel& model, QWidget* parent = nullptr);

    // Rebuilds the content when what the model publishes says something else than what is shown.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build(const PopoverContent& content);

    AppModel& model_;
    QWidget* body_ = nullptr;
    QVBoxLayout* layout_;
    // What the body shows. While the popover is closed, published updates only leave this behind; showing
    // the popover brings it up to date.
    std::optional<PopoverContent> shown_;
};

} // namespace quorvel
