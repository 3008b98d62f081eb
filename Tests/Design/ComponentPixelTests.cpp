// What the components really paint: each is rendered at twice its size, in light and in dark, and its pixels
// are sampled for the fill, the title, dot and word colours and the corner radius.

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/GlassCapsule.hpp"
#include "QuorvelApp/Design/InlinePopUp.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/StatusSymbol.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToolbarButton.hpp"

#include "QtApp.hpp"

#include <QImage>
#include <QLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using Kind = CapsuleButtonStyle::Kind;
using Size = CapsuleButtonStyle::Size;

// Shared by render and pixel: the image is made this many times larger, and sample points given in
// logical units are multiplied by it. The two must agree, or the probes would read the wrong
// places.
constexpr double scale = 2;

// Renders `widget` alone, on a transparent image, at twice its logical size.
QImage render(QWidget& widget, Appearance appearance)
{
    // The appearance is set before the widget is shown and rendered, so its colours resolve for
    // the one being tested.
    setAppearance(&widget, appearance);
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    if (widget.layout())
        widget.layout()->activate();
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels. Clearing it lets a probe outside a shape find alpha 0
    // where nothing was painted.
    image.fill(Qt::transparent);
    // Drawing the children but not the window background leaves the corners around a shape
    // transparent. With the default flags the background would fill them and the corner probes
    // would fail.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor pixel(const QImage& image, QPointF logical)
{
    // The scaled position is cut to a whole pixel: 0.5 becomes pixel 1, and 3.5 becomes 7. The
    // point must lie inside the widget, as it is not clipped here.
    return image.pixelColor(static_cast<int>(logical.x() * scale), static_cast<int>(logical.y() * scale));
}

// Largest difference of the four channels, 0 to 255.
int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
}

// The opaque pixel of `area` nearest to `wanted`: drawn text has whole pixels of its colour at this scale.
int nearestIn(const QImage& image, QRectF area, const QColor& wanted)
{
    // Starting at the largest possible difference means that an area with no pixels in the image
    // yields 255, which fails the check instead of passing it.
    int best = 255;
    // Cutting the area to the image keeps the loops from reading outside it when a probe reaches
    // past the edge.
    const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toRect() & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            best = std::min(best, distance(image.pixelColor(x, y), wanted));
    return best;
}

// One thing to look for in the picture.
struct Probe {
    std::string what;
    // The colour of the pixel at `at`, or of the nearest pixel within `area` when it is not empty.
    QPointF at;
    QRectF area;
    // The colour is dynamic and is resolved for the appearance under test, so one probe serves
    // light and dark. When it equals clear, only the alpha at the point is checked and the area is
    // ignored.
    DynamicColor colour;
};

struct Component {
    std::string name;
    // A factory rather than a widget, so that each appearance gets a new one with nothing kept
    // from the previous rendering.
    std::function<std::unique_ptr<QWidget>()> make;
    // The probes, given the laid-out widget.
    std::function<std::vector<Probe>(QWidget&)> probes;
};

// Besides being a colour, this value serves as a marker: the test compares a probe's colour with
// it to choose the check on alpha alone.
const DynamicColor clear = fixedColor(rgba::clear);
const DynamicColor white = fixedColor(rgba::white);

std::unique_ptr<QWidget> inWidth(QWidget* child, int width)
{
    // The child passes to the layout's host, so the caller gives up its raw pointer and the
    // returned host deletes both. The host is needed because these components take their width
    // from a parent.
    auto host = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    host->resize(width, child->sizeHint().height());
    return host;
}

