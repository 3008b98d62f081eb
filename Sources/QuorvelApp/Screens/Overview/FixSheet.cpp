/*
 * Shows the progress and outcome of a fix, drawn anew from the model's FixSession whenever
 * fixChanged arrives. The constructor makes the fixed frame, with slots for the parts that vary;
 * refresh() turns the session into a FixSheetContent and fills them. The switch writes its state
 * back through setFix(), and the buttons call undoFix() and finishFix(), so the session itself
 * stays in the model. After each refresh the sheet asks the overlay around it to place it again,
 * because its height follows its content.
 */
#include "QuorvelApp/Screens/Overview/FixSheet.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/MutedMark.hpp"
#include "QuorvelApp/Design/StatusSymbol.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/TabularText.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Overview/FixSheetContent.hpp"
#include "QuorvelApp/Screens/Overview/ProgressRing.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Window/WindowOverlays.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A value drawn with digits of equal width, optionally struck through, in a given font and colour.
class FigureText : public QWidget {
public:
    FigureText(const QString& text, QFont font, DynamicColor color, bool struck, Qt::Alignment alignment)
        : text_(text), font_(std::move(font)), color_(color), alignment_(alignment)
    {
        font_.setStrikeOut(struck);
        // Mouse events pass through to whatever lies beneath the figure.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Rounded up, since a fraction of a pixel cut off would clip the last digit.
        return {static_cast<int>(std::ceil(tabularWidth(font_, text_))),
                static_cast<int>(std::ceil(QFontMetricsF(font_).height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font_);
        painter.setPen(color_.in(appearanceOf(this)));
        const QFontMetricsF metrics(font_);
        const double textWidth = tabularWidth(font_, text_);
        // Only the right-align flag is looked at; any other alignment starts at the left edge.
        const double x = alignment_ & Qt::AlignRight ? width() - textWidth : 0;
        // Centres the line of text vertically and then goes down by the ascent to the baseline.
        // With a height of 20, a text height of 16 and an ascent of 12, the baseline lies at 2 +
        // 12 = 14.
        const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
        drawTabularText(painter, QPointF(x, baseline), text_);
        if (font_.strikeOut()) {
            // Tabular digits are drawn glyph by glyph, so the strike line is drawn across the whole run.
            const double y = baseline - metrics.strikeOutPos();
            // Drawn at least one pixel thick, so the line does not fade away with fonts whose line
            // width is thinner. Half the thickness is taken off y to centre it on the strike
            // position.
            painter.fillRect(QRectF(x, y - metrics.lineWidth() / 2, textWidth, std::max(1.0, metrics.lineWidth())),
                             color_.in(appearanceOf(this)));
        }
    }

private:
    QString text_;
    QFont font_;
    DynamicColor color_;
    Qt::Alignment alignment_;
};

// One before → now line of the table, 44 high, with a separator along its top unless it is the first.
class TableRow : public QWidget {
public:
    // While the fix is being watched, the new value is grey and in regular weight. Once finished
    // it turns bold and takes the main label colour, and the old value is struck through.
    TableRow(const FixSheetRow& content, bool first, bool finished) : first_(first)
    {
        setFixedHeight(44);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(16, 0, 16, 0);
        line->setSpacing(14);
        line->addWidget(new TextLabel(q(content.label), Fonts::body13, Theme::label));
        line->addStretch(1);
        line->addWidget(new FigureText(q(content.before), makeFont(Fonts::body13), Theme::label3, finished, Qt::AlignLeft));
        line->addWidget(new SymbolView("arrow.right", 10, FontWeight::semibold, Theme::label3, QSizeF(12, 12)));
        // A value not yet measured shows as an ellipsis.
        auto* now = new FigureText(q(content.now.value_or("…")),
                                   systemFont(13, finished ? FontWeight::bold : FontWeight::regular),
                                   finished ? Theme::label : Theme::label3, false, Qt::AlignRight);
        // The same fixed width in every row lines up the arrows and the old values' right edges,
        // however long the new values are.
        now->setFixedWidth(92);
        line->addWidget(now);
        setAccessibleName(q(content.accessibilityLabel()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (first_)
            return;
        QPainter painter(this);
        // Starts at the text's left margin and runs to the right edge: in a row 300 wide it begins
        // at 16 and is 284 long.
        painter.fillRect(QRectF(16, 0, width() - 16, 1), Theme::separator.in(appearanceOf(this)));
    }

private:
    bool first_;
};

// A block of the grouped colour with rounded corners.
class GroupedBlock : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, Theme::grouped.in(appearanceOf(this)));
    }
};

// Takes a part off the sheet without destroying it on the spot. Hiding removes it from view and
// from the layout at once, while deleteLater() waits for the event loop, so a button whose own
// click led to the refresh outlives its signal. The caller's pointer is not cleared and must be
// set anew.
void discard(QWidget* widget)
{
    if (widget == nullptr)
        return;
    widget->hide();
    widget->deleteLater();
}

} // namespace

