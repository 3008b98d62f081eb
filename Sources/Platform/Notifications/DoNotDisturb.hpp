#pragma once
// Whether the desktop holds notifications back right now ("do not disturb"). Read from the notification
// server's "Inhibited" property where it has one (KDE Plasma), else from GNOME's "show-banners" setting;
// false when neither can be read. Blocks briefly: call off the main thread or rarely.

namespace quorvel::DoNotDisturb {

bool isOn();

} // namespace quorvel::DoNotDisturb
