/*
 * Composes the four widget views into one picture and saves it as PNG files, one for each
 * appearance. draw() lays out the tiles in logical points and leaves their contents to
 * WidgetPainter, passing each view the area that remains inside its tile. write() prepares the
 * folder first, then encodes each picture in memory before handing over the bytes.
 */
#include "QuorvelApp/WidgetViews/WidgetPreview.hpp"

#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/WidgetViews/WidgetPainter.hpp"
#include "QuorvelWidgetShared/DiagnosticFolder.hpp"

#include <QBuffer>
#include <QPainter>

#include <functional>

namespace quorvel::WidgetPreview {
namespace {

// One widget in its tile, titled with a plain string: the preview's titles are not translated.
void paintTile(QPainter& painter, const QRectF& tile, const char* title, Appearance appearance,
               const std::function<void(const QRectF& area)>& content)
{
    // A null title becomes nullopt, so the tile has no title line and its content gets that height
    // too.
    WidgetPainter::paintTile(painter, tile, title ? std::optional<std::string>(title) : std::nullopt,
                             Theme::pane.in(appearance), appearance, content);
}

} // namespace

QImage draw(const WidgetSnapshot& snapshot, const std::optional<std::filesystem::path>& iconFolder,
            Appearance appearance, double scale)
{
    // At the default scale of 2 the 784 by 422 points become 1568 by 844 pixels.
    QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // From here the painter works in points, so the coordinates below hold at any scale. This must
    // be set before the painter is opened on the image.
    image.setDevicePixelRatio(scale);
    const int white = appearance == Appearance::dark ? 20 : 209; // 0.08 and 0.82 of full white
    image.fill(QColor(white, white, white));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The left column: Status and Batteries side by side, Busiest Apps below; Today on the right.
    const double column = 364;
    const double small = 170;
    // Centres the pair of small tiles over the column: they take 356 of 364 points, so they start
    // at 24 instead of 20.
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
    // Starts at 400 and ends at 764, which leaves the right inset of 20.
    paintTile(painter, QRectF(20 + column + 16, 20, column, 382), "Today", appearance, [&](const QRectF& area) {
        WidgetPainter::paintToday(painter, area, snapshot, appearance);
    });
    return image;
}

void write(const WidgetSnapshot& snapshot, const std::optional<std::filesystem::path>& iconFolder,
           const std::filesystem::path& folder)
{
    if (!DiagnosticFolder::prepare(folder))
        return;
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QImage image = draw(snapshot, iconFolder, appearance);
        QByteArray png;
        QBuffer buffer(&png);
        // A picture that can't be drawn or encoded is skipped, and the other appearance still gets
        // its turn.
        if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            continue;
        DiagnosticFolder::replace(folder, "widgets-" + std::string(rawValue(appearance)) + ".png",
                                  std::string_view(png.constData(), static_cast<size_t>(png.size())));
    }
}

} // namespace quorvel::WidgetPreview
