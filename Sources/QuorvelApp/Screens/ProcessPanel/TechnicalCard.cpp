/*
 * Builds a scrolling body of text sections above a bar of buttons that stays in place. The body is
 * put together by the free functions here, each turning part of a TechnicalCardText into new
 * widgets that are replaced, not updated, when the text changes. show() compares the new text with
 * the one it holds, updates the bar directly and swaps the body only if something outside the bar
 * differs. The buttons call the functions handed over at construction.
 */
#include "QuorvelApp/Screens/ProcessPanel/TechnicalCard.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/ProcessPanel/CardScroll.hpp"
#include "QuorvelApp/Screens/ProcessPanel/CardSection.hpp"
#include "QuorvelApp/Screens/ProcessPanel/PanelText.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr FontStyle rowFont{12.5};
constexpr FontStyle commandFont{11, FontWeight::regular, FontDesign::monospaced};
// Each row is a layout of its own, so only this shared label width lines the values up in a
// column.
constexpr int labelColumn = 112;

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A rounded fill behind its children.
class GroupedBox : public QWidget {
public:
    GroupedBox() = default;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up at each paint, so a repaint after a switch between light and
        // dark uses the right one.
        painter.fillPath(shapes::roundedRect(QRectF(rect()), 10), Theme::grouped.in(appearanceOf(this)));
    }
};

// Starts a row with its label and leaves the value to the caller. The layout has no parent yet, so
// the caller must add it to another layout, which then owns it.
QHBoxLayout* rowLayout(const std::string& label)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* name = new TextLabel(q(label), rowFont, Theme::label3);
    name->setFixedWidth(labelColumn);
    row->addWidget(name, 0, Qt::AlignVCenter);
    return row;
}