Component capsule(Kind kind, const char* name, DynamicColor title, DynamicColor fill)
{
    return {name,
            [kind] {
                // The lambdas capture by value because they run after this function has returned
                // and its parameters are gone.
                auto button = std::make_unique<CapsuleButton>(QStringLiteral("Quit Editor"),
                                                              CapsuleButtonStyle{kind, Size::regular, false});
                button->resize(button->sizeHint());
                return button;
            },
            [title, fill](QWidget& w) {
                // The title is searched within the padding, from 14 in at the sides and 4 in at
                // the top. The fill is sampled at y 2, above that area, so that no letter can be
                // hit.
                const QRectF inner = QRectF(w.rect()).adjusted(14, 4, -14, -4);
                return std::vector<Probe>{{"fill above the title", {w.width() / 2.0, 2}, {}, fill},
                                          {"title", {}, inner, title},
                                          {"outside the round corner", {0.5, 0.5}, {}, clear}};
            }};
}

// Corners: a point a fifth of the radius in from the corner lies outside the arc, one at half of it inside.
std::vector<Probe> cornerProbes(double radius, DynamicColor fill)
{
    // For a radius r, the point at 0.18 r is 0.82 r from the arc's centre on both axes, about 1.16
    // r away and so outside. At 0.5 r the distance is about 0.71 r, inside. A wrong radius moves
    // the arc towards one of the two.
    return {{"outside the corner arc", {radius * 0.18, radius * 0.18}, {}, clear},
            {"inside the corner arc", {radius * 0.5, radius * 0.5}, {}, fill}};
}

