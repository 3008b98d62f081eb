/*
 * Parsing goes from left to right and gives up at the first word that doesn't fit, so a caller
 * gets either a fully read command line or nothing. The first argument fixes the command, and that
 * choice decides which options the loop over the rest will take. Numbers go through one strict
 * helper. Fields that no argument sets keep the defaults from the struct.
 */
#include "CommandLine.hpp"

#include <charconv>

namespace quorvel {
namespace {

// Requires the number to fill the whole text: for "12x" reading stops at the x, short of the end,
// and the result is absent. Empty text and values too large for an int are errors too. A minus
// sign is read, a plus sign or leading space is not.
std::optional<int> wholeNumber(const std::string& text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string CommandLine::usage()
{
    return "usage: quorvel status|why [--json]\n"
           "       quorvel top [--limit N] [--sort cpu|memory] [--json]\n"
           "       quorvel ports [--json]\n"
           "       quorvel process NAME [--json]\n"
           "       quorvel history [--hours N] [--json]\n"
           "       quorvel mcp\n";
}

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return std::nullopt;
    CommandLine line;
    const std::string& command = arguments.front();
    if (command == "mcp") {
        // The server form takes no options, so even "mcp --json" is refused.
        if (arguments.size() != 1)
            return std::nullopt;
        line.command = Command::mcp;
        return line;
    }
    static const std::pair<const char*, Command> commands[] = {
        {"status", Command::status}, {"why", Command::why},         {"top", Command::top},
        {"ports", Command::ports},   {"process", Command::process}, {"history", Command::history}};
    bool known = false;
    for (const auto& [word, value] : commands)
        if (command == word) {
            line.command = value;
            known = true;
        }
    if (!known)
        return std::nullopt;

    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An option in last place has no value to take, so "top --limit" falls through to the
        // final refusal instead of reading past the end.
        bool hasValue = i + 1 < arguments.size();
        if (argument == "--json") {
            line.json = true;
        } else if (argument == "--limit" && hasValue && line.command == Command::top) {
            std::optional<int> limit = wholeNumber(arguments[++i]);
            if (!limit)
                return std::nullopt;
            line.limit = *limit;
        } else if (argument == "--sort" && hasValue && line.command == Command::top) {
            std::optional<MacAnswers::Sort> sort = fromRaw<MacAnswers::Sort>(arguments[++i]);
            if (!sort)
                return std::nullopt;
            line.sort = *sort;
        } else if (argument == "--hours" && hasValue && line.command == Command::history) {
            std::optional<int> hours = wholeNumber(arguments[++i]);
            if (!hours)
                return std::nullopt;
            line.hours = *hours;
        } else if (line.command == Command::process && line.name.empty() && !argument.starts_with("--")) {
            // Only one name is taken: with the name already set, a second word reaches the refusal
            // below.
            line.name = argument;
        } else {
            return std::nullopt;
        }
    }
    if (line.command == Command::process && line.name.empty())
        return std::nullopt;
    return line;
}

} // namespace quorvel
