/*
 * Lays out the dark sidebar from top to bottom: the Ask button, the screens in groups with
 * headings, and the card of this Mac at the foot. A click only changes the model or asks it to
 * open the settings; the highlight follows when the model's signal reaches refresh. The parts
 * paint themselves from fixed measures and the Side colours of the theme, with no style sheet.
 */
#include "QuorvelApp/Window/Sidebar.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/IconCache.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Window/SidebarItem.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

const QColor accent(10, 100, 210);

// "YOUR MAC": a group heading.
class SectionHeading : public QWidget {
public:
    explicit SectionHeading(const std::string& title) : text_(QString::fromStdString(title).toUpper())
    {
        font_ = systemFont(10.5, FontWeight::semibold);
        font_.setLetterSpacing(QFont::AbsoluteSpacing, 0.74);
        // 18 above the text, 7 below it and the line height rounded up between them: a line of
        // 12.6 gives 18 + 13 + 7 = 38. paintEvent takes the same 25 off again to find the text's
        // rectangle, so the two must change together.
        setFixedHeight(18 + static_cast<int>(std::ceil(QFontMetricsF(font_).height())) + 7);
        setAccessibleName(text_);
        setAccessibleDescription(QStringLiteral("heading"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font_);
        painter.setPen(Theme::Side::section.toQColor());
        painter.drawText(QRectF(10, 18, width() - 20, height() - 25), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    QFont font_;
};

} // namespace

AskPill::AskPill(QWidget* parent) : QAbstractButton(parent)
{
    setFixedHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromStdString(quorvel::tr("Ask Quorvel")));
    setAccessibleDescription(QString::fromStdString(quorvel::tr("Control J")));
}

void AskPill::setOn(bool on)
{
    // refresh calls this on every model signal it listens to, so an unchanged value must not cause
    // a repaint.
    if (on == on_)
        return;
    on_ = on;
    update();
}

QSize AskPill::sizeHint() const
{
    return {212, 34};
}

// Limits clicks to the capsule; the corners of the rectangle outside its round ends do not count.
bool AskPill::hitButton(const QPoint& position) const
{
    return shapes::capsule(QRectF(rect())).contains(QPointF(position));
}

void AskPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free at the bottom, so the capsule is 33 high in a widget of 34.
    const QRectF bounds = QRectF(rect()).adjusted(0, 0, 0, -1);
    const QPainterPath capsule = shapes::capsule(bounds);
    // The shadow has to be drawn before the fill, which covers its inner part. The selected pill
    // is flat and white, without shadow or highlight.
    if (!on_) {
        QColor shadow = Theme::Side::pill.toQColor();
        shadow.setAlphaF(0.28f);
        shapes::drawShadow(painter, capsule, shadow, 7, QPointF(0, 4));
    }
    painter.fillPath(capsule, on_ ? QColor(Qt::white) : Theme::Side::pill.toQColor());
    if (!on_) {
        painter.save();
        // The clip keeps only the top 1.5 pixels of the outline, which turns the stroke into a
        // thin highlight along the upper edge.
        painter.setClipRect(QRectF(bounds.left(), bounds.top(), bounds.width(), 1.5));
        shapes::strokeInside(painter, bounds, bounds.height() / 2, 1, QColor(255, 255, 255, 46));
        painter.restore();
    }
    const QColor content = on_ ? accent : QColor(Qt::white);
    drawSymbol(painter, QRectF(14, (bounds.height() - 15) / 2, 15, 15), "sparkles", 12.5, FontWeight::medium, content);
    const QFont titleFont = systemFont(13, FontWeight::medium);
    painter.setFont(titleFont);
    painter.setPen(content);
    painter.drawText(QRectF(37, 0, width() - 37, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(quorvel::tr("Ask Quorvel")));

    // The key cap.
    const QFont capFont = systemFont(10.5, FontWeight::medium);
    const QString cap = QString::fromStdString(quorvel::tr("Ctrl J"));
    const QFontMetricsF metrics(capFont);
    const double capWidth = metrics.horizontalAdvance(cap) + 12;
    const double capHeight = metrics.height() + 6;
    // Placed from the right, 12 in from the edge: in a pill 212 wide, a text of 30 makes a cap of
    // 42 that starts at 158. The cap grows with its translated text.
    const QRectF capRect(width() - 12 - capWidth, (bounds.height() - capHeight) / 2, capWidth, capHeight);
    QColor capFill = on_ ? Theme::Side::pill.toQColor() : QColor(Qt::white);
    capFill.setAlphaF(on_ ? 0.12f : 0.16f);
    painter.fillPath(shapes::roundedRect(capRect, 6), capFill);
    QColor capText = on_ ? accent : QColor(Qt::white);
    if (!on_)
        capText.setAlphaF(0.75f);
    painter.setFont(capFont);
    painter.setPen(capText);
    painter.drawText(capRect, Qt::AlignCenter, cap);
}

ThisMacCard::ThisMacCard(const QString& modelName, const QString& detail, QWidget* parent)
    : QAbstractButton(parent), modelName_(modelName), detail_(detail)
{
    // Comes to 50, the height that sizeHint also gives.
    setFixedHeight(9 + 30 + 9 + 2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromStdString(quorvel::trf("%@, %@. Settings", modelName.toStdString(), detail.toStdString())));
}

QSize ThisMacCard::sizeHint() const
{
    return {212, 50};
}

void ThisMacCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture is asked for at 32 and drawn into a square of 30, so it needs smooth scaling.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    painter.fillPath(shapes::roundedRect(bounds, 12), Theme::Side::card.toQColor());
    painter.drawImage(QRectF(10, (height() - 30) / 2.0, 30, 30), IconCache::shared().thisMac(32));
    const double textLeft = 10 + 30 + 10;
    const double symbolLeft = width() - 10 - 16;
    // What remains between the picture and the symbol: at a width of 212 the text runs from 50 to
    // 182, which is 132. A very narrow card gives zero and not a negative width; longer texts end
    // in an ellipsis.
    const double textWidth = std::max(0.0, symbolLeft - 4 - textLeft);
    const QFont nameFont = systemFont(13, FontWeight::semibold);
    const QFont detailFont = systemFont(12);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF detailMetrics(detailFont);
    // Centres the two lines and the 1 pixel between them as one block.
    const double top = (height() - nameMetrics.height() - 1 - detailMetrics.height()) / 2;
    painter.setFont(nameFont);
    painter.setPen(QColor(242, 242, 247));
    painter.drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(modelName_, Qt::ElideRight, textWidth));
    painter.setFont(detailFont);
    painter.setPen(Theme::Side::caption.toQColor());
    painter.drawText(QRectF(textLeft, top + nameMetrics.height() + 1, textWidth, detailMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(detail_, Qt::ElideRight, textWidth));
    drawSymbol(painter, QRectF(symbolLeft, (height() - 16) / 2.0, 16, 16), "slider.horizontal.3", 13,
               FontWeight::regular, Theme::Side::caption.toQColor());
}

