/*
 * Builds the pane's header and body out of nested layouts and paints the rounded surface behind
 * them. The constructor makes one column: the header of fixed height, with texts at the left and
 * tools at the right, then the body, which takes the remaining height. Screens fill the pane
 * through tools() and content(); later changes to the title or subtitle go straight to the labels.
 */
#include "QuorvelApp/Window/Pane.hpp"

#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

// The colours are looked up on each paint from the widget's appearance, so a change of appearance
// needs only a repaint.
void paneSurface::paint(QWidget* widget, shapes::CachedSurface* cache)
{
    QPainter painter(widget);
    const Appearance appearance = appearanceOf(widget);
    const QRectF rect(widget->rect());
    if (cache != nullptr)
        cache->paint(painter, rect, cornerRadius, Theme::pane.in(appearance), Theme::paneBorder.in(appearance),
                     borderWidth);
    else
        shapes::fillBorderedSurface(painter, rect, cornerRadius, Theme::pane.in(appearance),
                                    Theme::paneBorder.in(appearance), borderWidth);
}

Pane::Pane(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget;
    header_->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(24, 0, 20, 0);
    row->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    title_ = new TextLabel(title, Fonts::screenTitle, Theme::label);
    title_->setAccessibleDescription(QStringLiteral("heading"));
    texts->addWidget(title_);
    FontStyle caption = Fonts::caption12;
    // Digits of equal width keep a subtitle with changing numbers from shifting.
    caption.tabularDigits = true;
    subtitle_ = new TextLabel(subtitle, caption, Theme::label3);
    // Hidden when empty, so that the two stretches centre the title alone in the header.
    subtitle_->setVisible(!subtitle.isEmpty());
    texts->addWidget(subtitle_);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    // The row's own spacing of 10 and these 2 make a gap of 12 before the tools.
    row->addSpacing(12 - 10);
    tools_ = new QHBoxLayout;
    tools_->setSpacing(8);
    row->addLayout(tools_);
    column->addWidget(header_);

    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(0);
    content_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    column->addLayout(content_, 1);
}

void Pane::setTitle(const QString& title)
{
    title_->setText(title);
}

void Pane::setSubtitle(const QString& subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

void Pane::paintEvent(QPaintEvent*)
{
    // The cache belongs to this pane and is used for its surface alone.
    paneSurface::paint(this, &surface_);
}

} // namespace quorvel
