#pragma once
// The one list of the main window's screens: registers every built screen with the screen factory and the
// panels and sheets the window builds on demand (the Apps screen's side panel, the fix sheet). The app and
// the screenshot tool both call it, so a new screen adds one line here and nothing else outside its folder.

namespace quorvel {

// Safe to call more than once: a later call registers the same builders again.
void installScreens();

} // namespace quorvel
