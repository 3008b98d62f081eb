// Geometry and colours other views rely on: button heights and paddings, picker height, meter widths, card
// and list corners and insets, status marks; a new text of the same size is repainted without a new layout.

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/FittingText.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/LinkButton.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/StatusSymbol.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/SurfaceMetrics.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToolbarButton.hpp"

#include "QtApp.hpp"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

using Kind = CapsuleButtonStyle::Kind;
using Size = CapsuleButtonStyle::Size;

// Lays a widget out at a given width inside a plain parent and returns it after the layout ran.
void layOut(QWidget& host, int width)
{
    // The attribute lets show() run the polishing and layout of a visible widget without a window
    // appearing on the screen.
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.resize(width, host.sizeHint().height());
    host.show();
    // Activating the layout places the children now instead of at a later event, so the tests can
    // read sizes and positions right after the call. The host must already have a layout, as the
    // pointer is used unchecked.
    host.layout()->activate();
}

TEST(CapsuleButton, HeightAndPaddingPerSize)
{
    testing::qtApp();
    struct Row {
        Size size;
        CapsuleMetrics metrics;
    };
    // The three metrics are font size, horizontal padding and height, in the order in which the
    // checks below use them.
    for (const Row& row :
         {Row{Size::small, {12, 10, 24}}, Row{Size::regular, {13, 14, 28}}, Row{Size::large, {14, 18, 34}}}) {
        EXPECT_EQ(buttons::capsuleMetrics(row.size), row.metrics);
        CapsuleButton button(QStringLiteral("Quit Safari"), {Kind::primary, row.size, false});
        // The title is measured in the very font the button should use, so the expected width
        // follows the fonts of the machine. Only the text is rounded up, then the padding is added
        // on both sides: a regular title measuring 70.3 would give 71 + 2 * 14 = 99.
        const double label = QFontMetricsF(systemFont(row.metrics.fontSize, FontWeight::medium))
                                 .horizontalAdvance("Quit Safari");
        EXPECT_EQ(button.sizeHint().height(), row.metrics.height);
        EXPECT_EQ(button.sizeHint().width(),
                  static_cast<int>(std::ceil(label) + 2 * row.metrics.horizontalPadding));
        EXPECT_EQ(button.font().pixelSize(), static_cast<int>(row.metrics.fontSize));
    }
}

TEST(CapsuleButton, FullWidthFillsItsColumnAtItsHeight)
{
    testing::qtApp();
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both buttons differ only in the last style field, the full width flag. The layout hands them
    // to the column as children, so the column deletes them and the test must not.
    auto* full = new CapsuleButton(QStringLiteral("Open Quorvel"), {Kind::primary, Size::large, true});
    auto* natural = new CapsuleButton(QStringLiteral("Open Quorvel"), {Kind::primary, Size::large, false});
    layout->addWidget(full);
    // The left alignment stops the layout from stretching this button, so it shows the natural
    // width against which the full one is compared.
    layout->addWidget(natural, 0, Qt::AlignLeft);
    layOut(column, 300);
    EXPECT_EQ(full->size(), QSize(300, 34));
    EXPECT_EQ(natural->size(), natural->sizeHint());
    EXPECT_LT(natural->width(), 300);
}

TEST(CapsuleButton, ColoursPerKindAndOpacityRules)
{
    // Colours are compared as dynamic pairs, title first and fill second, not as resolved values,
    // so one check covers the light and the dark appearance together.
    EXPECT_EQ(buttons::capsuleColors(Kind::primary), (CapsuleColors{fixedColor(rgba::white), Theme::blue}));
    EXPECT_EQ(buttons::capsuleColors(Kind::secondary), (CapsuleColors{Theme::label, Theme::fill}));
    EXPECT_EQ(buttons::capsuleColors(Kind::danger), (CapsuleColors{Theme::redText, Theme::redTint}));
    EXPECT_EQ(buttons::capsuleColors(Kind::dark), (CapsuleColors{Theme::pane, Theme::label}));
    // enabled, pressed -> opacity; disabled wins over pressed.
    EXPECT_EQ(buttons::capsuleOpacity(true, false), 1.0);
    EXPECT_EQ(buttons::capsuleOpacity(true, true), 0.75);
    EXPECT_EQ(buttons::capsuleOpacity(false, true), 0.5);
    EXPECT_EQ(buttons::capsuleOpacity(false, false), 0.5);
    EXPECT_EQ(buttons::linkOpacity(true), 0.6);
    EXPECT_EQ(buttons::linkOpacity(false), 1.0);
}

