/*
 * Lays out and paints the banner's content: an icon, two lines of text, "Later" and, when the
 * alert has one, an action button, all on a black shape. The view decides nothing itself; clicks
 * and the pointer entering or leaving go to the callbacks it was given. Its outline is a separate
 * function, so that the window around it can be masked to the very shape painted here.
 */
#include "QuorvelApp/Alerts/NotchBannerView.hpp"

#include "QuorvelApp/Alerts/BannerButton.hpp"
#include "QuorvelApp/Alerts/BannerGeometry.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/IconCache.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

// One line of white text, cut with an ellipsis when too long; plain text always.
class BannerLine : public QWidget {
public:
    BannerLine(const QString& text, double size, FontWeight weight, double opacity)
        : text_(text), font_(systemFont(size, weight)), opacity_(opacity)
    {
        // With the width ignored, a long text asks for no room of its own: it is cut to what the
        // layout leaves instead of pushing the buttons out.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(static_cast<int>(std::ceil(QFontMetricsF(font_).height())));
        // The full text, so screen readers still get what the ellipsis hides.
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font_);
        QColor colour = Qt::white;
        colour.setAlphaF(static_cast<float>(opacity_));
        painter.setPen(colour);
        // Cut at each paint, so the result follows the current width.
        const QString shown = QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, width());
        painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QString text_;
    QFont font_;
    double opacity_;
};

// Scales its image into a 30 by 30 square with smooth filtering, whatever size the image has.
class BannerIcon : public QWidget {
public:
    explicit BannerIcon(QImage image) : image_(std::move(image)) { setFixedSize(30, 30); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), image_);
    }

private:
    QImage image_;
};

} // namespace

NotchBannerView::NotchBannerView(const AlertEvent& event, double topInset, bool attached, Actions actions, QWidget* parent)
    : QWidget(parent), attached_(attached), actions_(std::move(actions))
{
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QString::fromStdString(quorvel::tr("Quorvel alert")));
    auto* column = new QVBoxLayout(this);
    // The top margin keeps the row below the housing; when not attached the inset is 0 and the row
    // fills the view.
    column->setContentsMargins(0, static_cast<int>(topInset), 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(18, 0, 14, 0);
    row->setSpacing(12);
    column->addLayout(row);
    // The same sum as the height in BannerGeometry::placement(), so view and panel agree: an inset
    // of 32 gives 98 in both.
    setFixedHeight(static_cast<int>(topInset + BannerGeometry::rowHeight));

    IconCache& icons = IconCache::shared();
    // An alert without a bundle path shows the app's own icon.
    row->addWidget(new BannerIcon(event.bundlePath ? icons.icon(event.bundlePath, 32) : icons.appIcon(32)), 0,
                   Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Equal stretches above and below keep the two lines together in the middle of the row.
    texts->addStretch(1);
    texts->addWidget(new BannerLine(QString::fromStdString(event.title), 13.5, FontWeight::semibold, 1.0));
    texts->addWidget(new BannerLine(QString::fromStdString(event.detail), 12, FontWeight::regular, 0.62));
    texts->addStretch(1);
    // The texts alone stretch, so they take the width that icon and buttons leave.
    row->addLayout(texts, 1);
    later_ = new BannerButton(QString::fromStdString(quorvel::tr("Later")), false);
    connect(later_, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so each callback is tested first.
        if (actions_.onLater)
            actions_.onLater();
    });
    row->addWidget(later_, 0, Qt::AlignVCenter);
    if (event.actionTitle) {
        action_ = new BannerButton(QString::fromStdString(*event.actionTitle), true);
        connect(action_, &QAbstractButton::clicked, this, [this] {
            if (actions_.onAction)
                actions_.onAction();
        });
        row->addWidget(action_, 0, Qt::AlignVCenter);
    }
}

// Runs clockwise from the top left. Qt measures arc angles anticlockwise from three o'clock, so
// each sweep of -90 turns a corner clockwise. With a radius of 20 on a floating banner 422 wide,
// the top edge runs from x 20 to 402, and the first arc goes from there to the right edge, 20
// down.
QPainterPath NotchBannerView::outline(const QRectF& rect, bool attached)
{
    const double top = attached ? 0 : bottomRadius;
    const double r = bottomRadius;
    QPainterPath path;
    path.moveTo(rect.left() + top, rect.top());
    path.lineTo(rect.right() - top, rect.top());
    // Attached, the top radius is 0 and the upper corners stay square against the screen edge.
    if (top > 0)
        path.arcTo(QRectF(rect.right() - 2 * top, rect.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - r);
    path.arcTo(QRectF(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(rect.left() + r, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    path.lineTo(rect.left(), rect.top() + top);
    if (top > 0)
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * top, 2 * top), 180, -90);
    path.closeSubpath();
    return path;
}

void NotchBannerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline(QRectF(rect()), attached_), Qt::black);
}

// Moving onto one of the buttons does not count as leaving, since they are children of this view,
// so the hide stays cancelled there.
void NotchBannerView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (actions_.onHover)
        actions_.onHover(true);
}

void NotchBannerView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (actions_.onHover)
        actions_.onHover(false);
}

} // namespace quorvel
