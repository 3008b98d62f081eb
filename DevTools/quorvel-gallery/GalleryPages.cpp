/*
 * Builds sample pages that show the app's design components side by side in fixed states. Each
 * page function makes a PageSurface, fills its column from top to bottom and returns it without a
 * parent, so the caller takes it over. pages() pairs these functions with short names, and no
 * widget exists until one of them is called. Nothing is connected to the buttons and pickers here,
 * so they are there to be looked at. The surfaces and swatches look up their colours while
 * painting, according to the widget's appearance.
 */
#include "GalleryPages.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/GlassCapsule.hpp"
#include "QuorvelApp/Design/LinkButton.hpp"
#include "QuorvelApp/Design/Screen.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/StatusSymbol.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToolbarButton.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel::gallery {
namespace {

// Passes pointer and length, because a string_view need not end with a null character.
QString q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A page: the pane surface with a title and a column of content.
class PageSurface : public QWidget {
public:
    // Giving `this` to the layout installs it as the page's layout, so Qt makes whatever is added
    // to the column a child of the page and deletes it with the page.
    explicit PageSurface(const QString& title, DynamicColor background = Theme::pane)
        : background_(background), column_(new QVBoxLayout(this))
    {
        column_->setContentsMargins(24, 20, 24, 24);
        column_->setSpacing(14);
        // The title goes in first, so whatever a page adds through column() lands below it.
        column_->addWidget(new TextLabel(title, Fonts::screenTitle, Theme::label));
    }
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Resolved at each paint instead of being stored, so a changed appearance shows at the
        // next repaint.
        painter.fillRect(rect(), background_.in(appearanceOf(this)));
    }

private:
    DynamicColor background_;
    // Owned by the widget as its layout; not to be deleted by hand.
    QVBoxLayout* column_;
};

QWidget* caption(const QString& text)
{
    return new TextLabel(text, Fonts::caption12, Theme::label3);
}

QHBoxLayout* row(QVBoxLayout* column, int spacing = 12)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(spacing);
    // The alignment applies to the row as an item of the column: it keeps its natural width at the
    // left edge and doesn't stretch across the page.
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // From here on the column owns the row, and widgets added to the returned layout become
    // children of the page.
    column->addLayout(line);
    return line;
}