FixSheet::FixSheet(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 30, 32, 24);
    column->setSpacing(0);

    symbolSlot_ = new QWidget;
    symbolSlot_->setFixedSize(ProgressRing::diameter, ProgressRing::diameter);
    // The constructor installs the layout on the slot, which then owns it, so no pointer is kept.
    new QVBoxLayout(symbolSlot_);
    symbolSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(symbolSlot_, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    title_ = wrappedText(QString(), FontStyle{20, FontWeight::bold}, Theme::label);
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    title_->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(title_);
    column->addSpacing(8);

    detail_ = wrappedText(QString(), Fonts::body13, Theme::label2);
    detail_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // At most 400 wide, centred: the sheet's content is 496 wide.
    auto* detailRow = new QHBoxLayout;
    // Margins of 48 on both sides take 96 off the content width: 496 - 96 = 400.
    detailRow->setContentsMargins(48, 0, 48, 0);
    detailRow->addWidget(detail_);
    column->addLayout(detailRow);
    column->addSpacing(22);

    // Table, note and buttons are made anew on each change; they live in their own slots.
    tableSlot_ = new QVBoxLayout;
    noteSlot_ = new QVBoxLayout;
    for (QVBoxLayout* slot : {tableSlot_, noteSlot_}) {
        slot->setContentsMargins(0, 0, 0, 0);
        column->addLayout(slot);
    }

    auto* switchRow = new GroupedBlock;
    switchRow->setFixedHeight(46);
    auto* switchLine = new QHBoxLayout(switchRow);
    switchLine->setContentsMargins(16, 0, 16, 0);
    const QString tellMeText = q(quorvel::tr("Tell me if it comes back"));
    switchLine->addWidget(new TextLabel(tellMeText, Fonts::body13, Theme::label));
    switchLine->addStretch(1);
    tellMe_ = new ToggleSwitch(Theme::blue, tellMeText);
    connect(tellMe_, &QAbstractButton::toggled, this, [this](bool on) {
        // Nothing is written when no session exists or when the session already holds this value,
        // which spares a needless setFix().
        if (!model_.fix() || model_.fix()->tellMe == on)
            return;
        // The session is copied, changed and handed back whole, so the change reaches the model
        // through setFix() rather than behind its back.
        FixSession changed = *model_.fix();
        changed.tellMe = on;
        model_.setFix(std::move(changed));
    });
    switchLine->addWidget(tellMe_);
    column->addSpacing(14);
    column->addWidget(switchRow);
    column->addSpacing(20);
    buttonSlot_ = new QVBoxLayout;
    buttonSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(buttonSlot_);

    // Return presses Stop Watching or Done.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Qt has separate key codes for the main Return key and the keypad's Enter key, so each
        // gets its own shortcut.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // Looked up when the key is pressed, because refresh() replaces the button; a pointer
            // captured here would soon refer to a deleted one.
            if (finish_ != nullptr)
                finish_->click();
        });
    }

    connect(&model_, &AppModel::fixChanged, this, [this] { refresh(); });
    // Fills the sheet from the session that is already there, as fixChanged reports only later
    // changes.
    refresh();
}

QSize FixSheet::sizeHint() const
{
    // The wrapped texts grow taller as the sheet gets narrower, so the height must be asked for at
    // the sheet's own width. The plain size hint serves only a layout whose height does not depend
    // on width.
    const QLayout* column = layout();
    return {sheetWidth, column->hasHeightForWidth() ? column->totalHeightForWidth(sheetWidth)
                                                    : column->totalSizeHint().height()};
}

void FixSheet::paintEvent(QPaintEvent* event)
{
    // Part by part of what is to be painted (the rounded mask cuts it into many rectangles): each lies whole
    // within the clip, so the raster engine fills it outright instead of clipping it span by span.
    QPainter painter(this);
    const QColor pane = Theme::pane.in(appearanceOf(this));
    for (const QRect& part : event->region())
        painter.fillRect(part, pane);
}

