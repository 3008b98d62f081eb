#pragma once
// Outside text (a process or app name, a path) as the design's labels and table cells show it: the characters
// that would act instead of show (line breaks, escape sequences, right-to-left overrides) written as visible
// escapes, as everywhere else (VisibleText). A name with a line break must not draw a second line into a
// table row, and one with a right-to-left override must not show "exe.txt" as "txt.exe".

#include <QString>

namespace quorvel {

// `text` with those characters escaped; plain text comes back as it is.
QString shownText(const QString& text);

} // namespace quorvel