std::vector<Component> components()
{
    return {
        capsule(Kind::primary, "primary button", white, Theme::blue),
        capsule(Kind::secondary, "secondary button", Theme::label, Theme::fill),
        capsule(Kind::danger, "danger button", Theme::redText, Theme::redTint),
        capsule(Kind::dark, "dark button", Theme::pane, Theme::label),
        {"status word",
         [] { return std::make_unique<StatusWord>(QStringLiteral("Needs a look"), Tone::warn, 13); },
         [](QWidget& w) {
             // The dot is 7 wide, so x 3.5 is its middle; the word starts at 13, after the dot and
             // a gap of 6. Keeping the areas apart stops the dot from being taken for the word's
             // colour.
             return std::vector<Probe>{
                 {"dot", {3.5, w.height() / 2.0}, {}, Theme::orange},
                 {"word", {}, QRectF(13, 0, w.width() - 13, w.height()), Theme::orangeText}};
         }},
        {"status word on a selection",
         [] { return std::make_unique<StatusWord>(QStringLiteral("Act now"), Tone::bad, 13, true); },
         [](QWidget& w) {
             return std::vector<Probe>{{"dot", {3.5, w.height() / 2.0}, {}, white},
                                       {"word",
                                        {},
                                        QRectF(13, 0, w.width() - 13, w.height()),
                                        fixedColor(rgba::white.withAlpha(0.95))}};
         }},
        {"status symbol", [] { return std::make_unique<StatusSymbol>(Tone::ok, 28); },
         [](QWidget&) {
             // In a badge of 28 the point (4, 14) is 10 from the centre, on the badge but left of
             // the mark. The corner point (1, 1) is about 18 away, beyond the radius of 14.
             return std::vector<Probe>{{"badge", {4, 14}, {}, Theme::green},
                                       {"check mark", {}, QRectF(7, 7, 14, 14), white},
                                       {"outside the badge", {1, 1}, {}, clear}};
         }},
        {"segmented picker",
         [] {
             return std::make_unique<SegmentedPicker>(
                 std::vector<SegmentedPicker::Option>{{0, QStringLiteral("1 Hour")},
                                                      {1, QStringLiteral("24 Hours")},
                                                      {2, QStringLiteral("7 Days")}},
                 1);
         },
         [](QWidget& w) {
             // The cast is valid because the factory of this same entry made the widget. The
             // frames are read from the picker, since title widths depend on the font.
             const auto frames = static_cast<SegmentedPicker&>(w).segmentFrames();
             // The segments begin 2 from the top, so y 1 shows the bare track. The raised segment
             // is sampled 3 below its top edge, above the area from 4 down where its title is
             // searched.
             return std::vector<Probe>{
                 {"track", {frames[0].center().x(), 1}, {}, Theme::fill},
                 {"raised segment", {frames[1].left() + 12, frames[1].top() + 3}, {}, Theme::segmentOn},
                 {"selected title", {}, frames[1].adjusted(10, 4, -10, -4), Theme::label},
                 {"other title", {}, frames[2].adjusted(10, 4, -10, -4), Theme::label2}};
         }},
        {"inline pop-up",
         [] {
             auto field =
                 std::make_unique<InlinePopUp>(QStringLiteral("90%"), std::vector<InlinePopUpItem>{});
             field->resize(field->sizeHint());
             return field;
         },
         [](QWidget& w) {
             // The chevron is located from the right edge, because the field's width follows its
             // title. The title's area starts at 11 and ends 6 before the chevron, so neither
             // colour can stand in for the other.
             const double chevronLeft = w.width() - inlinePopUp::trailingPadding - inlinePopUp::chevronSize;
             return std::vector<Probe>{
                 {"field in the leading padding", {5, 13}, {}, Theme::field},
                 {"title", {}, QRectF(11, 5, chevronLeft - 17, 16), Theme::label},
                 {"chevron", {}, QRectF(chevronLeft, 9, inlinePopUp::chevronSize, 8), Theme::label3},
                 {"outside the round corner", {0.5, 0.5}, {}, clear}};
         }},
        {"meter", [] { return inWidth(new Meter(0.5, 6, Theme::blue), 200); },
         [](QWidget&) {
             // At a value of 0.5 the fill ends at 100 of 200, so 50 lies well inside it and 150
             // well beyond, on the bare track.
             return std::vector<Probe>{{"fill", {50, 3}, {}, Theme::blue},
                                       {"track", {150, 3}, {}, Theme::fill}};
         }},
        {"card",
         [] {
             auto* card = new Card(QMargins(16, 16, 16, 16));
             card->content()->addWidget(new TextLabel(QStringLiteral("Card"), Fonts::body13, Theme::label));
             return inWidth(card, 300);
         },
         [](QWidget&) { return cornerProbes(14, Theme::grouped); }},
        {"group list",
         [] {
             auto* list = new GroupList;
             list->addRow(new GroupRow(true, 0));
             return inWidth(list, 300);
         },
         [](QWidget&) { return cornerProbes(12, Theme::grouped); }},
        {"glass capsule",
         [] {
             auto glass = std::make_unique<GlassCapsule>();
             glass->addWidget(new ToolbarButton("bubble.left", QStringLiteral("Ask Quorvel"), true));
             glass->resize(glass->sizeHint());
             return glass;
         },
         [](QWidget& w) {
             // The capsule is smaller than its widget, which keeps room for the shadow. The point
             // is therefore taken from the capsule's own rectangle, 2 in from its left end and at
             // mid height.
             const QRectF capsule = static_cast<GlassCapsule&>(w).capsuleRect();
             return std::vector<Probe>{
                 {"glass beside the tool", {capsule.left() + 2, capsule.center().y()}, {}, Theme::glass}};
         }},
    };
}

TEST(ComponentPixels, FillsTitlesMarksAndCorners)
{
    testing::qtApp();
    for (const Component& component : components()) {
        for (Appearance appearance : {Appearance::light, Appearance::dark}) {
            SCOPED_TRACE(component.name + " in " + std::string(rawValue(appearance)));
            auto widget = component.make();
            // Rendering comes before the probes are asked for, because it shows the widget and
            // runs its layout, and several probes compute their points from the resulting sizes.
            const QImage image = render(*widget, appearance);
            for (const Probe& probe : component.probes(*widget)) {
                const QColor wanted = probe.colour.in(appearance);
                // Off the fill only the alpha says anything: a clear pixel has no colour.
                if (probe.colour == clear) {
                    // Some alpha is tolerated, as a pixel close to a curved edge may be partly
                    // covered by its smoothing.
                    EXPECT_LE(pixel(image, probe.at).alpha(), 40) << probe.what;
                } else if (probe.area.isEmpty()) {
                    EXPECT_LE(distance(pixel(image, probe.at), wanted), 12)
                        << probe.what << ": " << pixel(image, probe.at).name(QColor::HexArgb).toStdString()
                        << " for " << wanted.name(QColor::HexArgb).toStdString();
                } else {
                    // Text gets twice the tolerance of a flat fill, since thin strokes are blended
                    // with what lies behind them and even the best pixel may miss the pure colour
                    // a little.
                    EXPECT_LE(nearestIn(image, probe.area, wanted), 24)
                        << probe.what << ": no pixel near " << wanted.name(QColor::HexArgb).toStdString();
                }
            }
        }
    }
}

