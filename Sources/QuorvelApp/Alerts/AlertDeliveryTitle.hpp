#pragma once
// The name a menu gives each way of showing alerts. The banner's name depends on the screen it would use, so
// it is worked out anew each time from the screens attached at that moment.

#include "QuorvelApp/Alerts/BannerGeometry.hpp"
#include "QuorvelApp/Model/AppModelTypes.hpp"

#include <string>
#include <vector>

namespace quorvel::AlertDeliveryTitle {

// "Banner from the notch" when the banner's screen has a camera housing, else "Banner at the top of the
// screen" (also without any screen); "Notification Center" for notifications.
std::string title(AlertDelivery delivery, const std::vector<BannerScreen>& screens);

// The same for the screens attached now.
std::string title(AlertDelivery delivery);

} // namespace quorvel::AlertDeliveryTitle
