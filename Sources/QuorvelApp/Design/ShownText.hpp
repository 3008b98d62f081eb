#pragma once
// Outside text (a process or app name, a path) as the design's labels and table cells show it: the characters
// that would act instead of show (line breaks, escape sequences, right-to-left overrides) or draw nothing
// (zero-width and tag characters) written as visible escapes, as everywhere else (VisibleText). A name with a
// line break must not draw a second line into a table row, one with a right-to-left override must not show
// "exe.txt" as "txt.exe", and two names must not look the same while they differ.

#include <QString>

namespace quorvel {

// `text` with those characters escaped; plain text comes back as it is.
QString shownText(const QString& text);

} // namespace quorvel