TEST(CapsuleButton, ClicksCountOnTheCapsuleOnly)
{
    testing::qtApp();
    // The button is never shown; it is given its hinted size, because the two points clicked below
    // are chosen for a capsule 28 high.
    CapsuleButton button(QStringLiteral("Done"), {Kind::dark, Size::regular, false});
    button.resize(button.sizeHint());
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    // Press and release are sent straight to the button and handled before sendEvent returns, so
    // the count is up to date after each call. Both are needed, as a button reports a click on
    // release and only after a press it accepted.
    auto click = [&](QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &press);
        QCoreApplication::sendEvent(&button, &release);
    };
    // With a height of 28 the round end has radius 14 and its centre at (14, 14). The point (4,
    // 14) is 10 from that centre and counts. The point (0.5, 0.5) lies inside the widget's
    // rectangle but about 19 from the centre, so it must not count.
    click(QPointF(4, 14));    // padding beside the title, inside the capsule
    click(QPointF(0.5, 0.5)); // the corner outside the round end
    EXPECT_EQ(clicks, 1);
}

TEST(ToolbarButton, IconOnlyIsThirtyByTwentyEightElseLabelPlusTwentyFour)
{
    testing::qtApp();
    ToolbarButton icon("bubble.left", QStringLiteral("Ask Quorvel"), true);
    EXPECT_EQ(icon.sizeHint(), QSize(30, 28));
    // With no text on show, the title still has to reach assistive technologies as the accessible
    // name.
    EXPECT_EQ(icon.accessibleName(), QStringLiteral("Ask Quorvel"));

    ToolbarButton labelled("square.and.arrow.up", QStringLiteral("Share Report"), false);
    const double title =
        QFontMetricsF(systemFont(13, FontWeight::medium)).horizontalAdvance(QStringLiteral("Share Report"));
    // The label is the symbol's frame, the gap and the title, added up unrounded. The sum is
    // rounded up once and 24 is added for the two sides together; rounding the title by itself
    // could come out differently.
    const double label = toolbarButton::symbolFrame + toolbarButton::labelSpacing + title;
    EXPECT_EQ(labelled.sizeHint().height(), 28);
    EXPECT_EQ(labelled.sizeHint().width(), static_cast<int>(std::ceil(label) + 24));
}

