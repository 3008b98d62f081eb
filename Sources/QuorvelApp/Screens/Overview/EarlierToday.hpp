#pragma once
// "Earlier today": the last three things that happened today (problems started or ended, normal busy work,
// the person's own actions) as small cards in three equal columns, or since when the app has been watching.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelCore/Verdict/VerdictEvent.hpp"

#include <QWidget>

#include <array>

namespace quorvel {

class AppModel;
class EventCard;
class TextLabel;

class EarlierToday : public QWidget {
public:
    // The time column's width, unless a time needs more.
    static constexpr int timeColumnWidth = 40;

    explicit EarlierToday(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    void showCards(const std::vector<VerdictEvent>& cards);

    AppModel& model_;
    SectionBody body_;
    // Made once: the sentence for a day without events, and the row of three columns, each a card or, while
    // there are fewer events, an empty filler that keeps the cards a third of the row wide.
    TextLabel* nothing_ = nullptr;
    QWidget* row_ = nullptr;
    std::array<EventCard*, 3> cards_{};
    std::array<QWidget*, 3> fillers_{};
};

} // namespace quorvel