// A colour swatch: the colour over a backdrop (left half) and over a checker (right half) so alpha shows,
// then the member's name.
class Swatch : public QWidget {
public:
    Swatch(QString name, DynamicColor color, DynamicColor backdrop = Theme::pane)
        : name_(std::move(name)), color_(color), backdrop_(backdrop)
    {
        // Room for the 40 pixel chip and, from 42 down, a strip of 20 for the name.
        setFixedSize(128, 64);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF chip(0, 0, 128, 40);
        painter.fillRect(QRectF(0, 0, 64, 40), backdrop_.in(appearanceOf(this)));
        // Squares of 8 pixels, grey where the sum of column and row is odd: at x 64, y 0 the sum
        // is 8 and the square is white; at x 72 it is 9 and the square is grey.
        for (int x = 64; x < 128; x += 8)
            for (int y = 0; y < 40; y += 8)
                painter.fillRect(QRectF(x, y, 8, 8), ((x + y) / 8) % 2 ? QColor(200, 200, 200) : Qt::white);
        // Drawn after both backgrounds and over the full width, so a translucent colour lets them
        // through while an opaque one hides them.
        painter.fillRect(chip, color_.in(appearanceOf(this)));
        painter.setPen(Theme::label3.in(appearanceOf(this)));
        // The half-pixel inset puts the one-pixel outline on whole pixels; on the edge itself
        // antialiasing would smear it over two.
        painter.drawRect(chip.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setFont(makeFont(Fonts::caption12));
        painter.setPen(Theme::label.in(appearanceOf(this)));
        painter.drawText(QRectF(0, 42, 128, 20), Qt::AlignLeft | Qt::AlignVCenter, name_);
    }

private:
    QString name_;
    DynamicColor color_;
    DynamicColor backdrop_;
};

QWidget* palettePage()
{
    auto* page = new PageSurface(QStringLiteral("Theme"));
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    int index = 0;
    for (const auto& [name, color] : Theme::namedColors()) {
        // Six swatches to a row: index 13 lands in row 2, column 1, both counted from 0.
        grid->addWidget(new Swatch(q(name), color), index / 6, index % 6);
        ++index;
    }
    // Keeps the swatches together at the left when the page is wider than the grid.
    grid->setAlignment(Qt::AlignLeft);
    page->column()->addLayout(grid);
    page->column()->addWidget(
        new TextLabel(QStringLiteral("Theme.Side (on frame)"), Fonts::sectionTitle, Theme::label));
    auto* side = new QGridLayout;
    side->setSpacing(10);
    index = 0;
    for (const auto& [name, color] : Theme::namedSideColors()) {
        // The side colours come as plain colours, so fixedColor wraps them into the dynamic type
        // that Swatch takes. They all go in one row, with the index as the column, over the frame
        // colour in place of the pane.
        side->addWidget(new Swatch(q(name), fixedColor(color), Theme::frame), 0, index++);
    }
    page->column()->addLayout(side);
    return page;
}

QWidget* fontsPage()
{
    auto* page = new PageSurface(QStringLiteral("Fonts"));
    const std::vector<std::pair<QString, FontStyle>> presets{
        {QStringLiteral("screenTitle 15 bold"), Fonts::screenTitle},
        {QStringLiteral("sectionTitle 13 semibold"), Fonts::sectionTitle},
        {QStringLiteral("body13 13"), Fonts::body13},
        {QStringLiteral("bodyLarge 15"), Fonts::bodyLarge},
        {QStringLiteral("caption12 12"), Fonts::caption12},
        {QStringLiteral("bigReading 30 semibold"), Fonts::bigReading},
        {QStringLiteral("hugeReading 48 semibold"), Fonts::hugeReading},
        {QStringLiteral("mono12 12 mono"), Fonts::mono12},
    };
    for (const auto& [name, preset] : presets) {
        auto* line = row(page->column(), 16);
        auto* label = caption(name);
        // One width for all names, so the samples start at the same left edge.
        label->setFixedWidth(170);
        line->addWidget(label);
        // Presets with equal-width digits get a line of numbers, the others a sentence, so each is
        // seen with the kind of text that shows its character.
        const bool reading = preset.tabularDigits;
        line->addWidget(new TextLabel(reading ? QStringLiteral("1,111 / 8,808 — 42%")
                                              : QStringLiteral("Your Mac is running fine. 0123456789"),
                                      preset, Theme::label));
    }
    page->column()->addWidget(caption(QStringLiteral("Equal-width digits (the two readings line up):")));
    // In proportional digits a 1 is usually narrower than an 8, so these two strings of the same
    // length would end at different places if the preset lost its equal-width digits.
    page->column()->addWidget(new TextLabel(QStringLiteral("11.1 GB"), Fonts::bigReading, Theme::label));
    page->column()->addWidget(new TextLabel(QStringLiteral("88.8 GB"), Fonts::bigReading, Theme::label));
    return page;
}

QWidget* symbolsPage()
{
    auto* page = new PageSurface(QStringLiteral("Symbols"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    int index = 0;
    for (const SymbolGlyph& glyph : symbolTable()) {
        // Each glyph gets a small widget of its own, so its two sizes and its name move through
        // the grid as one cell.
        auto* cell = new QWidget;
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // The table's name is turned into a std::string of its own for the view, once for each
        // size.
        line->addWidget(
            new SymbolView(std::string(glyph.name), 13, FontWeight::regular, Theme::label, QSizeF(16, 16)));
        line->addWidget(
            new SymbolView(std::string(glyph.name), 22, FontWeight::regular, Theme::blue, QSizeF(28, 28)));
        auto* name = new TextLabel(q(glyph.name), Fonts::caption12, Theme::label2);
        name->setFixedWidth(230);
        line->addWidget(name);
        // Three glyphs to a row: index 7 goes to row 2, column 1.
        grid->addWidget(cell, index / 3, index % 3);
        ++index;
    }
    page->column()->addLayout(grid);
    return page;
}

QWidget* screensPage()
{
    // The screen list as the sidebar lists it, on the dark frame.
    auto* page = new PageSurface(QStringLiteral("Screens"), Theme::frame);
    // The background colour is dynamic and is resolved through the page's appearance, so the page
    // is set to dark here. The rows below use fixed colours, which don't depend on it.
    setAppearance(page, Appearance::dark);
    // Walks allCases instead of a list typed here, so a screen added to the enum's cases gets its
    // row without a change to this page.
    for (Screen screen : allCases<Screen>()) {
        auto* line = row(page->column(), 8);
        line->addWidget(new SymbolView(std::string(screens::symbol(screen)), 13, FontWeight::regular,
                                       fixedColor(Theme::Side::icon), QSizeF(16, 16)));
        auto* title = new TextLabel(QString::fromStdString(screens::title(screen)), Fonts::body13,
                                    fixedColor(Theme::Side::text));
        title->setFixedWidth(140);
        line->addWidget(title);
        line->addWidget(new TextLabel(q(rawValue(screen)), Fonts::mono12, fixedColor(Theme::Side::value)));
    }
    return page;
}

QWidget* tonesPage()
{
    auto* page = new PageSurface(QStringLiteral("Tones, status words and symbols"));
    // One table feeds the words in both sizes, the highlighted row and the symbols, so the tones
    // stand in the same order in every row.
    const std::vector<std::pair<Tone, QString>> all{{Tone::ok, QStringLiteral("All good")},
                                                    {Tone::warn, QStringLiteral("Needs a look")},
                                                    {Tone::bad, QStringLiteral("Act now")},
                                                    {Tone::info, QStringLiteral("Watching")},
                                                    {Tone::mute, QStringLiteral("Checking")}};
    auto* words = row(page->column(), 20);
    for (const auto& [tone, word] : all)
        words->addWidget(new StatusWord(word, tone, 13));
    auto* small = row(page->column(), 20);
    for (const auto& [tone, word] : all)
        small->addWidget(new StatusWord(word, tone, 12));

    // On a selection highlight every tone turns white.
    auto* selection = new Card(QMargins(12, 8, 12, 8));
    auto* onBlue = new QWidget;
    auto* onBlueRow = new QHBoxLayout(onBlue);
    onBlueRow->setContentsMargins(0, 0, 0, 0);
    onBlueRow->setSpacing(20);
    for (const auto& [tone, word] : all)
        onBlueRow->addWidget(new StatusWord(word, tone, 13, true));
    // A local class can't carry Q_OBJECT, and this one doesn't need it: it only overrides a
    // virtual function and has no signals or slots.
    struct BlueBackdrop : QWidget {
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), Theme::blue.in(appearanceOf(this)));
        }
    };
    // Nested from the outside in: the card holds the blue backdrop, and the backdrop's margins
    // leave a blue border around the row of words.
    auto* backdrop = new BlueBackdrop;
    auto* backdropRow = new QHBoxLayout(backdrop);
    backdropRow->setContentsMargins(10, 6, 10, 6);
    backdropRow->addWidget(onBlue);
    selection->content()->addWidget(backdrop);
    page->column()->addWidget(selection);

