#pragma once
// Alert delivery on a Linux desktop: notifications through the session's notification server, the
// do-not-disturb switch as the Focus, and our own chime through the sound server.

#include "QuorvelApp/Model/AppServices.hpp"
#include "Platform/Notifications/DesktopNotifications.hpp"

#include <mutex>

namespace quorvel {

class DesktopAlertNotifier final : public AlertNotifier {
public:
    // Sends on `background` so a slow server never holds up the main thread.
    explicit DesktopAlertNotifier(std::function<void(std::function<void()>)> background);
    void notify(const AlertEvent& event, bool passive) override;

private:
    std::function<void(std::function<void()>)> background_;
    std::shared_ptr<std::mutex> lock_ = std::make_shared<std::mutex>();
    std::shared_ptr<DesktopNotifications> notifications_ = std::make_shared<DesktopNotifications>();
};

class DesktopFocusStatus final : public FocusStatus {
public:
    bool isInFocus() override;
    FocusState state() override;
};

class ChimeSoundPlayer final : public AlertSoundPlayer {
public:
    void playAlertSound() override;
};

// The helper link until the helper is installed: nothing to refresh, no statistics.
class OfflineHelperLink final : public HelperLink {
public:
    void setOnStats(std::function<void(std::vector<ProcessStatsWire>)>) override {}
    void refresh() override {}
};

} // namespace quorvel