Sidebar::Sidebar(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setFixedWidth(fixedWidth);
    setAppearance(this, Appearance::dark);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 14, 12, 12);
    column->setSpacing(0);
    // Together with the top margin of 14 this keeps 44 pixels free for the window buttons, which
    // the main window lays over this corner.
    column->addSpacing(30);
    ask_ = new AskPill;
    connect(ask_, &QAbstractButton::clicked, this, [this] { model_.setScreen(Screen::ask); });
    column->addWidget(ask_);
    column->addSpacing(8);
    // The helper borrows the constructor's locals and must not outlive it. The click handler
    // inside does outlive it, so it copies the screen instead of referring to the loop variable.
    const auto addRows = [&](const std::vector<Screen>& group) {
        for (Screen screen : group) {
            auto* row = new SidebarItem(screen);
            connect(row, &QAbstractButton::clicked, this, [this, screen] { model_.setScreen(screen); });
            items_[screen] = row;
            column->addWidget(row);
        }
    };
    addRows(screens::top());
    column->addWidget(new SectionHeading(quorvel::tr("Your Mac")));
    addRows(screens::yourMac());
    column->addWidget(new SectionHeading(quorvel::tr("More")));
    addRows(screens::more());
    column->addStretch(1);
    column->addSpacing(8);
    // Read once: the card keeps these texts for the life of the sidebar, and refresh does not
    // touch them.
    const MachineInfo& machine = model_.machine();
    card_ = new ThisMacCard(QString::fromStdString(machine.modelName), QString::fromStdString(machine.detailLine()));
    connect(card_, &QAbstractButton::clicked, this, [this] { model_.openSettingsWindow(); });
    column->addWidget(card_);

    // The loop works because these signals share one signature. Whichever fires, everything is
    // refreshed, so a new source of row state only has to be added to this list.
    for (auto signal : {&AppModel::screenChanged, &AppModel::snapshotChanged, &AppModel::verdictChanged,
                        &AppModel::hasDataChanged, &AppModel::alertsChanged, &AppModel::startupCountChanged})
        connect(&model_, signal, this, [this] { refresh(); });
    // Sets the first highlight and accessories, since no signal has fired yet.
    refresh();
}

// Takes the whole state from the model each time and keeps none of its own, so the order and
// number of calls do not matter. On the Ask screen the pill is lit.
void Sidebar::refresh()
{
    ask_->setOn(model_.screen() == Screen::ask);
    for (const auto& [screen, row] : items_)
        row->setState(model_.screen() == screen, model_.sidebarAccessory(screen));
}

} // namespace quorvel
