#pragma once
// "Busy, and that's normal": up to three pieces of background work that keep the machine busy for a good
// reason and finish on their own, so a busy process that needs nothing does not alarm anyone.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Screens/Overview/SectionRows.hpp"

#include <QWidget>

namespace quorvel {

class AppModel;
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
    // The work rows, or the quiet row while there is none.
    SectionRows<NormalBusyRow> rows_{body_};
};

} // namespace quorvel
