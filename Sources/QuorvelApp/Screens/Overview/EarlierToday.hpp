#pragma once
// "Earlier today": the last three things that happened today (problems started or ended, normal busy work,
// the person's own actions) as small cards in three equal columns, or since when the app has been watching.

#include "QuorvelApp/Screens/Overview/SectionBody.hpp"

#include <QWidget>

namespace quorvel {

class AppModel;

class EarlierToday : public QWidget {
public:
    // The time column's width, unless a time needs more.
    static constexpr int timeColumnWidth = 40;

    explicit EarlierToday(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& model_;
    SectionBody body_;
};

} // namespace quorvel
