/*
 * Folds the facts of all windows into one answer, keeping "reports visible" apart from "really
 * seen".
 */
#include "QuorvelApp/Shell/VisibilityRule.hpp"

namespace quorvel::VisibilityRule {

bool mainWindowVisible(const std::vector<WindowFacts>& windows, bool applicationHidden, bool alwaysVisible)
{
    bool shown = false;
    bool reportsVisible = false;
    for (const WindowFacts& window : windows) {
        if (window.closing || window.identifier != "main" || !window.visible)
            continue;
        reportsVisible = true;
        if (!window.minimized && window.exposed)
            shown = true;
    }
    // A minimised main window gives false, but true with alwaysVisible, which also overrides a
    // hidden application.
    return (shown && !applicationHidden) || (alwaysVisible && reportsVisible);
}

} // namespace quorvel::VisibilityRule