// One labelled line; the value on one line, shortened in the middle, with an optional quieter suffix.
QHBoxLayout* row(const std::string& label, const std::string& value, const FontStyle& font = rowFont,
                 const std::string& suffix = {}, const FontStyle& suffixFont = rowFont, bool selectable = false)
{
    QHBoxLayout* line = rowLayout(label);
    auto* shown = new PanelText(q(value), font, Theme::label, PanelText::Flow::elideMiddle, selectable);
    // With a suffix the value takes only its own width, so the suffix follows it directly.
    shown->setSizePolicy(suffix.empty() ? QSizePolicy::Ignored : QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Exactly one item after the label gets the stretch: the value when it stands alone, otherwise
    // the suffix. Without that, the spare width would not all end up on the right of the text.
    line->addWidget(shown, suffix.empty() ? 1 : 0, Qt::AlignVCenter);
    if (!suffix.empty())
        line->addWidget(new TextLabel(q(suffix), suffixFont, Theme::label3), 1, Qt::AlignVCenter);
    return line;
}

// Keeps the side margins at 20 for the sections that use it, the same as the header, so their text
// starts on one edge.
CardSection* block(int vertical, int spacing = 6)
{
    return new CardSection(QMargins(20, vertical, 20, vertical), spacing);
}

TextLabel* blockTitle(const std::string& title)
{
    auto* label = new TextLabel(q(title), Fonts::sectionTitle, Theme::label);
    label->setContentsMargins(0, 0, 0, 2);
    return label;
}

QWidget* header(const TechnicalCardText& text)
{
    auto* strip = new QWidget;
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(20, 18, 20, 12);
    line->setSpacing(12);
    line->addWidget(new AppIcon(text.iconPath, false, 40), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto* name = new PanelText(q(text.name), FontStyle{14, FontWeight::semibold}, Theme::label, PanelText::Flow::wrap,
                               false);
    // A very long name is held to two lines so that it can't push the rows far down.
    name->setMaximumLines(2);
    titles->addWidget(name);
    // An empty subtitle gets no widget at all, otherwise the column would keep its spacing and an
    // empty line under the name.
    if (!text.subtitle.empty()) {
        auto* subtitle =
            new PanelText(q(text.subtitle), Fonts::caption12, Theme::label3, PanelText::Flow::wrap, false);
        subtitle->setMaximumLines(2);
        titles->addWidget(subtitle);
    }
    line->addLayout(titles, 1);
    return strip;
}

// The rows show the presenter's texts as they come, dashes for missing values included, so the
// list keeps its length and order from one update to the next. Only the note at the end comes and
// goes.
QWidget* identity(const TechnicalCardText& text)
{
    CardSection* section = block(12);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    rows->addLayout(row(quorvel::tr("PID"), text.pid, Fonts::mono12));
    // A parent found in the snapshot arrives as a name with its number as the suffix, so only the
    // suffix is monospaced. Otherwise the main text is the bare number or a dash and takes that
    // font itself.
    if (text.parentNamed)
        rows->addLayout(row(quorvel::tr("Parent"), text.parent.main, rowFont, text.parent.suffix, Fonts::mono12));
    else
        rows->addLayout(row(quorvel::tr("Parent"), text.parent.main, Fonts::mono12));
    rows->addLayout(row(quorvel::tr("User"), text.user));
    const FontStyle digits{12.5, FontWeight::regular, FontDesign::standard, true};
    rows->addLayout(row(quorvel::tr("Started"), text.started, digits));
    rows->addLayout(row(quorvel::tr("CPU time"), text.cpuTime, digits));
    rows->addLayout(row(quorvel::tr("% CPU"), text.cpu, digits));
    rows->addLayout(row(quorvel::tr("Threads"), text.threads, digits));
    rows->addLayout(row(quorvel::tr("Memory"), text.memory.main, digits, text.memory.suffix));
    rows->addLayout(row(quorvel::tr("Energy"), text.energy, digits));
    if (text.estimateNote) {
        auto* note = new PanelText(q(*text.estimateNote), Fonts::caption12, Theme::label3, PanelText::Flow::wrap,
                                   false);
        rows->addWidget(note);
    }
    section->content()->addLayout(rows);
    return section;
}

// Where the program came from, as Linux knows it: its package, whether its checksums still match, its sandbox.
QWidget* origin(const TechnicalCardText& text)
{
    CardSection* section = block(12);
    section->content()->addWidget(blockTitle(quorvel::tr("Where it came from")));
    // While the details are still being read, one waiting line stands in for the rows and the
    // fields below are not looked at. Once originKnown turns true the text differs from the held
    // one, so show() builds the section again with its rows.
    if (!text.originKnown) {
        section->content()->addWidget(new TextLabel(q(quorvel::tr("Checking its package\u2026")), rowFont, Theme::label3));
        return section;
    }
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    // The last argument makes the package name selectable, so it can be copied. It is the one row
    // that asks for this.
    rows->addLayout(row(quorvel::tr("Package"), text.package, Fonts::mono12, {}, rowFont, true));
    rows->addLayout(row(quorvel::tr("From"), text.origin));
    // Put together by hand because row() makes plain text, while this value is a StatusWord that
    // carries a tone and sometimes a tooltip. The stretch after it keeps the word next to its
    // label.
    QHBoxLayout* word = rowLayout(quorvel::tr("Checksums"));
    auto* status = new StatusWord(q(text.checksums.text), text.checksums.tone, 12);
    if (!text.checksums.help.empty())
        status->setToolTip(q(text.checksums.help));
    word->addWidget(status, 0, Qt::AlignVCenter);
    word->addStretch(1);
    rows->addLayout(word);
    rows->addLayout(row(quorvel::tr("Sandbox"), text.sandbox));
    section->content()->addLayout(rows);
    return section;
}

QWidget* commandLine(const TechnicalCardText& text)
{
    CardSection* section = block(12);
    section->content()->addWidget(blockTitle(quorvel::tr("Command line")));
    auto* box = new GroupedBox;
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(11, 9, 11, 9);
    // Selectable like the package name, which is why show() avoids rebuilding the body needlessly.
    // The limit below keeps a command with hundreds of arguments from filling the card.
    auto* line = new PanelText(q(text.commandLine), commandFont, Theme::label2, PanelText::Flow::wrap, true);
    line->setMaximumLines(4);
    line->setObjectName(QStringLiteral("commandLine"));
    inside->addWidget(line);
    section->content()->addWidget(box);
    return section;
}

// Unlike row(), the count sits at the right edge: the stretch between the two labels takes all the
// spare width.
QWidget* countRow(const std::string& label, const std::string& count)
{
    auto* strip = new QWidget;
    strip->setMinimumHeight(34);
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new TextLabel(q(label), Fonts::body13, Theme::label), 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(new TextLabel(q(count), FontStyle{12, FontWeight::regular, FontDesign::standard, true},
                                  Theme::label3),
                    0, Qt::AlignVCenter);
    return strip;
}

QWidget* counts(const TechnicalCardText& text)
{
    // No spacing here, because each count row brings its own minimum height of 34 and the hairline
    // should sit directly between the two.
    CardSection* section = block(4, 0);
    section->content()->addWidget(countRow(quorvel::tr("Open files"), text.openFiles));
    section->content()->addWidget(new Hairline(Theme::separator));
    section->content()->addWidget(countRow(quorvel::tr("Network connections"), text.connections));
    return section;
}

CapsuleButton* smallButton(const std::string& title, CapsuleButtonStyle::Kind kind)
{
    return new CapsuleButton(q(title), CapsuleButtonStyle{kind, CapsuleButtonStyle::Size::small, false});
}

} // namespace

// The bar is created before buildBar() runs, since that fills the bar's content. It sits beside
// the scroll area in the layout, not inside it, so the buttons stay in view however far the body
// is scrolled. The body stays empty until the first show().
TechnicalCard::TechnicalCard(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), scroll_(new QScrollArea(this)), bar_(new CardSection(QMargins(20, 12, 20, 18), 0))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The body follows the width of the viewport, which is what makes its texts wrap or shorten.
    // With the horizontal bar off, anything wider would be out of reach.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);
    layout->addWidget(bar_);
    buildBar();
}

