#pragma once
// The English a Linux user reads. The catalogue's keys are the program's texts as first written, for a
// machine called a Mac running macOS; where a text names that machine, that system or one of its places and
// apps, this table holds the sentence as a Linux user would say it ("Your Mac" → "Your computer", "part of
// macOS" → "part of Linux", "Show in Finder" → "Show in Files"). Every program loads it first thing in main,
// so tests, which never call `use()`, keep reading the texts as written.

#include <string_view>
#include <vector>

namespace quorvel {

struct LinuxEnglishEntry {
    std::string_view english;
    std::string_view onLinux;
};

class LinuxEnglish {
public:
    // Every entry, in the order of the table.
    static const std::vector<LinuxEnglishEntry>& entries();
    // Makes the catalogue answer with the Linux forms. Call before any thread starts and before any text is
    // looked up: some texts are looked up once and kept.
    static void use();
};

} // namespace quorvel
