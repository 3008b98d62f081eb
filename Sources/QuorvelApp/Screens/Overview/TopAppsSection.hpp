#pragma once
// "Using the most right now": the three app rows with the largest share of the whole machine's CPU, each
// opening its app on the Apps screen, and a caption on how much CPU went to tasks too short-lived to list.

#include "QuorvelApp/Screens/Overview/SectionBody.hpp"

#include <QWidget>

#include <vector>

namespace quorvel {

class AppModel;
class GroupList;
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
    // The list of app rows, kept from publish to publish (none while the "Reading your apps…" row shows).
    GroupList* list_ = nullptr;
    std::vector<TopAppRow*> rows_;
};

} // namespace quorvel
