/*
 * Paints the four widgets into one picture, each in its own rounded tile, and saves that picture
 * as a PNG for the light and the dark appearance. draw places the tiles by hand on a single
 * painter and gives paintTile a callback for each view. paintTile paints the background and the
 * title first, then calls back with the room that is left. write runs draw once per appearance and
 * skips a picture that could not be allocated.
 */
#include "QuorvelApp/Widgets/WidgetPreview.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Widgets/WidgetPainter.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <functional>

namespace quorvel::WidgetPreview {
namespace {

// One widget in its tile: the rounded background, the title when there is one, the content below it.
void paintTile(QPainter& painter, const QRectF& tile, const char* title, Appearance appearance,
               const std::function<void(const QRectF& area)>& content)
{
    // The saved state keeps antialiasing to the background; the font and pen set for the title
    // below stay on the painter, so each view has to set its own.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapes::roundedRect(tile, 22), Theme::pane.in(appearance));
    painter.restore();
    QRectF area = tile.adjusted(16, 16, -16, -16);
    if (title != nullptr) {
        const QFont font = systemFont(12, FontWeight::semibold);
        const double height = QFontMetricsF(font).height();
        painter.setFont(font);
        painter.setPen(WidgetPalette::secondary(appearance));
        painter.drawText(QRectF(area.left(), area.top(), area.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromLatin1(title));
        // The content starts 8 below the title line; without a title it gets the whole inset area.
        area.setTop(area.top() + height + 8);
    }
    content(area);
}

} // namespace

QImage draw(const WidgetSnapshot& snapshot, const std::optional<std::filesystem::path>& iconFolder,
            Appearance appearance, double scale)
{
    // The image holds size times scale real pixels, and the device pixel ratio set below lets all
    // drawing stay in logical units: at scale 2 a tile of 170 covers 340 pixels.
    QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(scale);
    const int white = appearance == Appearance::dark ? 20 : 209; // 0.08 and 0.82 of full white
    image.fill(QColor(white, white, white));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The left column: Status and Batteries side by side, Busiest Apps below; Today on the right.
    const double column = 364;
    const double small = 170;
    // Centres the pair of small tiles over the wide one: 170 + 16 + 170 is 356, which leaves 8 of
    // the 364, so the first tile starts at 24.
    const double left = 20 + (column - (small + 16 + small)) / 2;
    paintTile(painter, QRectF(left, 20, small, small), "Quorvel", appearance, [&](const QRectF& area) {
        WidgetPainter::paintStatus(painter, area, snapshot, appearance);
    });
    paintTile(painter, QRectF(left + small + 16, 20, small, small), "Batteries", appearance, [&](const QRectF& area) {
        WidgetPainter::paintBatteries(painter, area, snapshot, appearance);
    });
    paintTile(painter, QRectF(20, 20 + small + 16, column, small), nullptr, appearance, [&](const QRectF& area) {
        WidgetPainter::paintTopApps(painter, area, snapshot, iconFolder, appearance);
    });
    // The second column starts at 20 + 364 + 16 = 400.
    paintTile(painter, QRectF(20 + column + 16, 20, column, 382), "Today", appearance, [&](const QRectF& area) {
        WidgetPainter::paintToday(painter, area, snapshot, appearance);
    });
    return image;
}

void write(const WidgetSnapshot& snapshot, const std::optional<std::filesystem::path>& iconFolder,
           const std::filesystem::path& folder)
{
    std::error_code ignored;
    // The error-code overload keeps a folder that cannot be made from throwing here.
    std::filesystem::create_directories(folder, ignored);
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QImage image = draw(snapshot, iconFolder, appearance);
        const std::filesystem::path file = folder / ("widgets-" + std::string(rawValue(appearance)) + ".png");
        if (!image.isNull())
            image.save(QString::fromStdString(file.string()), "PNG");
    }
}

} // namespace quorvel::WidgetPreview
