/*
 * Chooses the banner's screen and works out its rectangle there, centred across the whole screen.
 */
#include "QuorvelApp/Alerts/BannerGeometry.hpp"

namespace quorvel::BannerGeometry {

std::optional<BannerScreen> bannerScreen(const std::vector<BannerScreen>& screens)
{
    // A housing outranks the primary screen, even when it is on a later one.
    for (const BannerScreen& screen : screens)
        if (screen.topInset > 0)
            return screen;
    for (const BannerScreen& screen : screens)
        if (screen.isPrimary)
            return screen;
    if (screens.empty())
        return std::nullopt;
    return screens.front();
}

BannerPlacement placement(const BannerScreen& screen)
{
    const double x = screen.frame.center().x() - width / 2;
    // An inset of 32 gives a height of 98, so the content row keeps its full 66 below the housing.
    if (screen.topInset > 0)
        return {QRectF(x, screen.frame.top(), width, screen.topInset + rowHeight), screen.topInset, true};
    return {QRectF(x, screen.available.top() + gapBelowPanel, width, rowHeight), 0, false};
}

} // namespace quorvel::BannerGeometry
