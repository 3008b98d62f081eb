#pragma once
// Launch arguments of the form "-qv.key value": settings for this run only (start screen, diagnostics), read
// above the stored settings and never written to disk.

#include <map>
#include <string>
#include <vector>

namespace quorvel::LaunchArguments {

// The "qv." settings among `arguments` (the program name excluded): each "-qv.<name>" takes the argument
// after it as its text value, whatever that looks like; a last "-qv.<name>" with nothing after it is
// ignored; a later repeat of a key wins. Other arguments are skipped.
std::map<std::string, std::string, std::less<>> parse(const std::vector<std::string>& arguments);

// The same for a main's argc/argv (argv[0], the program, is skipped).
std::map<std::string, std::string, std::less<>> parse(int argc, const char* const* argv);

} // namespace quorvel::LaunchArguments
