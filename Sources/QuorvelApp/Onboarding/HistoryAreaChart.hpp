#pragma once
// The first look's chart: the machine's CPU over the imported days as a filled curve, a thin line at each
// midnight with its weekday below, numbered markers and "Now" at the right end. It draws one FirstLook and
// keeps no other state.

#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/History/FirstLook.hpp"

#include <QWidget>

namespace quorvel {

class HistoryAreaChart : public QWidget {
public:
    static constexpr int height = 140;

    HistoryAreaChart(FirstLook look, const Calendar& calendar = LocalCalendar::shared(), QWidget* parent = nullptr);

    const FirstLook& look() const { return look_; }
    // "CPU use over the last 3 days".
    static std::string accessibilityLabel(const FirstLook& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FirstLook look_;
    const Calendar& calendar_;
};

} // namespace quorvel
