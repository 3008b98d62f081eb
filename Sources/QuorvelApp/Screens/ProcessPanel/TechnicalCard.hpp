#pragma once
// The technical face of the process panel: identity rows, the code signature, the command line (masked), the
// open-file and connection counts, and the action bar with Sample, Suspend or Resume, Quit and Force Quit,
// enabled only for records the app read itself. It draws the texts its presenter worked out and rebuilds
// only when they change, keeping the scroll position.

#include "QuorvelApp/Screens/ProcessPanel/CardSection.hpp"
#include "QuorvelApp/Screens/ProcessPanel/TechnicalCardPresenter.hpp"

#include <QWidget>

#include <functional>

class QScrollArea;

namespace quorvel {

class CapsuleButton;

class TechnicalCard : public QWidget {
public:
    struct Actions {
        std::function<void()> sample;
        std::function<void()> toggleSuspend;
        std::function<void(bool force)> quit;
    };

    TechnicalCard(Actions actions, QWidget* parent = nullptr);

    void show(const TechnicalCardText& text);
    const TechnicalCardText& text() const { return text_; }
    // The action bar, whose buttons are enabled together.
    QWidget* actionBar() const { return bar_; }

private:
    QWidget* build(const TechnicalCardText& text);
    void buildBar();

    Actions actions_;
    TechnicalCardText text_;
    bool built_ = false;
    QScrollArea* scroll_;
    CardSection* bar_;
    CapsuleButton* suspend_ = nullptr;
};

} // namespace quorvel
