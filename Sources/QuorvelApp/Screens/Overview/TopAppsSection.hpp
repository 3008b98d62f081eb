#pragma once
// "Using the most right now": the three app rows with the largest share of the whole machine's CPU, each
// opening its app on the Apps screen, and a caption on how much CPU went to tasks too short-lived to list.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Screens/Overview/SectionRows.hpp"

#include <QWidget>

namespace quorvel {

class AppModel;
class SectionHeader;
class TopAppRow;

class TopAppsSection : public QWidget {
public:
    static constexpr double separatorInset = 52;

    explicit TopAppsSection(AppModel& model, QWidget* parent = nullptr);

    void refresh();
    SectionHeader* header() const { return header_; }

private:
    void showRows();

    AppModel& model_;
    QVBoxLayout* column_;
    SectionHeader* header_ = nullptr;
    SectionBody body_;
    // The app rows, or "Reading your apps…" before the first snapshot lists any.
    SectionRows<TopAppRow> rows_{body_};
};

} // namespace quorvel
