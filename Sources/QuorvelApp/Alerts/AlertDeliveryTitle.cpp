/*
 * Gives each way of showing alerts its translated menu name, taking the banner's own choice of
 * screen so that the name agrees with where the banner would appear.
 */
#include "QuorvelApp/Alerts/AlertDeliveryTitle.hpp"

#include "QuorvelApp/Alerts/NotchBanner.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::AlertDeliveryTitle {

std::string title(AlertDelivery delivery, const std::vector<BannerScreen>& screens)
{
    if (delivery == AlertDelivery::notificationCenter)
        return tr("Notification Center");
    const std::optional<BannerScreen> screen = BannerGeometry::bannerScreen(screens);
    // No screens at all also ends in the second name.
    return screen && screen->topInset > 0 ? tr("Banner from the notch") : tr("Banner at the top of the screen");
}

std::string title(AlertDelivery delivery)
{
    return title(delivery, NotchBanner::systemScreens());
}

} // namespace quorvel::AlertDeliveryTitle
