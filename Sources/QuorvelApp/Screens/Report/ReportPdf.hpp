#pragma once
// The report as a PDF: one page, A4 wide, the text in a 10.5-point monospaced font in black, 48 points from
// every edge. The page is as tall as the text, never cut and never split.

#include <QByteArray>
#include <QString>

namespace quorvel::reportPdf {

QByteArray render(const QString& text);

} // namespace quorvel::reportPdf