TEST(SegmentedPicker, TwentyEightHighAndHighlightFollowsTheBoundValue)
{
    testing::qtApp();
    // Each option pairs the value that is reported and matched with the title that is drawn. The
    // last argument is a value, not an index, so "day" selects index 1.
    SegmentedPicker picker({{QStringLiteral("hour"), QStringLiteral("1 Hour")},
                            {QStringLiteral("day"), QStringLiteral("24 Hours")},
                            {QStringLiteral("week"), QStringLiteral("7 Days")}},
                           QStringLiteral("day"));
    EXPECT_EQ(picker.sizeHint().height(), 28);
    EXPECT_EQ(picker.selectedIndex(), 1);

    const QFontMetricsF metrics(systemFont(12, FontWeight::medium));
    const std::vector<QRectF> frames = picker.segmentFrames();
    ASSERT_EQ(frames.size(), 3u);
    // The track shows 2 around the segments, which explains the numbers here: 2 + 24 + 2 makes the
    // height of 28, and the picker ends 2 after the right edge of its last segment.
    EXPECT_EQ(frames[0].topLeft(), QPointF(2, 2));
    EXPECT_EQ(frames[0].height(), 24);
    // Each title is rounded up before its padding of 24 is added, so the first segment has a whole
    // width and the second begins exactly where it ends.
    EXPECT_EQ(frames[0].width(), std::ceil(metrics.horizontalAdvance(QStringLiteral("1 Hour"))) + 24);
    EXPECT_EQ(frames[1].left(), frames[0].right());
    EXPECT_EQ(picker.sizeHint().width(), static_cast<int>(std::ceil(frames[2].right() + 2)));

    // Set from elsewhere: the highlight moves without a tap; a value of no option highlights nothing.
    picker.setSelection(QStringLiteral("week"));
    EXPECT_EQ(picker.selectedIndex(), 2);
    picker.setSelection(QStringLiteral("month"));
    EXPECT_EQ(picker.selectedIndex(), -1);

    // A tap reports the segment's value; the highlight moves only when the caller takes it (sets it back).
    // The segment's checked state carries the selection to assistive technologies.
    QVariant reported;
    // This flag plays the caller's decision: while false, the callback only records the value;
    // once true, it also sets the selection back on the picker, which is what moves the highlight.
    bool accept = false;
    picker.setOnSelect([&](const QVariant& value) {
        reported = value;
        if (accept)
            picker.setSelection(value);
    });
    picker.resize(picker.sizeHint());
    QAbstractButton* hour = picker.segments()[0];
    // The frames were read before the resize, so this also shows that the child button sits where
    // the picker computed its segment, and that a tap at the button's centre hits the intended
    // one.
    EXPECT_EQ(hour->geometry(), frames[0].toRect());
    const QPointF at(hour->width() / 2.0, hour->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, hour->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, hour->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // The selection was last set to a value of no option, so it is put back to "day" first. The
    // refused tap on "hour" then has a definite index, 1, to stay at.
    picker.setSelection(QStringLiteral("day"));
    QCoreApplication::sendEvent(hour, &press);
    QCoreApplication::sendEvent(hour, &release);
    EXPECT_EQ(reported, QVariant(QStringLiteral("hour")));
    EXPECT_EQ(picker.selectedIndex(), 1); // refused: the highlight stays
    EXPECT_FALSE(hour->isChecked());
    accept = true;
    QCoreApplication::sendEvent(hour, &press);
    QCoreApplication::sendEvent(hour, &release);
    EXPECT_EQ(picker.selectedIndex(), 0);
    // The interface is asked for after the accepted tap, so its state must show the new selection,
    // and the third segment must report itself unchecked.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(hour);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().checked);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("1 Hour"));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(picker.segments()[2])->state().checked);

    // Tapping the selected segment keeps it selected.
    QCoreApplication::sendEvent(hour, &press);
    QCoreApplication::sendEvent(hour, &release);
    // A checkable button normally toggles when it is clicked, which would clear the segment here.
    // The selection must win over that toggle.
    EXPECT_TRUE(hour->isChecked());
}

TEST(SegmentedPicker, NoOptionsShowsTheTrackOnly)
{
    testing::qtApp();
    SegmentedPicker picker({}, QVariant());
    // Without segments only the track's inset is left: 2 on either side gives the width of 4,
    // while the height stays that of a filled picker.
    EXPECT_EQ(picker.sizeHint(), QSize(4, 28));
    EXPECT_EQ(picker.selectedIndex(), -1);
}

TEST(Meter, FillNeverNarrowerThanItsHeight)
{
    struct Row {
        double value;
        double fill;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The width is the value's share of 200, held between 6 and 200: 0.01 would give 2 and is
    // raised to 6, and 1.5 stops at 200. Infinity gives the minimum like a value that is not a
    // number, not a full bar.
    for (const Row& row : {Row{0.5, 100}, Row{0.01, 6}, Row{0, 6}, Row{1.5, 200}, Row{-0.3, 6}, Row{1, 200},
                           Row{nan, 6}, Row{inf, 6}})
        EXPECT_DOUBLE_EQ(surfaces::meterFillWidth(row.value, 200, 6), row.fill) << row.value;
}

TEST(Meter, ReadsTheUnclampedWholePercent)
{
    struct Row {
        double value;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The percent is cut, not rounded, so 0.999 reads 99 and does not claim to be full. Values
    // outside 0 to 1 are read as they are, unlike the drawn width. What cannot become a whole
    // number, such as infinity or 1e300, reads 0.
    for (const Row& row :
         {Row{0.999, "99 percent"}, Row{0.5, "50 percent"}, Row{1.2, "120 percent"}, Row{-0.1, "-10 percent"},
          Row{0, "0 percent"}, Row{nan, "0 percent"},
          Row{std::numeric_limits<double>::infinity(), "0 percent"}, Row{1e300, "0 percent"}})
        EXPECT_EQ(surfaces::meterAccessibilityValue(row.value), row.text) << row.value;
}

TEST(Meter, WidgetTakesItsWidthAndFixedHeight)
{
    testing::qtApp();
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* meter = new Meter(0.5, 6, Theme::blue);
    layout->addWidget(meter);
    layOut(row, 200);
    EXPECT_EQ(meter->size(), QSize(200, 6));
    // The fill follows the width the layout gave the meter, half of 200, so this holds only after
    // the layout has run.
    EXPECT_DOUBLE_EQ(meter->fillWidth(), 100);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(meter);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("50 percent"));
    ASSERT_NE(accessible->valueInterface(), nullptr);
    EXPECT_EQ(accessible->valueInterface()->currentValue().toLongLong(), 50);
    // The interface obtained before the change is read again afterwards, so the spoken value must
    // come from the meter's current state and not from a copy taken at creation.
    meter->setValue(1.2);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("120 percent"));
}

// Decorations that repeat the text beside them are skipped by screen readers.
TEST(Accessibility, StatusSymbolAndAppIconAreHidden)
{
    testing::qtApp();
    QWidget row;
    auto* badge = new StatusSymbol(Tone::warn, 20, &row);
    auto* icon = new AppIcon(std::nullopt, false, 16, &row);
    auto* word = new StatusWord(QStringLiteral("Needs a look"), Tone::warn, 13, false, &row);
    row.setAttribute(Qt::WA_DontShowOnScreen);
    // The row has to be shown first: an unshown widget counts as invisible in any case, and the
    // checks on the two decorations would pass without proving anything.
    row.show();
    for (QWidget* hidden : {static_cast<QWidget*>(badge), static_cast<QWidget*>(icon)}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(hidden);
        ASSERT_NE(accessible, nullptr);
        EXPECT_TRUE(accessible->state().invisible);
        EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
    }
    // The word beside them, under the same shown parent, is the counterexample: it must stay
    // visible and named, so the hiding belongs to the decorations and not to the row.
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(word);
    EXPECT_FALSE(readable->state().invisible);
    EXPECT_EQ(readable->text(QAccessible::Name), QStringLiteral("Needs a look"));
}

TEST(Card, FullWidthWithContentInsetByItsPadding)
{
    testing::qtApp();
    EXPECT_EQ(surfaces::cardCornerRadius, 14);
    EXPECT_EQ(surfaces::groupListCornerRadius, 12);
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(QMargins(16, 16, 16, 16));
    auto* text = new TextLabel(QStringLiteral("Short"), Fonts::body13, Theme::label);
    // Content goes into the card's own layout, which applies the margins given above. The label
    // therefore starts at (16, 16), and the card is 16 + 16 = 32 higher than its text.
    card->content()->addWidget(text);
    layout->addWidget(card);
    layOut(column, 400);
    EXPECT_EQ(card->width(), 400);
    EXPECT_EQ(text->pos(), QPoint(16, 16));
    EXPECT_EQ(card->height(), text->height() + 32);
}

// Extra line spacing adds between wrapped lines only: one line keeps one line's height.
TEST(TextLabel, LineSpacingAddsBetweenWrappedLines)
{
    testing::qtApp();
    const QString words = QStringLiteral("Firefox is using 47% of your computer while it builds a project, which is "
                                         "normal and stops on its own when the build is done.");
    TextLabel plain(words, Fonts::bodyLarge, Theme::label2);
    plain.setWrapping(true);
    TextLabel spaced(words, Fonts::bodyLarge, Theme::label2);
    spaced.setWrapping(true);
    spaced.setLineSpacing(4);
    const double lineHeight = QFontMetricsF(makeFont(Fonts::bodyLarge)).lineSpacing();
    // The number of wrapped lines depends on the machine's font, so it is worked out from the
    // plain label's height. At least three are required, to tell spacing between the lines from
    // spacing added once.
    const int lines = static_cast<int>(std::lround(plain.heightForWidth(200) / lineHeight));
    ASSERT_GE(lines, 3);
    // Spacing of 4 adds one gap fewer than there are lines: 3 lines grow by 8 and 5 lines by 16.
    // The tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(spaced.heightForWidth(200), plain.heightForWidth(200) + 4 * (lines - 1), 2);
    // At a width of 5000 the whole text fits on one line, so there is no gap to widen and both
    // heights agree.
    EXPECT_NEAR(spaced.heightForWidth(5000), plain.heightForWidth(5000), 1);
}

// Counts the layout requests a widget receives.
struct LayoutRequests : QObject {
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::LayoutRequest ? 1 : 0;
        // Returning false passes the event on, so the host still lays itself out while it is being
        // counted.
        return false;
    }
    int count = 0;
};

