/*
 * Wraps a text in single quotes, inside which a POSIX shell expands nothing, so spaces, dollar
 * signs and backslashes stay literal.
 */
#include "QuorvelCore/Integrations/ShellQuoting.hpp"

namespace quorvel::ShellQuoting {

std::string quoted(std::string_view text)
{
    // A single quote can't be escaped inside single quotes, so it has to leave them for a moment:
    // it's becomes 'it'\''s'. An empty text gives '', which the shell still sees as one empty word
    // instead of no word.
    std::string result = "'";
    for (char c : text) {
        if (c == '\'')
            result += "'\\''";
        else
            result += c;
    }
    return result + "'";
}

} // namespace quorvel::ShellQuoting