    auto* truncated =
        new StatusWord(QStringLiteral("A long status that does not fit stays on one line"), Tone::warn, 13);
    // Far narrower than the text needs, which forces the case where the word has to be cut.
    truncated->setFixedWidth(220);
    page->column()->addWidget(truncated);

    for (double size : {20.0, 28.0, 34.0, 44.0}) {
        auto* symbols = row(page->column(), 14);
        for (const auto& [tone, word] : all)
            symbols->addWidget(new StatusSymbol(tone, size));
        // arg() writes a whole number without decimals, so 20.0 appears as "size 20".
        symbols->addWidget(caption(QStringLiteral("size %1").arg(size)));
    }
    return page;
}

QWidget* buttonsPage()
{
    using Kind = CapsuleButtonStyle::Kind;
    using Size = CapsuleButtonStyle::Size;
    auto* page = new PageSurface(QStringLiteral("Buttons"));
    const std::vector<std::pair<Kind, QString>> kinds{{Kind::primary, QStringLiteral("Quit Safari")},
                                                      {Kind::secondary, QStringLiteral("Show in Apps")},
                                                      {Kind::danger, QStringLiteral("Force Quit")},
                                                      {Kind::dark, QStringLiteral("Done")}};
    for (Size size : {Size::small, Size::regular, Size::large}) {
        // States are 0 for normal, 1 for pressed and 2 for disabled. Three sizes with three states
        // give nine rows, each with the four kinds of button. The nested choices for the label and
        // the two setters below must agree on these numbers.
        for (int state = 0; state < 3; ++state) {
            auto* line = row(page->column(), 10);
            auto* label = caption(QStringLiteral("%1 %2")
                                      .arg(size == Size::small     ? "small"
                                           : size == Size::regular ? "regular"
                                                                   : "large")
                                      .arg(state == 0   ? ""
                                           : state == 1 ? "pressed"
                                                        : "disabled"));
            label->setFixedWidth(120);
            line->addWidget(label);
            for (const auto& [kind, title] : kinds) {
                // The false keeps the button at its natural width; the single button after the
                // loop passes true to fill the column.
                auto* button = new CapsuleButton(title, {kind, size, false});
                // Only holds the button in its pressed look; it doesn't count as a click.
                button->setDown(state == 1);
                button->setEnabled(state != 2);
                line->addWidget(button);
            }
        }
    }
    page->column()->addWidget(caption(QStringLiteral("fullWidth large primary")));
    page->column()->addWidget(
        new CapsuleButton(QStringLiteral("Open Quorvel"), {Kind::primary, Size::large, true}));

    auto* links = row(page->column(), 16);
    links->addWidget(new LinkButton(QStringLiteral("See Today's History"), 13));
    auto* pressedLink = new LinkButton(QStringLiteral("Pressed link"), 13);
    pressedLink->setDown(true);
    links->addWidget(pressedLink);
    links->addWidget(new LinkButton(QStringLiteral("Open Shortcuts"), 12));

    auto* tools = row(page->column(), 16);
    // The first two tools sit inside the glass capsule, the pressed ones stand alone beside it, so
    // both surroundings can be compared in one row.
    auto* glass = new GlassCapsule;
    glass->addWidget(new ToolbarButton("square.and.arrow.up", QStringLiteral("Share Report"), false));
    glass->addWidget(new ToolbarButton("bubble.left", QStringLiteral("Ask Quorvel"), true));
    tools->addWidget(glass);
    auto* pressedTool = new ToolbarButton("plus", QStringLiteral("New Chat"), false);
    pressedTool->setDown(true);
    tools->addWidget(pressedTool);
    auto* pressedIcon = new ToolbarButton("bubble.left", QStringLiteral("Ask Quorvel"), true);
    pressedIcon->setDown(true);
    tools->addWidget(pressedIcon);
    tools->addWidget(caption(QStringLiteral("glass capsule; pressed toolbar buttons")));
    return page;
}

