/*
 * Lets QTextLayout find the line breaks and copies out the text of each line, stopping early once
 * the line limit is reached.
 */
#include "QuorvelApp/Design/WrappedLines.hpp"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace quorvel {

QStringList wrappedLines(const QString& text, const QFont& font, double width, int maximumLines)
{
    QStringList lines;
    if (text.isEmpty())
        return {QString()};
    width = std::max(width, 1.0);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is read, since it decides where the line
        // ends.
        line.setLineWidth(width);
        // With a limit of 3 this is true once two lines are stored; a limit of 0 never gets here.
        if (maximumLines > 0 && lines.size() == maximumLines - 1) {
            // The last line allowed takes the rest, cut at the end.
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace quorvel
