#pragma once
// Plain text broken into the lines it takes at a width: at spaces where it can and anywhere where it must (long
// words, paths), at most a number of lines with the rest of the text cut at the end of the last one with "…".

#include <QFont>
#include <QStringList>

namespace quorvel {

// The lines of `text` at `width` (at least 1) in `font`, each trimmed; at most `maximumLines` (0: all). An
// empty text is one empty line.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int maximumLines);

} // namespace quorvel
