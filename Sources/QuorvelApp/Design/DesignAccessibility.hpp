#pragma once
// What assistive technologies are told about the design components that Qt cannot describe from a plain
// widget: decorations that only repeat the text beside them are hidden, and a meter reads out its percentage
// as its value.

namespace quorvel {

// Installs, once per process, the factory that gives the components their accessible faces. Every component
// that needs it calls this when it is made.
void installDesignAccessibility();

} // namespace quorvel
