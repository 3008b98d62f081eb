#pragma once
// Text made safe to paste into a POSIX shell as one word.

#include <string>
#include <string_view>

namespace quorvel::ShellQuoting {

// `text` in single quotes, each single quote inside closed, escaped and reopened ('\'').
std::string quoted(std::string_view text);

} // namespace quorvel::ShellQuoting
