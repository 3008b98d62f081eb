/*
 * Turns the report text into the bytes of a one-page PDF held in memory. The text is laid out once
 * at a fixed width, its height decides the page, and the same layout is then painted onto it.
 */
#include "QuorvelApp/Screens/Report/ReportPdf.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Screens/Report/ReportSheetContent.hpp"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

namespace quorvel::reportPdf {

QByteArray render(const QString& text)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One unit is one point, so the text is laid out in the page's own measure.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Quorvel"));

    QTextDocument document;
    // The layout measures with the writer's resolution, so this comes before the height is read
    // below.
    document.documentLayout()->setPaintDevice(&writer);
    QFont font(QString::fromUtf8(monospacedFontFamily.data(), static_cast<int>(monospacedFontFamily.size())));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setPlainText(text);
    // Height 0 is enough here because the width does not depend on it: 595 - 2 * 48 = 499 points.
    const reportSheet::Page page = reportSheet::page(0);
    document.setTextWidth(page.textWidth);
    const reportSheet::Page sized = reportSheet::page(document.size().height());

    // Size and margins must be set before the painter starts the page.
    writer.setPageSize(QPageSize(QSizeF(sized.width, sized.height), QPageSize::Point, QString(),
                                 QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(sized.margin, sized.margin, sized.margin, sized.margin), QPageLayout::Point);
    QPainter painter(&writer);
    QAbstractTextDocumentLayout::PaintContext context;
    // Black on white whatever the app's appearance.
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    // Ending the painter completes the PDF in the buffer, so bytes may not be returned earlier.
    painter.end();
    return bytes;
}

} // namespace quorvel::reportPdf