// A reading that changes every pass ("12%", then "13%") is repainted in place; the window is laid out again
// only when the text's size changes.
TEST(TextLabel, ANewTextOfTheSameSizeIsNotLaidOutAgain)
{
    testing::qtApp();
    FontStyle tabular = Fonts::body13;
    // Tabular digits share one width, so "12" and "13" measure the same. With proportional digits
    // the sizes could differ and a new layout would be right.
    tabular.tabularDigits = true;
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    auto* share = new TextLabel(QStringLiteral("12%"), tabular, Theme::label);
    auto* reading = new FittingText({{{QStringLiteral("12"), tabular, Theme::label}}}, 0.5);
    // The stretch of 1 gives the spare width to the name, so the reading and the share keep their
    // natural widths and a change of text size shows in their geometry.
    row->addWidget(new TextLabel(QStringLiteral("Firefox"), Fonts::body13, Theme::label), 1);
    row->addWidget(reading);
    row->addWidget(share);
    layOut(host, 300);
    // Requests left over from building the row are delivered before the counter is installed;
    // otherwise they would be counted as the work of the new texts.
    QCoreApplication::sendPostedEvents();
    LayoutRequests requests;
    host.installEventFilter(&requests);
    const int narrow = share->width();

    share->setText(QStringLiteral("13%"));
    reading->setForms({{{QStringLiteral("13"), tabular, Theme::label}}});
    // Layout requests are posted, not sent at once, so the queue must be emptied before the count
    // means anything. The texts are checked as well, since a label that ignored the change would
    // also cause no layout.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(share->text(), QStringLiteral("13%"));
    EXPECT_EQ(reading->accessibleName(), QStringLiteral("13"));

    // A third digit makes the text wider, so a layout is due. The count runs on through the test:
    // 1 after the share grows, 2 after the reading does.
    share->setText(QStringLiteral("100%"));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(requests.count, 1);
    EXPECT_GT(share->width(), narrow) << "the wider text is laid out";
    reading->setForms({{{QStringLiteral("100"), tabular, Theme::label}}});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(requests.count, 2);
}

