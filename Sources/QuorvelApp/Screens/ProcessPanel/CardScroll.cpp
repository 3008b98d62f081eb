#include "QuorvelApp/Screens/ProcessPanel/CardScroll.hpp"

#include <QScrollArea>
#include <QScrollBar>

namespace quorvel::cardScroll {

void replaceBody(QScrollArea& scroll, QWidget* body)
{
    const int position = scroll.verticalScrollBar()->value();
    delete scroll.takeWidget();
    scroll.setWidget(body);
    // The scroll area gives its content the window's fill; the card shows the pane surface beneath.
    body->setAutoFillBackground(false);
    scroll.verticalScrollBar()->setValue(position);
}

} // namespace quorvel::cardScroll