QWidget* pickersPage()
{
    auto* page = new PageSurface(QStringLiteral("Segmented pickers"));
    page->column()->addWidget(new SegmentedPicker(
        {{0, QStringLiteral("1 Hour")}, {1, QStringLiteral("24 Hours")}, {2, QStringLiteral("7 Days")}}, 1));
    page->column()->addWidget(
        new SegmentedPicker({{0, QStringLiteral("Plain English")}, {1, QStringLiteral("Technical")}}, 0));
    // The options have the values 0 and 1, so a selection of 7 matches neither and the picker is
    // drawn with no chosen segment.
    page->column()->addWidget(
        new SegmentedPicker({{0, QStringLiteral("Apps")}, {1, QStringLiteral("Processes")}}, QVariant(7)));
    page->column()->addWidget(caption(QStringLiteral("last: a selection matching no option")));
    return page;
}

QWidget* surfacesPage()
{
    auto* page = new PageSurface(QStringLiteral("Cards, lists and meters"));
    // A fixed width gives the parts that fill their row, such as the card and the list, the same
    // room at any window size.
    page->setFixedWidth(560);
    auto* card = new Card(QMargins(16, 16, 16, 16));
    card->content()->addWidget(new TextLabel(QStringLiteral("Card"), Fonts::sectionTitle, Theme::label));
    card->content()->addWidget(new TextLabel(QStringLiteral("Corner radius 14, padding 16, full width."),
                                             Fonts::body13, Theme::label2));
    page->column()->addWidget(card);

    auto* list = new GroupList;
    // The values cover an ordinary share, one close to nothing and one above the full 1.0, so the
    // meter's limits show up in a real row.
    const std::vector<std::tuple<QString, double, Tone>> apps{
        {QStringLiteral("Safari"), 0.42, Tone::info},
        {QStringLiteral("Spotlight indexing"), 0.01, Tone::ok},
        {QStringLiteral("Photos"), 1.5, Tone::bad}};
    bool first = true;
    for (const auto& [name, value, tone] : apps) {
        // `first` is true for the top row alone and is cleared at the end of each turn, so the row
        // can tell whether another one stands above it.
        auto* groupRow = new GroupRow(first, 52);
        groupRow->content()->addWidget(new AppIcon(std::nullopt, false, 26));
        auto* title = new TextLabel(name, Fonts::body13, Theme::label);
        title->setFixedWidth(150);
        groupRow->content()->addWidget(title);
        // The stretch factor of 1 hands the meter the width that the icon, the 150 pixel name and
        // the status word leave over.
        groupRow->content()->addWidget(new Meter(value, 6, tones::markColor(tone)), 1);
        // The share is shown as a percentage without a limit: 0.42 gives 42%, and 1.5 gives 150%.
        groupRow->content()->addWidget(new StatusWord(QStringLiteral("%1%").arg(value * 100), tone, 12));
        list->addRow(groupRow);
        first = false;
    }
    page->column()->addWidget(list);

    page->column()->addWidget(caption(QStringLiteral("Hairline (separator)")));
    page->column()->addWidget(new Hairline(Theme::separator));
    page->column()->addWidget(caption(QStringLiteral("Meters height 6 at 0, 0.01, 0.5, 1.5 (200 wide)")));
    for (double value : {0.0, 0.01, 0.5, 1.5}) {
        auto* meter = new Meter(value, 6, Theme::blue);
        // At 200 pixels a share of 0.01 comes to 2, less than the meter's height of 6, and 1.5
        // would come to 300, more than its width.
        meter->setFixedWidth(200);
        page->column()->addWidget(meter);
    }
    return page;
}

