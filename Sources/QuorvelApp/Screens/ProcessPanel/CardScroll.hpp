#pragma once
// Both cards rebuild their body when their texts change; the reader keeps their place in it.

class QScrollArea;
class QWidget;

namespace quorvel::cardScroll {

// Puts `body` in place of the scroll area's content, at the same scroll position.
void replaceBody(QScrollArea& scroll, QWidget* body);

} // namespace quorvel::cardScroll
