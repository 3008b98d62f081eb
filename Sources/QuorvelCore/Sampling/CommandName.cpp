#include "QuorvelCore/Sampling/CommandName.hpp"

#include "QuorvelShared/VisibleText.hpp"

namespace quorvel::CommandName {

std::optional<std::string> fromCommandLine(std::string_view commandLine)
{
    std::string_view first = commandLine.substr(0, commandLine.find('\0'));
    if (first.find_first_of(" \t\n") != std::string_view::npos)
        return std::nullopt;
    // A login shell's first argument is its name after a dash ("-bash").
    if (first.starts_with('-'))
        first.remove_prefix(1);
    std::string_view name = first.substr(first.find_last_of('/') + 1);
    constexpr std::size_t longestFileName = 255;
    if (name.empty() || name.size() > longestFileName)
        return std::nullopt;
    // Not text (bytes that are not UTF-8, control or reordering characters): the kernel's name, which the
    // program did not choose by file name alone, reads better than escapes.
    if (!VisibleText::isPlain(name))
        return std::nullopt;
    return std::string(name);
}

} // namespace quorvel::CommandName
