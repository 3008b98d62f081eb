#pragma once
// The "Written each day" columns: one per day standing on the bottom edge, 14 points apart, each with its value
// over the bar (from 100 MB), the bar (blue for today, grey before) and the day under it.

#include "QuorvelApp/Screens/Storage/StorageScreenContent.hpp"

#include <QWidget>

#include <vector>

namespace quorvel {

class WrittenDaysChart : public QWidget {
public:
    static constexpr int chartHeight = 110;
    static constexpr double gap = 14;

    explicit WrittenDaysChart(QWidget* parent = nullptr);

    void setColumns(std::vector<storageScreen::DayColumn> columns);
    const std::vector<storageScreen::DayColumn>& columns() const { return columns_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<storageScreen::DayColumn> columns_;
};

} // namespace quorvel
