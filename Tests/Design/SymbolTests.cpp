/*
 * Checks the path from a symbol name to ink on the screen. Names are looked up in the symbol
 * table, and the glyphs found are compared both with the font file and with the codepoint list
 * installed beside it. The drawing tests then paint symbols into transparent images and count the
 * dark pixels, which shows that something is drawn and that each heavier weight draws more. The
 * font and its list are read from the system, so the lookup test fails where the package is not
 * installed.
 */
#include "QuorvelApp/Design/Screen.hpp"
#include "QuorvelApp/Design/Symbols.hpp"

#include "QtApp.hpp"

#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace quorvel {
namespace {

// Every symbol name the screens, sheets, settings pages and widget views draw.
const std::vector<std::string_view> namesInUse{"waveform.path.ecg",
                                               "square.grid.2x2",
                                               "clock.arrow.circlepath",
                                               "bell",
                                               "cpu",
                                               "memorychip",
                                               "battery.75percent",
                                               "thermometer.medium",
                                               "internaldrive",
                                               "arrow.up.arrow.down",
                                               "rectangle.3.group",
                                               "power",
                                               "speaker.wave.2",
                                               "dot.radiowaves.left.and.right",
                                               "chevron.left.forwardslash.chevron.right",
                                               "sparkles",
                                               "bubble.left",
                                               "slider.horizontal.3",
                                               "square.and.arrow.up",
                                               "checkmark",
                                               "exclamationmark",
                                               "exclamationmark.circle.fill",
                                               "info.circle",
                                               "info",
                                               "moon.zzz",
                                               "magnifyingglass",
                                               "xmark",
                                               "xmark.circle.fill",
                                               "chevron.up",
                                               "chevron.down",
                                               "arrowtriangle.down.fill",
                                               "arrowtriangle.right.fill",
                                               "questionmark",
                                               "equal",
                                               "arrow.right",
                                               "arrow.up",
                                               "plus",
                                               "airpodspro",
                                               "battery.0percent",
                                               "bell.slash",
                                               "book.closed",
                                               "book.closed.fill",
                                               "chart.bar.fill",
                                               "chart.xyaxis.line",
                                               "checkmark.shield",
                                               "checkmark.shield.fill",
                                               "doc.on.doc",
                                               "fan",
                                               "gauge.with.dots.needle.33percent",
                                               "gearshape",
                                               "globe",
                                               "headphones",
                                               "internaldrive.fill",
                                               "keyboard",
                                               "laptopcomputer",
                                               "link",
                                               "lock",
                                               "lock.fill",
                                               "magicmouse",
                                               "menubar.rectangle",
                                               "mic",
                                               "person.crop.circle.badge.checkmark",
                                               "rectangle.and.hand.point.up.left",
                                               "shippingbox",
                                               "shippingbox.fill",
                                               "speaker.slash.fill",
                                               "speaker.wave.2.fill",
                                               "square.on.square",
                                               "terminal",
                                               "terminal.fill",
                                               "waveform"};

// name -> codepoint from the font package's own list.
std::map<std::string, char32_t> packageCodepoints()
{
    // If the file cannot be opened, the loop below reads nothing and the map stays empty, which
    // the caller has to check for.
    std::ifstream file("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");
    std::map<std::string, char32_t> codepoints;
    // Matches a quoted name, a colon with one space, hex digits and a comma. A line holding "abc":
    // e001, stores 0xe001 under abc. The comma is required, so an entry without one is passed
    // over, as are lines of any other form.
    const std::regex entry("\"([a-z0-9_]+)\": ([0-9a-f]+),");
    std::string line;
    std::smatch match;
    while (std::getline(file, line))
        if (std::regex_search(line, match, entry))
            codepoints[match[1]] = static_cast<char32_t>(std::stoul(match[2], nullptr, 16));
    return codepoints;
}

TEST(Symbols, EveryNameInUseMapsToAGlyphTheFontHas)
{
    testing::qtApp();
    // Loading the file directly keeps font matching and substitutes out of it, so
    // supportsCharacter below answers for this font alone. Only a pointer is passed to fromUtf8,
    // so the path has to end in a zero byte.
    const QRawFont font(QString::fromUtf8(materialIconsPath.data()), 24);
    ASSERT_TRUE(font.isValid()) << "Material Icons font missing";
    const auto codepoints = packageCodepoints();
    // An empty map means the list was missing or had another form; stopping here gives one clear
    // failure instead of one for each name.
    ASSERT_FALSE(codepoints.empty());
    for (std::string_view name : namesInUse) {
        SCOPED_TRACE(std::string(name));
        const std::optional<SymbolGlyph> glyph = symbolGlyph(name);
        // Has to end the test when the name is unknown, since the glyph is dereferenced from here
        // on.
        ASSERT_TRUE(glyph.has_value());
        // Shows only that the font has some glyph at this codepoint, not that it is the intended
        // one.
        EXPECT_TRUE(font.supportsCharacter(glyph->codepoint));
        // Looks up the table's own material name in the package's list. Equal codepoints rule out
        // a mistyped number that happens to hit another glyph, which the check above would let
        // through.
        const auto listed = codepoints.find(std::string(glyph->materialName));
        ASSERT_NE(listed, codepoints.end()) << glyph->materialName;
        EXPECT_EQ(listed->second, glyph->codepoint);
    }
    // Asks the screens themselves for their symbols, so a screen added later is covered even if
    // the list above is not extended.
    for (Screen screen : allCases<Screen>())
        EXPECT_TRUE(symbolGlyph(screens::symbol(screen)).has_value()) << screens::symbol(screen);
}

TEST(Symbols, TableHasEachNameOnceAndKnowsNothingElse)
{
    std::set<std::string_view> names;
    // insert reports false in second when the name is already there, so a duplicate row fails with
    // its name.
    for (const SymbolGlyph& glyph : symbolTable())
        EXPECT_TRUE(names.insert(glyph.name).second) << glyph.name;
    EXPECT_EQ(symbolGlyph("no.such.symbol"), std::nullopt);
    // An empty name is treated like any unknown one and gives no glyph.
    EXPECT_EQ(symbolGlyph(""), std::nullopt);
}

// Drawn for real: every symbol leaves ink inside its frame, and an unknown one draws nothing.
TEST(Symbols, EverySymbolDrawsInk)
{
    testing::qtApp();
    // Counts the pixels more than half opaque after drawing one symbol at size 20 in a 32 by 32
    // frame. Faint edge pixels from smoothing are left out, so a mere trace does not pass for a
    // drawn symbol.
    auto ink = [](std::string_view name) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawSymbol(painter, QRectF(0, 0, 32, 32), name, 20, FontWeight::regular, Qt::black);
        // Drawing has to be finished before the image is read below.
        painter.end();
        int count = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                count += qAlpha(image.pixel(x, y)) > 128;
        return count;
    };
    // Goes through the whole table rather than the names in use, and asks for at least 7 solid
    // pixels, low enough for small, thin marks.
    for (const SymbolGlyph& glyph : symbolTable())
        EXPECT_GT(ink(glyph.name), 6) << glyph.name;
    // An unknown name has to leave the frame untouched by solid ink, with no placeholder box in
    // its stead.
    EXPECT_EQ(ink("no.such.symbol"), 0);
}