TEST(GroupList, RowsAreFortySixHighWithSeparatorsBetweenThem)
{
    testing::qtApp();
    EXPECT_EQ(surfaces::rowSeparator(true, 52, 300), std::nullopt);
    // The separator belongs to the top of a row that is not the first. It starts at the inset and
    // runs to the right edge: 300 - 52 = 248.
    EXPECT_EQ(surfaces::rowSeparator(false, 52, 300), QRectF(52, 0, 248, 1));

    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new GroupList;
    std::vector<GroupRow*> rows;
    for (int i = 0; i < 3; ++i) {
        // Only the first row is flagged as first, and that flag alone decides whether a separator
        // is drawn above it. The rows are not told their position in any other way.
        auto* row = new GroupRow(i == 0, 52);
        row->content()->addWidget(new TextLabel(QStringLiteral("Row"), Fonts::body13, Theme::label));
        list->addRow(row);
        rows.push_back(row);
    }
    layout->addWidget(list);
    layOut(column, 300);
    int separators = 0;
    for (GroupRow* row : rows) {
        EXPECT_EQ(row->height(), 46);
        EXPECT_EQ(row->width(), 300);
        separators += surfaces::rowSeparator(row->isFirst(), 52, row->width()).has_value();
        auto* text = row->findChild<TextLabel*>();
        // The content starts at 16 although the separator's inset is 52: the inset moves the line
        // only, not the row's content.
        EXPECT_EQ(text->x(), 16);
    }
    EXPECT_EQ(separators, 2);
    // The separators take no height of their own, since they are drawn within the rows: three rows
    // make 138, and the second starts at 46.
    EXPECT_EQ(list->height(), 3 * 46);
    EXPECT_EQ(rows[1]->y(), 46);
}

