/*
 * Shows text that is wrapped or shortened to the width the label currently has. The full text is
 * kept apart from what QLabel holds, and reflow derives the shown text from it again after a
 * change of text, line limit or size. Size hints are measured from the full text too, so an
 * earlier wrap or cut never feeds into the next one.
 */
#include "QuorvelApp/Screens/ProcessPanel/PanelText.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/ShownText.hpp"
#include "QuorvelApp/Design/WrappedLines.hpp"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace quorvel {

PanelText::PanelText(const QString& text, const FontStyle& font, DynamicColor color, Flow flow, bool selectable,
                     QWidget* parent)
    : QLabel(parent), full_(shownText(text)), color_(color), flow_(flow)
{
    setTextFormat(Qt::PlainText);
    // Line breaks are put in by reflow, so QLabel must not wrap a second time. The font is set
    // before reflow runs because the measuring uses it.
    setWordWrap(false);
    setFont(makeFont(font));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (selectable) {
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setCursor(Qt::IBeamCursor);
    }
    // Wrapped text grows to the height its width needs (a fixed height would cap it at the hint's).
    QSizePolicy policy(QSizePolicy::Ignored, flow == Flow::wrap ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    policy.setHeightForWidth(flow == Flow::wrap);
    setSizePolicy(policy);
    // The accessible name carries the full text, even where the label shows a shortened one.
    setAccessibleName(full_);
    reflow();
}

void PanelText::setFullText(const QString& text)
{
    QString shown = shownText(text);
    if (shown == full_)
        return;
    full_ = std::move(shown);
    setAccessibleName(full_);
    reflow();
    // Needed besides reflow: two long texts can shorten to the same shown string, and then no
    // setText tells the layout that the hints have changed.
    updateGeometry();
}

void PanelText::setColor(DynamicColor color)
{
    color_ = color;
    update();
}

void PanelText::setMaximumLines(int lines)
{
    // A negative limit is stored as 0.
    maximumLines_ = std::max(0, lines);
    reflow();
    updateGeometry();
}

int PanelText::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font());
    const auto lines = wrappedLines(full_, font(), width, maximumLines_).size();
    // Three lines at a spacing of 16.5 make 49.5, rounded up to 50 so the last line is not cut.
    return static_cast<int>(std::ceil(metrics.lineSpacing() * static_cast<double>(lines)));
}

QSize PanelText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(full_)));
    if (flow_ == Flow::wrap)
        return {std::min(width, 300), heightForWidth(std::min(width, 300))};
    return {width, static_cast<int>(std::ceil(metrics.height()))};
}

QSize PanelText::minimumSizeHint() const
{
    // Every flow can shrink to nothing across and keeps at least one line.
    return {0, static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
}

void PanelText::reflow()
{
    // The width can be zero or less before the first layout; at least 1 is passed on to the
    // measuring.
    const double width = std::max(1, contentsRect().width());
    QString shown;
    if (flow_ == Flow::wrap)
        shown = wrappedLines(full_, font(), width, maximumLines_).join(QLatin1Char('\n'));
    else
        shown = QFontMetricsF(font()).elidedText(full_, flow_ == Flow::elideMiddle ? Qt::ElideMiddle : Qt::ElideRight,
                                                 width);
    // QLabel's setText asks for a new layout, so setting an unchanged text on each resize would
    // cause needless layout passes.
    if (shown != text())
        setText(shown);
}

void PanelText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    reflow();
}

void PanelText::paintEvent(QPaintEvent* event)
{
    // Colours follow the appearance at drawing time, as every design component's do.
    const QColor wanted = color_.in(appearanceOf(this));
    // Setting the palette schedules another repaint, so it is done only when the colour differs;
    // otherwise each paint would request the next.
    if (palette().color(QPalette::WindowText) != wanted) {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, wanted);
        colours.setColor(QPalette::Text, wanted);
        setPalette(colours);
    }
    QLabel::paintEvent(event);
}

} // namespace quorvel