// Weights are drawn, not ignored: heavier weights leave more ink, for painted marks and font glyphs alike.
TEST(Symbols, HeavierWeightsDrawThicker)
{
    testing::qtApp();
    // Counts as in the test above, but in a larger frame and at size 30, where a slightly thicker
    // stroke has more pixels to show itself in. Name, size and frame are the same for each weight
    // compared, so only the weight can change the count.
    auto ink = [](std::string_view name, FontWeight weight) {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawSymbol(painter, QRectF(0, 0, 48, 48), name, 30, weight, Qt::black);
        painter.end();
        int count = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                count += qAlpha(image.pixel(x, y)) > 128;
        return count;
    };
    for (std::string_view name : {"checkmark", "arrow.up", "gearshape"}) {
        SCOPED_TRACE(std::string(name));
        // Each step has to be strictly greater. If medium were drawn just like regular, both
        // counts would be equal and the first line would fail, even with bold still thicker than
        // both.
        EXPECT_LT(ink(name, FontWeight::regular), ink(name, FontWeight::medium));
        EXPECT_LT(ink(name, FontWeight::medium), ink(name, FontWeight::semibold));
        EXPECT_LT(ink(name, FontWeight::semibold), ink(name, FontWeight::bold));
    }
}

} // namespace
} // namespace quorvel