// The dark button's title must stand out from its fill in both appearances: the design's white title on a
// fill that is near-white in the dark appearance would be unreadable.
TEST(ComponentPixels, DarkButtonTitleContrastsWithItsFill)
{
    testing::qtApp();
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        const CapsuleColors colours = buttons::capsuleColors(Kind::dark);
        EXPECT_GT(distance(colours.title.in(appearance), colours.fill.in(appearance)), 180)
            << rawValue(appearance);
    }
}

// The capsule's shadow falls in the margin the widget keeps for it: below the capsule, not cut off.
TEST(ComponentPixels, GlassCapsuleShadowShowsBelowTheCapsule)
{
    testing::qtApp();
    GlassCapsule glass;
    glass.addWidget(new ToolbarButton("bubble.left", QStringLiteral("Ask Quorvel"), true));
    glass.resize(glass.sizeHint());
    const QImage image = render(glass, Appearance::light);
    const QRectF capsule = glass.capsuleRect();
    // The extra height of 10 is the margin reserved for the shadow. Without it the widget's edge
    // would clip whatever is drawn outside the capsule.
    EXPECT_EQ(glass.height(), static_cast<int>(capsule.height()) + 10);
    // The first sample lies 1.5 below the capsule and the later one 6.5 below, both within the
    // widget. The shadow must be present at the first and weaker at the second, so a flat band
    // would fail.
    const QColor below = pixel(image, {capsule.center().x(), capsule.bottom() + 1.5});
    EXPECT_GE(below.alpha(), 4);
    // The image stores colours not multiplied by alpha, so a low value here means a dark shadow
    // and not merely a faint one.
    EXPECT_LE(std::max({below.red(), below.green(), below.blue()}), 40); // a black shadow, faint
    EXPECT_LT(pixel(image, {capsule.center().x(), capsule.bottom() + 6.5}).alpha(), below.alpha());
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// A button keeps its capsule between repaints; a new appearance or size draws what a new button draws.
TEST(ComponentPixels, AButtonsKeptCapsuleFollowsItsAppearanceAndSize)
{
    auto made = [](QSize size) {
        auto button = std::make_unique<CapsuleButton>(QStringLiteral("Done"),
                                                      CapsuleButtonStyle{Kind::secondary, Size::large, false});
        button->resize(size);
        return button;
    };
    const QSize size(120, 34);
    // This one button goes through all the changes, while each picture it is compared with comes
    // from a button made afresh, which has no earlier capsule to reuse.
    auto button = made(size);
    const QImage light = render(*button, Appearance::light);
    EXPECT_EQ(render(*button, Appearance::dark), render(*made(size), Appearance::dark));
    // Only the width changes here, with the appearance left dark, so a kept capsule that followed
    // the appearance alone would be caught by the next comparison.
    button->resize(160, 34);
    EXPECT_EQ(render(*button, Appearance::dark), render(*made(QSize(160, 34)), Appearance::dark));
    button->resize(size);
    // Back at the first size and appearance, the picture must equal the very first one, so nothing
    // of the dark or the wider capsule may remain.
    EXPECT_EQ(render(*button, Appearance::light), light);
}

} // namespace
} // namespace quorvel
