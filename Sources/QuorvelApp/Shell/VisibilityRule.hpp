#pragma once
// Whether the main window counts as seen, which sets the sampling period and whether the model publishes.
// A pure rule over what the windows report, so it is tested without a window system.

#include <string>
#include <vector>

namespace quorvel {

struct WindowFacts {
    // The window's identifier; only "main" counts.
    std::string identifier;
    bool visible = false;
    bool minimized = false;
    // The window system says some of it can be seen (exposed).
    bool exposed = false;
    // The window is being closed right now: still visible, but not for long.
    bool closing = false;
};

namespace VisibilityRule {

// Some "main" window other than the closing one is visible, not minimised and exposed, and the application
// is not hidden; or, with `alwaysVisible` ("qv.alwaysVisible"), some "main" window other than the closing one
// merely reports itself visible.
bool mainWindowVisible(const std::vector<WindowFacts>& windows, bool applicationHidden, bool alwaysVisible);

} // namespace VisibilityRule
} // namespace quorvel