QWidget* sectionHeadersPage()
{
    auto* page = new PageSurface(QStringLiteral("Section headers"));
    page->setFixedWidth(560);
    // The four headers go through the combinations: caption alone, neither caption nor control,
    // both, and a caption too long for its place. A null last argument means that there is no
    // control at the right.
    page->column()->addWidget(
        new SectionHeader(QStringLiteral("What's in memory"), QStringLiteral("16 GB in total"), nullptr));
    page->column()->addWidget(new SectionHeader(QStringLiteral("Playing sound now"), std::nullopt, nullptr));
    page->column()->addWidget(new SectionHeader(QStringLiteral("Apps"), QStringLiteral("Apps that use sound"),
                                                new LinkButton(QStringLiteral("Show all"), 12)));
    // The picker takes its share of the 560 pixels first to last, so the caption has to give way
    // to it.
    page->column()->addWidget(new SectionHeader(
        QStringLiteral("CPU over time"),
        QStringLiteral(
            "A very long caption that goes on and on to show that it stays on one line and is cut"),
        new SegmentedPicker({{0, QStringLiteral("1 Hour")}, {1, QStringLiteral("24 Hours")}}, 0)));
    return page;
}

QWidget* iconsPage()
{
    auto* page = new PageSurface(QStringLiteral("Icons"));
    // Holds functions instead of finished icons, because a widget can sit in only one place and
    // each kind is needed once for each size.
    const std::vector<std::pair<QString, std::function<QWidget*(double)>>> kinds{
        {QStringLiteral("this Mac"), [](double size) { return new AppIcon(std::nullopt, true, size); }},
        {QStringLiteral("no path"), [](double size) { return new AppIcon(std::nullopt, false, size); }},
        {QStringLiteral("missing file"),
         [](double size) { return new AppIcon(std::string("/nonexistent/app"), false, size); }},
        {QStringLiteral("vim.desktop"),
         [](double size) {
             // This path and the Python one below lead to a file only where those packages are
             // installed, so the two rows can look different from one machine to the next.
             return new AppIcon(std::string("/usr/share/applications/vim.desktop"), false, size);
         }},
        {QStringLiteral("python3.11.desktop"), [](double size) {
             return new AppIcon(std::string("/usr/share/applications/python3.11.desktop"), false, size);
         }}};
    for (const auto& [name, make] : kinds) {
        auto* line = row(page->column(), 14);
        auto* label = caption(name);
        label->setFixedWidth(140);
        line->addWidget(label);
        for (double size : {16.0, 26.0, 32.0, 48.0})
            line->addWidget(make(size));
    }
    return page;
}

} // namespace

// The table holds function pointers, so listing the names costs no widgets. Calling an entry does
// build widgets and so needs a running QApplication. A new page has to be added here to be
// reachable, since the page functions are private to this source.
std::vector<Page> pages()
{
    return {{"theme", palettePage},   {"fonts", fontsPage},       {"symbols", symbolsPage},
            {"screens", screensPage}, {"tones", tonesPage},       {"buttons", buttonsPage},
            {"pickers", pickersPage}, {"surfaces", surfacesPage}, {"section-headers", sectionHeadersPage},
            {"icons", iconsPage}};
}

} // namespace quorvel::gallery
