#pragma once

class QScrollArea;
class QWidget;

namespace quorvel {

// A frameless scroll area that scrolls `content` up and down and paints nothing of its own: the pane behind
// it shows through. QScrollArea::setWidget switches filling on for the content, so it is switched off again
// here.
QScrollArea* clearScrollArea(QWidget* content);

} // namespace quorvel
