/*
 * Draws one capsule per core, filled from the bottom, with a divider before the efficiency cores
 * when there are any. setBars() stores values that are already split and sorted, and asks for a
 * repaint; paintEvent() lets place() compute the slots for the current width and then matches them
 * with the values in order.
 */
#include "QuorvelApp/Screens/Cpu/CoreBarsView.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/Cpu/CPUScreenColors.hpp"

#include <QPainter>

#include <algorithm>

namespace quorvel {

namespace coreBarsLayout {

// Returns slots from left to right, the divider among them. Eight bars with a divider make nine
// items and eight gaps. The divider keeps its width when space is short, so it is left out of the
// scaling: 200 points of bars and gaps in 150 points of room give a scale of 0.75.
std::vector<Slot> place(std::size_t first, std::size_t efficiency, double width)
{
    const std::size_t bars = first + efficiency;
    if (bars == 0)
        return {};
    const std::size_t items = bars + (efficiency > 0 ? 1 : 0);
    const double dividers = efficiency > 0 ? dividerWidth : 0;
    const double natural = double(bars) * barWidth + double(items - 1) * gap + dividers;
    // Bars keep their 16 points while they fit; beyond that bars and gaps shrink in proportion.
    const double scale = natural > width && natural > 0 ? std::max(0.0, (width - dividers) / (natural - dividers)) : 1;
    const double bar = barWidth * scale;
    const double space = gap * scale;
    std::vector<Slot> laid;
    double x = 0;
    for (std::size_t i = 0; i < bars; ++i) {
        if (i == first && efficiency > 0) {
            laid.push_back({x, dividerWidth, true});
            x += dividerWidth + space;
        }
        laid.push_back({x, bar, false});
        x += bar + space;
    }
    return laid;
}

} // namespace coreBarsLayout

CoreBarsView::CoreBarsView(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(static_cast<int>(coreBarsLayout::trackHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CoreBarsView::setBars(cpuScreen::CoreBars bars)
{
    // The screen passes bars on every refresh, so equal values end here without a repaint.
    if (bars == bars_)
        return;
    bars_ = std::move(bars);
    update();
}

void CoreBarsView::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    const auto laid = coreBarsLayout::place(bars_.first.size(), bars_.efficiency.size(), width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Counts bars only; divider slots skip it, which keeps the values in step with the slots.
    std::size_t bar = 0;
    for (const coreBarsLayout::Slot& slot : laid) {
        if (slot.divider) {
            painter.fillRect(QRectF(slot.x, 0, slot.width, height()), Theme::separator.in(appearance));
            continue;
        }
        const bool efficiency = bar >= bars_.first.size();
        const double value = efficiency ? bars_.efficiency[bar - bars_.first.size()] : bars_.first[bar];
        ++bar;
        const double track = coreBarsLayout::trackHeight;
        painter.fillPath(shapes::capsule(QRectF(slot.x, 0, slot.width, track)), Theme::fill.in(appearance));
        const double filled = cpuScreen::coreBarHeight(value, track);
        const DynamicColor colour = efficiency ? cpuScreenColors::system : Theme::blue;
        // Painted over the full track. Since y grows downwards, a fill of 48 in a track of 96
        // starts at y 48.
        painter.fillPath(shapes::capsule(QRectF(slot.x, track - filled, slot.width, filled)), colour.in(appearance));
    }
}

} // namespace quorvel
