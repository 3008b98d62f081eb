/*
 * Draws the preview as wrapped, coloured text on a rounded panel. lines() turns the model's newest
 * update into plain text, shownLines() arranges that into prompts and output, and layOut() wraps
 * it and adds up the height. Measuring and painting both go through layOut(), so the height asked
 * for and the drawing follow the same rules. Model signals trigger new measurements and repaints,
 * and each pass builds the text again.
 */
#include "QuorvelApp/Settings/TerminalPreview.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelCore/Ask/SharedVerdict.hpp"
#include "QuorvelCore/CLI/MacAnswers.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace quorvel {

namespace {

constexpr int padding = 16;
constexpr int lineGap = 5;

// shownLines() fills these by position, so the order of text, colour and weight must stay as it
// is.
struct Piece {
    QString text;
    QColor color;
    bool bold = false;
};
// One shown line: pieces drawn one after another; `gapAbove` adds to the spacing before it.
struct Line {
    std::vector<Piece> pieces;
    int gapAbove = 0;
};

QFont monoFont(bool bold)
{
    return monospacedFont(11.5, bold ? FontWeight::bold : FontWeight::regular);
}

// `opacity` runs from 0 to 1: the prompt uses 0.5, output 0.92 and the typed commands 1.
QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

// `word` colours only the first part of the headline. Without a headline or status lines, the
// second prompt follows the first directly.
std::vector<Line> shownLines(const SettingsText::TerminalLines& lines, const QColor& word)
{
    const QString prompt = QString::fromStdString(quorvel::tr("~ % "));
    std::vector<Line> shown;
    shown.push_back({{{prompt, white(0.5)}, {QStringLiteral("quorvel status"), white(1), true}}});
    if (lines.headline)
        shown.push_back({{{QString::fromStdString(lines.headline->first), word},
                          {QString::fromStdString(lines.headline->second), white(0.92)}}});
    for (const std::string& text : lines.status)
        shown.push_back({{{QString::fromStdString(text), white(0.92)}}});
    // The extra 10 sets the second command apart: with lineGap it starts 5 + 10 = 15 below the
    // line before it.
    shown.push_back({{{prompt, white(0.5)}, {QStringLiteral("quorvel why"), white(1), true}}, 10});
    for (const std::string& text : lines.why)
        shown.push_back({{{QString::fromStdString(text), white(0.92)}}});
    if (lines.reading)
        shown.push_back({{{QString::fromStdString(quorvel::tr("Reading your Mac\u2026")), white(0.6)}}});
    return shown;
}

} // namespace

TerminalPreview::TerminalPreview(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // New text can wrap to a different number of lines, so the parent layout is told to ask for
    // the height again before the repaint.
    connect(&model_, &AppModel::snapshotChanged, this, [this] {
        updateGeometry();
        update();
    });
    connect(&model_, &AppModel::verdictChanged, this, [this] { update(); });
}

SettingsText::TerminalLines TerminalPreview::lines(const AppModel& model)
{
    const std::shared_ptr<const Sampler::Update>& latest = model.latestUpdate();
    if (!latest)
        return SettingsText::terminalLines(std::nullopt, std::nullopt);
    // The answers read the update the model keeps; a large machine's pass is not copied for every draw.
    const std::shared_ptr<const Snapshot> snapshot(latest, &latest->snapshot);
    // `snapshot` points into the update but shares ownership of the whole of it, so it keeps the
    // update alive while the answers are worked out. The verdict and snapshot come from the same
    // update, so both answers describe one moment.
    const MacAnswers answers(snapshot, latest->verdict, SharedVerdict::from(latest->verdict, latest->snapshot),
                             model.guide());
    return SettingsText::terminalLines(answers.status().text, answers.why().text);
}

// States other than the two named here fall to the default colour.
QColor TerminalPreview::wordColour(HealthState state)
{
    switch (state) {
    case HealthState::needsLook:
        return QColor(255, 179, 64);
    case HealthState::actNow:
        return QColor(255, 105, 97);
    default:
        return QColor(48, 209, 88);
    }
}

// A null `painter` makes this a pure measurement. The texts come from the newest update, while the
// headline word's colour comes from the model's current verdict.
int TerminalPreview::layOut(int width, QPainter* painter) const
{
    const std::vector<Line> shown = shownLines(lines(model_), wordColour(model_.verdict().state));
    // The floor keeps wrapping workable in a very narrow widget: 400 wide leaves 368 for text, and
    // 60 wide gives 40 rather than 28.
    const double textWidth = std::max(40, width - 2 * padding);
    double y = padding;
    bool first = true;
    std::vector<QString> spoken;
    for (const Line& line : shown) {
        // The first line has no gap above it. If it is 14 high, it starts at 16 and an ordinary
        // next line at 16 + 14 + 5 = 35.
        if (!first)
            y += lineGap + line.gapAbove;
        first = false;
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const Piece& piece : line.pieces) {
            QTextCharFormat format;
            format.setFont(monoFont(piece.bold));
            format.setForeground(piece.color);
            // The range starts at the length gathered so far, so it must be recorded before the
            // piece is appended. After a prompt of 4 characters, "quorvel status" covers 14
            // characters from position 4.
            formats.push_back({static_cast<int>(text.size()), static_cast<int>(piece.text.size()), format});
            text += piece.text;
        }
        spoken.push_back(text);
        QTextLayout layout(text, monoFont(false));
        layout.setFormats(formats);
        layout.beginLayout();
        double height = 0;
        // At most two lines; the rest is cut.
        for (int i = 0; i < 2; ++i) {
            QTextLine textLine = layout.createLine();
            if (!textLine.isValid())
                break;
            // The width decides where the text breaks, so it is set before the line's height is
            // read and the next line is created.
            textLine.setLineWidth(textWidth);
            textLine.setPosition(QPointF(0, height));
            height += textLine.height();
        }
        layout.endLayout();
        if (painter)
            layout.draw(painter, QPointF(padding, y));
        y += height;
    }
    // The accessible name is set only while painting, and holds each line in full, including text
    // that the two-line limit leaves undrawn.
    if (painter)
        const_cast<TerminalPreview*>(this)->setAccessibleName(spoken.empty() ? QString() : QStringList(spoken.begin(), spoken.end()).join(QLatin1Char('\n')));
    // Rounding up keeps a fractional text height from cutting into the bottom padding.
    return static_cast<int>(std::ceil(y + padding));
}

int TerminalPreview::heightForWidth(int width) const
{
    return layOut(width, nullptr);
}

// Offers the height that the present text needs at a width of 400; a layout can then ask
// heightForWidth() for the real width.
QSize TerminalPreview::sizeHint() const
{
    return QSize(400, heightForWidth(400));
}

void TerminalPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, Theme::terminal.in(appearance));
    QPainterPath border;
    // The inset is half the pen's width, so the stroke's outer edge meets the widget's edge
    // instead of being cut; the radius shrinks by the same 0.25.
    border.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 11.75, 11.75);
    painter.setPen(QPen(Theme::terminalBorder.in(appearance), 0.5));
    painter.drawPath(border);
    // Clipping starts after the border is drawn, so it limits only the text to the rounded shape.
    painter.setClipPath(shape);
    layOut(width(), &painter);
}

} // namespace quorvel
