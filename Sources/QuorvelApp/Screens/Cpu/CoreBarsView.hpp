#pragma once
// The bars of the cores card, busiest first: the first group in blue, then, when the machine splits its
// cores, a divider and the efficiency cores in teal. A bar is 96 high and at most 16 wide; on a machine with
// many cores bars and gaps narrow together so every core still fits the card.

#include "QuorvelApp/Screens/Cpu/CPUScreenContent.hpp"

#include <QWidget>

#include <vector>

namespace quorvel {

namespace coreBarsLayout {
inline constexpr double trackHeight = 96;
inline constexpr double barWidth = 16;
inline constexpr double gap = 8;
inline constexpr double dividerWidth = 1;
struct Slot {
    double x = 0;
    double width = 0;
    bool divider = false;
    bool operator==(const Slot&) const = default;
};
// Left to right: the first group's bars, the divider and the efficiency bars.
std::vector<Slot> place(std::size_t first, std::size_t efficiency, double width);
} // namespace coreBarsLayout

class CoreBarsView : public QWidget {
public:
    explicit CoreBarsView(QWidget* parent = nullptr);
    void setBars(cpuScreen::CoreBars bars);
    const cpuScreen::CoreBars& bars() const { return bars_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    cpuScreen::CoreBars bars_;
};

} // namespace quorvel
