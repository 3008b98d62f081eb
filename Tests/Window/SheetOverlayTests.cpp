// The sheet overlay's shadow and outline: made once and drawn again from memory while the screen below
// repaints, the kept shadow the very one an uncached draw gives, and neither left stale when the sheet changes
// size or the appearance changes.

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Window/WindowOverlays.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace quorvel {
namespace {

QImage canvas(QSize size, double ratio)
{
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

TEST(SheetOverlay, BlursItsShadowAgainOnlyWhenTheSheetsSizeChanges)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(900, 700);
    auto* below = new QWidget(&window);
    below->resize(window.size());
    auto* sheet = new QWidget;
    sheet->setFixedSize(400, 300);
    auto* overlay = new SheetOverlay(sheet, 60, nullptr, &window);
    window.show();

    // Each publish repaints the screen below, and the overlay over it.
    QImage image = canvas(window.size(), 2);
    for (int publish = 0; publish < 4; ++publish)
        window.render(&image);
    EXPECT_EQ(overlay->shadow().renders(), 1);
    EXPECT_EQ(overlay->border().renders(), 1);

    sheet->setFixedSize(400, 360);
    overlay->place();
    window.render(&image);
    EXPECT_EQ(overlay->shadow().renders(), 2) << "a taller sheet";
    EXPECT_EQ(overlay->border().renders(), 2) << "a taller sheet";
}

// A window with a sheet of `sheetSize` over a screen, in `appearance`.
struct ShownSheet {
    ShownSheet(QSize sheetSize, Appearance appearance)
    {
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(900, 700);
        setAppearance(&window, appearance);
        sheet = new QWidget;
        sheet->setFixedSize(sheetSize);
        overlay = new SheetOverlay(sheet, 60, nullptr, &window);
        window.show();
    }

    QImage frame()
    {
        QImage image = canvas(window.size(), 2);
        window.render(&image);
        return image;
    }

    QWidget window;
    QWidget* sheet;
    SheetOverlay* overlay;
};

TEST(SheetOverlay, DrawsWhatAFreshOverlayDrawsAfterTheAppearanceOrTheSheetsSizeChanges)
{
    ShownSheet shown(QSize(400, 300), Appearance::light);
    shown.frame();
    setAppearance(&shown.window, Appearance::dark);
    EXPECT_EQ(shown.frame(), ShownSheet(QSize(400, 300), Appearance::dark).frame()) << "switched to dark";
    EXPECT_EQ(shown.overlay->border().renders(), 2);

    shown.sheet->setFixedSize(460, 360);
    shown.overlay->place();
    EXPECT_EQ(shown.frame(), ShownSheet(QSize(460, 360), Appearance::dark).frame()) << "a larger sheet";
    EXPECT_EQ(shown.overlay->shadow().renders(), 2);
    EXPECT_EQ(shown.overlay->border().renders(), 3);
}

TEST(CachedShadow, DrawsWhatAnUncachedShadowDrawsWhereverTheShapeSits)
{
    shapes::CachedShadow cached;
    const QColor color(0, 0, 0, 71);
    for (const QPointF at : {QPointF(40, 50), QPointF(130, 20)}) {
        const QPainterPath path = shapes::roundedRect(QRectF(at, QSizeF(200, 140)), 22);
        QImage expected = canvas(QSize(420, 320), 2);
        QImage actual = canvas(QSize(420, 320), 2);
        {
            QPainter painter(&expected);
            shapes::drawShadow(painter, path, color, 45, QPointF(0, 30));
        }
        {
            QPainter painter(&actual);
            cached.draw(painter, path, color, 45, QPointF(0, 30));
        }
        EXPECT_EQ(actual, expected) << at.x();
    }
    EXPECT_EQ(cached.renders(), 1) << "moved, not changed";
}

} // namespace
} // namespace quorvel
