/*
 * Builds the scroll area without a parent, so the caller must give it one or delete it; it takes
 * ownership of the content.
 */
#include "QuorvelApp/Design/ClearScrollArea.hpp"

#include <QScrollArea>

namespace quorvel {

QScrollArea* clearScrollArea(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the viewport's width.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace quorvel
