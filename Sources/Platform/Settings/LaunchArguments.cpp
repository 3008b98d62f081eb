/*
 * Turns a command line into a map of settings in one left-to-right pass, the argc/argv form first
 * copying its arguments into a vector for the other.
 */
#include "Platform/Settings/LaunchArguments.hpp"

#include <string_view>

namespace quorvel::LaunchArguments {

namespace {

constexpr std::string_view settingPrefix = "-qv.";

} // namespace

std::map<std::string, std::string, std::less<>> parse(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string, std::less<>> settings;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The "<=" also skips a bare "-qv.", which names no key.
        if (argument.size() <= settingPrefix.size() ||
            argument.compare(0, settingPrefix.size(), settingPrefix) != 0)
            continue;
        if (i + 1 >= arguments.size())
            break;
        // Only the dash is dropped: "-qv.a" "-qv.b" stores "-qv.b" under "qv.a".
        settings[argument.substr(1)] = arguments[i + 1];
        ++i;
    }
    return settings;
}

std::map<std::string, std::string, std::less<>> parse(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    return parse(arguments);
}

} // namespace quorvel::LaunchArguments
