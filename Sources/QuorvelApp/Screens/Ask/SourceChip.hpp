#pragma once
// One source of an answer as a small capsule: the app's icon or the source's symbol, then its label. A click
// opens the screen the source belongs to (Apps, History or Overview).

#include "QuorvelApp/Screens/Ask/AskScreenContent.hpp"

#include <QAbstractButton>

namespace quorvel {

class SourceChip : public QAbstractButton {
public:
    static constexpr int height = 26;

    explicit SourceChip(askScreen::Chip chip, QWidget* parent = nullptr);

    const askScreen::Chip& chip() const { return chip_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    askScreen::Chip chip_;
};

} // namespace quorvel
