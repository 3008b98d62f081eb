#include "QuorvelCore/Sampling/CommandName.hpp"

#include "QuorvelShared/Json.hpp"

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
    std::string valid = json::validUtf8(name);
    if (valid != name)
        return std::nullopt; // not text: the kernel's name reads better than replacement marks
    return valid;
}

} // namespace quorvel::CommandName
