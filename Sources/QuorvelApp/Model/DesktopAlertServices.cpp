/*
 * Delivers alerts to the desktop, reads do-not-disturb as a Focus state and plays the chime.
 * Alerts go through the background runner when there is one, otherwise they are sent before notify
 * returns.
 */
#include "QuorvelApp/Model/DesktopAlertServices.hpp"

#include "Platform/Notifications/DoNotDisturb.hpp"
#include "Platform/Sound/AlertChime.hpp"

namespace quorvel {

DesktopAlertNotifier::DesktopAlertNotifier(std::function<void(std::function<void()>)> background)
    : background_(std::move(background))
{
}

void DesktopAlertNotifier::notify(const AlertEvent& event, bool passive)
{
    DesktopNotifications::Notice notice{event.title, event.detail, passive, event.id.text()};
    // The job holds its own notice and shares the lock and the connection, so it can still run
    // after the notifier is gone. The lock keeps two sends from overlapping.
    auto send = [notice, lock = lock_, notifications = notifications_] {
        std::lock_guard guard(*lock);
        notifications->send(notice);
    };
    if (background_)
        background_(send);
    else
        send();
}

bool DesktopFocusStatus::isInFocus()
{
    return DoNotDisturb::isOn();
}

FocusState DesktopFocusStatus::state()
{
    switch (DoNotDisturb::read()) {
    case DoNotDisturb::State::on:
        return FocusState::on;
    case DoNotDisturb::State::off:
        return FocusState::off;
    case DoNotDisturb::State::unreadable:
        break;
    }
    return FocusState::unreadable;
}

void ChimeSoundPlayer::playAlertSound()
{
    AlertChime::play();
}

} // namespace quorvel
