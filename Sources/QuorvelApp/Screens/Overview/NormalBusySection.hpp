#pragma once
// "Busy, and that's normal": up to three pieces of background work that keep the machine busy for a good
// reason and finish on their own, so a busy process that needs nothing does not alarm anyone.

#include "QuorvelApp/Screens/Overview/SectionBody.hpp"

#include <QWidget>

#include <vector>

namespace quorvel {

class AppModel;
class GroupList;
class NormalBusyRow;

class NormalBusySection : public QWidget {
public:
    static constexpr std::size_t rowLimit = 3;
    static constexpr double separatorInset = 52;

    explicit NormalBusySection(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& model_;
    SectionBody body_;
    // The list of work rows, kept from publish to publish (none while the quiet row shows).
    GroupList* list_ = nullptr;
    std::vector<NormalBusyRow*> rows_;
};

} // namespace quorvel
