#pragma once
// Outside text (process names, command lines, app names from desktop entries) shown as text: in a terminal,
// in a table, in what an AI app reads, in a label. Characters that would act instead of show are written as
// visible escapes: a name with a clear-screen sequence must not clear the terminal, one with a line break must
// not print a row of its own, and one with a right-to-left override must not show its letters reversed.
// JSON outputs keep the text as it is: their encoding already makes every character harmless.

#include <string>
#include <string_view>

namespace quorvel::VisibleText {

// `text` with every control character ("\n", "\t", "\r", else "\x1b"), every C1 control, the line and
// paragraph separators, every format character (bidirectional embeddings, overrides, isolates and marks,
// zero-width spaces and joiners, the byte-order mark, invisible operators, tag characters: "\u202e",
// "\U000e0041") and every unassigned or private-use code point written as escapes, and each byte that is not
// valid UTF-8 as "\xff". Everything else, backslashes included, is kept, so escaping twice changes nothing
// more.
std::string escaped(std::string_view text);

// Whether `text` holds nothing that escaped() would change.
bool isPlain(std::string_view text);

} // namespace quorvel::VisibleText