TEST(Hairline, OneHighAcrossTheWidth)
{
    testing::qtApp();
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new Hairline(Theme::separator);
    layout->addWidget(line);
    layOut(column, 250);
    // The line takes its width from the column but keeps a height of 1, even though the column
    // could stretch it.
    EXPECT_EQ(line->size(), QSize(250, 1));
}

TEST(StatusMarks, ToneColoursSelectionAndGlyphSize)
{
    EXPECT_EQ(tones::markColor(Tone::mute), Theme::muteDot);
    EXPECT_EQ(tones::wordColor(Tone::mute), Theme::label3);
    EXPECT_EQ(tones::markColor(Tone::info), Theme::blue);
    EXPECT_EQ(tones::wordColor(Tone::ok), Theme::greenText);
    // On a selection the tone no longer matters: the dot is white and the word is white's
    // near-opaque variant for each tone listed. The alpha is compared with a tolerance because a
    // colour stores it in whole steps.
    for (Tone tone : {Tone::ok, Tone::warn, Tone::bad, Tone::info, Tone::mute}) {
        EXPECT_EQ(statusWord::dotColor(tone, true, Appearance::light), QColor(Qt::white));
        EXPECT_NEAR(statusWord::textColor(tone, true, Appearance::dark).alphaF(), 0.95, 0.005);
        EXPECT_EQ(tones::badgeSymbol(tone), tone == Tone::ok ? "checkmark" : "exclamationmark");
    }
    // The glyph is 0.44 of the badge's side: 20 gives 8.8 and 28 gives 12.32, left unrounded.
    EXPECT_DOUBLE_EQ(statusSymbol::glyphSize(20), 8.8);
    EXPECT_DOUBLE_EQ(statusSymbol::glyphSize(28), 12.32);
}

TEST(StatusWord, DotSpacingAndTextOnOneLine)
{
    testing::qtApp();
    StatusWord word(QStringLiteral("Needs a look"), Tone::warn, 13);
    const double text =
        QFontMetricsF(systemFont(13, FontWeight::medium)).horizontalAdvance(QStringLiteral("Needs a look"));
    // The dot is 7 wide and the gap after it 6, so the text starts at 13. The three are added
    // before rounding up.
    EXPECT_EQ(word.sizeHint().width(), static_cast<int>(std::ceil(7 + 6 + text)));
    EXPECT_EQ(word.sizeHint().height(), static_cast<int>(std::ceil(QFontMetricsF(systemFont(13)).height())));
    EXPECT_EQ(word.accessibleName(), QStringLiteral("Needs a look"));
    StatusSymbol badge(Tone::ok, 34);
    EXPECT_EQ(badge.size(), QSize(34, 34));
}

TEST(SectionHeader, CaptionLineOnlyWhenGiven)
{
    testing::qtApp();
    SectionHeader plain(QStringLiteral("Playing sound now"), std::nullopt);
    EXPECT_EQ(plain.captionLabel(), nullptr);
    EXPECT_EQ(plain.titleLabel()->text(), QStringLiteral("Playing sound now"));

    auto* link = new LinkButton(QStringLiteral("Show all"), 12);
    SectionHeader full(QStringLiteral("Apps"), QStringLiteral("Apps that use sound"), link);
    ASSERT_NE(full.captionLabel(), nullptr);
    full.setAttribute(Qt::WA_DontShowOnScreen);
    full.resize(400, full.sizeHint().height());
    full.show();
    full.layout()->activate();
    // Title over caption 1 apart; the trailing control at the right edge, bottoms aligned.
    EXPECT_EQ(full.captionLabel()->y(), full.titleLabel()->geometry().bottom() + 2);
    // A QRect's right and bottom are the last pixel inside, so a control ending at the edge of a
    // 400 wide header has right 399. For the same reason the caption above starts at the title's
    // bottom + 2: + 1 would touch it, + 2 leaves one pixel free.
    EXPECT_EQ(link->geometry().right(), 399);
    EXPECT_EQ(link->geometry().bottom(), full.captionLabel()->geometry().bottom());
}

} // namespace
} // namespace quorvel
