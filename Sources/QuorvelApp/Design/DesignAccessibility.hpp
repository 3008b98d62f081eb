#pragma once
// What assistive technologies are told about the design components that Qt cannot describe from a plain
// widget: decorations that only repeat the text beside them are hidden, and a meter reads out its percentage
// as its value.

class QWidget;

namespace quorvel {

// Installs, once per process, the factory that gives the components their accessible faces. Every component
// that needs it calls this when it is made.
void installDesignAccessibility();

// Hides a widget that only repeats the text beside it (a picture, a glyph) from assistive technologies.
void markAsDecoration(QWidget* widget);

} // namespace quorvel
