#pragma once
// Whether the desktop holds notifications back right now ("do not disturb"). Read from the notification
// server's "Inhibited" property where it has one (KDE Plasma), else from GNOME's "show-banners" setting;
// unreadable when neither answers (another desktop, no session bus). Blocks briefly: call off the main thread
// or rarely.

namespace quorvel::DoNotDisturb {

enum class State { on, off, unreadable };

State read();
// On only when it could be read and is on.
bool isOn();

} // namespace quorvel::DoNotDisturb
