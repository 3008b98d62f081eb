#pragma once
// Outside text that a developer command prints (names of processes and apps, folder and plan names from the
// agents' files, the question typed): escaped as the companion tool prints it (VisibleText), so a name cannot
// clear the terminal, print rows of its own or hide words.

#include "QuorvelShared/VisibleText.hpp"

#include <string>

namespace quorvel::devtools {

inline std::string terminalText(const std::string& text)
{
    return VisibleText::escaped(text);
}

} // namespace quorvel::devtools
