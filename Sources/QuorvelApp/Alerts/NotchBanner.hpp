#pragma once
// The app's own way of presenting an alert: a small black panel at the top of the screen that shows the
// alert with "Later" and its action, and hides itself 8 seconds after it appears unless the pointer rests on
// it (4 seconds after the pointer leaves). At most one exists; a new alert replaces the old at once.
//
// On Linux it is a frameless, always-on-top tool window that never takes the keyboard focus; it needs X11
// (or XWayland) to be placed. Screens have no camera housing here, so the housing geometry is reached only
// through the screen list a test gives.

#include "QuorvelApp/Alerts/BannerGeometry.hpp"
#include "QuorvelApp/Alerts/HideTimer.hpp"
#include "QuorvelApp/Model/AppServices.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class NotchBannerView;

class NotchBanner : public BannerPresenter {
public:
    static constexpr double shownSeconds = 8;
    static constexpr double afterHoverSeconds = 4;
    static constexpr int fadeInMilliseconds = 220;
    static constexpr int fadeOutMilliseconds = 180;

    using ScreenList = std::function<std::vector<BannerScreen>()>;
    // The machine's screens, and a Qt timer.
    NotchBanner();
    NotchBanner(ScreenList screens, std::unique_ptr<HideTimer> timer);
    ~NotchBanner() override;

    static NotchBanner& shared();
    // The screens Qt knows, none with a housing.
    static std::vector<BannerScreen> systemScreens();

    void show(const AlertEvent& event, AppModel& model) override;
    // Shows `event`; `act` runs after the banner has been dismissed by its action button.
    void show(const AlertEvent& event, std::function<void(const AlertEvent&)> act);
    std::optional<AlertEvent> shownEvent() const override { return showing_; }
    void dismiss() override { dismiss(true); }
    void dismiss(bool animated);
    void scheduleHide(double seconds);

    // The panel on screen (tests look at its frame and content).
    QWidget* panel() const { return panel_.data(); }
    NotchBannerView* view() const { return view_; }
    const std::optional<BannerPlacement>& placement() const { return placement_; }

private:
    ScreenList screens_;
    std::unique_ptr<HideTimer> timer_;
    QPointer<QWidget> panel_;
    NotchBannerView* view_ = nullptr;
    std::optional<AlertEvent> showing_;
    std::optional<BannerPlacement> placement_;
    // Released with the banner, so a late callback finds nothing.
    std::shared_ptr<NotchBanner*> self_;
};

} // namespace quorvel