void TechnicalCard::buildBar()
{
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    bar_->content()->addLayout(line);
    CapsuleButton* sample = smallButton(quorvel::tr("Sample"), CapsuleButtonStyle::Kind::secondary);
    sample->setToolTip(q(quorvel::tr("Records what the process is doing for 3 seconds and opens the report.")));
    // The only button kept as a member, because show() changes its title later; the other titles
    // stay as set here.
    suspend_ = smallButton(quorvel::tr("Suspend"), CapsuleButtonStyle::Kind::secondary);
    CapsuleButton* quit = smallButton(quorvel::tr("Quit"), CapsuleButtonStyle::Kind::secondary);
    CapsuleButton* force = smallButton(quorvel::tr("Force Quit"), CapsuleButtonStyle::Kind::danger);
    sample->setObjectName(QStringLiteral("sample"));
    suspend_->setObjectName(QStringLiteral("suspend"));
    quit->setObjectName(QStringLiteral("quit"));
    force->setObjectName(QStringLiteral("forceQuit"));
    line->addWidget(sample);
    line->addWidget(suspend_);
    // Splits the bar in two: Sample and Suspend on the left, the two buttons that end the process
    // on the right.
    line->addStretch(1);
    line->addWidget(quit);
    line->addWidget(force);
    connect(sample, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so each handler checks first and a missing action
        // makes its button do nothing.
        if (actions_.sample)
            actions_.sample();
    });
    connect(suspend_, &QAbstractButton::clicked, this, [this] {
        if (actions_.toggleSuspend)
            actions_.toggleSuspend();
    });
    connect(quit, &QAbstractButton::clicked, this, [this] {
        if (actions_.quit)
            actions_.quit(false);
    });
    // Shares one action with Quit; the argument alone tells them apart, true meaning force.
    connect(force, &QAbstractButton::clicked, this, [this] {
        if (actions_.quit)
            actions_.quit(true);
    });
}

void TechnicalCard::show(const TechnicalCardText& text)
{
    // built_ is needed because a first text equal to the default one would otherwise count as
    // already shown and leave the card empty.
    if (built_ && text == text_)
        return;
    // The bar's state alone changes without rebuilding the body (and losing a text selection in it).
    TechnicalCardText before = text_;
    // With the two bar fields taken from the new text, any difference left lies in the body. A new
    // field that only the bar shows must be copied here too, or each change to it would rebuild
    // the body. Pausing still rebuilds, since the presenter also adds a word to the subtitle.
    before.actionsEnabled = text.actionsEnabled;
    before.suspendTitle = text.suspendTitle;
    const bool bodyChanged = !built_ || before != text;
    text_ = text;
    built_ = true;
    if (suspend_->text() != q(text.suspendTitle)) {
        suspend_->setText(q(text.suspendTitle));
        // The titles differ in width, so the layout is told to ask the button for its size again.
        suspend_->updateGeometry();
    }
    // Disabling the bar disables every button inside it, so none needs a state of its own.
    bar_->setEnabled(text.actionsEnabled);
    if (!bodyChanged)
        return;
    cardScroll::replaceBody(*scroll_, build(text));
}

// Returns a body without a parent, to be handed straight to the scroll area.
QWidget* TechnicalCard::build(const TechnicalCardText& text)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(text));
    column->addWidget(identity(text));
    column->addWidget(origin(text));
    column->addWidget(commandLine(text));
    column->addWidget(counts(text));
    // Takes up the spare height when the sections are shorter than the viewport, so they stay
    // together at the top.
    column->addStretch(1);
    return body;
}

} // namespace quorvel
