#pragma once
// The application: picks the window-system platform, makes the QApplication and hands over to AppDelegate.

#include <map>
#include <optional>
#include <string>

namespace quorvel::QuorvelApplication {

// The Qt platform to ask for: none when the environment already names one; "xcb" when an X display is there
// (the banner and the popover place their own windows, which needs X11 or XWayland); "offscreen" with no
// display at all, so the app still samples, records history and writes its files.
std::optional<std::string> platformFor(const std::optional<std::string>& qpaPlatform,
                                       const std::optional<std::string>& display);

// Qt's pixmap cache limit: below one 512 × 512 picture (1,024 KB), so those are never kept.
constexpr int pixmapCacheKilobytes = 512;

int run(int argc, char** argv);

} // namespace quorvel::QuorvelApplication