void FixSheet::rebuildSymbol(int kind)
{
    // An unchanged kind keeps its widget, so during a fix the same ring gets new progress instead
    // of being replaced at each refresh.
    if (kind == symbolKind_)
        return;
    symbolKind_ = kind;
    if (symbol_ != nullptr) {
        symbol_->hide();
        symbol_->deleteLater();
    }
    // ring_ is set only while the symbol is a ring. Clearing it here keeps refresh() from sending
    // progress to a ring that is about to be deleted.
    ring_ = nullptr;
    const auto symbol = static_cast<FixSheetContent::Symbol>(kind);
    if (symbol == FixSheetContent::Symbol::ring)
        symbol_ = ring_ = new ProgressRing;
    else if (symbol == FixSheetContent::Symbol::improved)
        symbol_ = new StatusSymbol(Tone::ok, ProgressRing::diameter);
    else
        symbol_ = new MutedMark("equal", ProgressRing::diameter, 19); // unchanged
    symbolSlot_->layout()->addWidget(symbol_);
}

// Order matters within this function: the symbol is settled before progress is set, and old parts
// are discarded before their pointers are replaced.
void FixSheet::refresh()
{
    // Without a session the sheet keeps its last content instead of going blank.
    if (!model_.fix())
        return;
    const FixSession& session = *model_.fix();
    const FixSheetContent content = FixSheetContent::make(session);
    rebuildSymbol(static_cast<int>(content.symbol));
    // Checked after rebuildSymbol(), which decides whether there is a ring at all.
    if (ring_ != nullptr)
        ring_->setProgress(FixSheetContent::progress(session));
    title_->setText(q(content.title));
    detail_->setText(q(content.detail));

    discard(table_);
    auto* table = new GroupList;
    for (std::size_t i = 0; i < content.rows.size(); ++i)
        table->addRow(new TableRow(content.rows[i], i == 0, content.finished));
    table_ = table;
    tableSlot_->addWidget(table_);

    discard(note_);
    // Cleared because not every content has a note, and the loop near the end tests this pointer
    // before showing the part.
    note_ = nullptr;
    if (content.note) {
        note_ = new QWidget;
        auto* line = new QHBoxLayout(note_);
        line->setContentsMargins(4, 14, 4, 0);
        line->setSpacing(10);
        line->addWidget(new AppIcon(session.bundlePath, false, 20), 0, Qt::AlignTop);
        auto* text = wrappedText(q(*content.note), Fonts::body13, Theme::label3);
        line->addWidget(text, 1);
        noteSlot_->addWidget(note_);
    }

    // setChecked() emits toggled when the state changes, which would run the switch's handler as
    // if the person had flipped it. The blocker lasts until the function returns.
    const QSignalBlocker quiet(tellMe_);
    tellMe_->setChecked(session.tellMe);
    tellMe_->update();

    discard(buttons_);
    buttons_ = new QWidget;
    auto* line = new QHBoxLayout(buttons_);
    line->setContentsMargins(0, 0, 0, 0);
    // The previous Undo button goes away with its row, so the pointer must not survive when no new
    // one is offered.
    undo_ = nullptr;
    if (content.offersUndo) {
        undo_ = new CapsuleButton(q(quorvel::tr("Undo")), {CapsuleButtonStyle::Kind::secondary, CapsuleButtonStyle::Size::large});
        undo_->setToolTip(q(content.undoHelp));
        connect(undo_, &QAbstractButton::clicked, this, [this] { model_.undoFix(); });
        line->addWidget(undo_);
    }
    // Keeps the finishing button at the right edge whether or not Undo stands at the left.
    line->addStretch(1);
    // The Return shortcuts click whatever finish_ points to, so it must be replaced in the same
    // pass that discards the old row.
    finish_ = new CapsuleButton(q(content.finishTitle),
                                {content.finished ? CapsuleButtonStyle::Kind::primary : CapsuleButtonStyle::Kind::secondary,
                                 CapsuleButtonStyle::Size::large});
    connect(finish_, &QAbstractButton::clicked, this, [this] { model_.finishFix(); });
    line->addWidget(finish_);
    buttonSlot_->addWidget(buttons_);
    // Parts made while the sheet is on screen count for its size only once shown.
    for (QWidget* part : {table_, note_, buttons_})
        if (part != nullptr && isVisible())
            part->show();
    // Announces the changed size hint to a parent layout, if there is one; the overlay is handled
    // separately below.
    updateGeometry();
    // The overlay sizes the sheet from its size hint, which changes with the texts and rows; it places the
    // sheet again once this change is laid out.
    QTimer::singleShot(0, this, [this] {
        // With any other parent, or none, the cast gives null and the sheet stays where it is.
        if (auto* overlay = dynamic_cast<SheetOverlay*>(parentWidget())) {
            // Taken before place() so that the old and new positions can be compared.
            const QRect before = geometry();
            overlay->place();
            // Its backdrop and shadow are redrawn only when the sheet really moved or changed size.
            if (geometry() != before)
                overlay->update();
        }
    });
}

} // namespace quorvel
