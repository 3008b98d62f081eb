#pragma once
// The plain-English face of the process panel: what the selected app or process is and who made it, what it
// does, why it is busy, whether it is safe to quit and what it uses now, with Quit and Show in History. It
// draws the texts its presenter worked out and rebuilds only when they change, keeping the scroll position.

#include "QuorvelApp/Screens/ProcessPanel/PlainCardPresenter.hpp"

#include <QWidget>

#include <functional>

class QScrollArea;

namespace quorvel {

class PlainCard : public QWidget {
public:
    struct Actions {
        std::function<void()> quit;
        std::function<void()> showHistory;
    };

    PlainCard(Actions actions, QWidget* parent = nullptr);

    void show(const PlainCardText& text);
    const PlainCardText& text() const { return text_; }

private:
    QWidget* build(const PlainCardText& text);

    Actions actions_;
    PlainCardText text_;
    bool built_ = false;
    QScrollArea* scroll_;
};

} // namespace quorvel
