#pragma once
// The "[Group]" + "Key=Value" text format shared by systemd unit files and desktop entries. Only what the
// startup-item reader needs: the first value of a key in a group, and every value of a repeated key.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

class KeyFile {
public:
    // Parses the text; lines that are neither a group header nor "key=value" are ignored. Never fails.
    static KeyFile parse(std::string_view text);
    // Reads and parses a file of at most 1 MiB; absent when it cannot be read.
    static std::optional<KeyFile> load(const std::string& path);

    // The first value of `key` in `group` (white space around the value trimmed).
    std::optional<std::string> value(std::string_view group, std::string_view key) const;
    // Every value of `key` in `group`, in file order.
    std::vector<std::string> values(std::string_view group, std::string_view key) const;
    bool hasGroup(std::string_view group) const;
    // The value of `key` in the language of `locale` ("de_AT.UTF-8@euro"), by the desktop-entry rules: the
    // "key[lang_COUNTRY@MODIFIER]", "key[lang_COUNTRY]", "key[lang@MODIFIER]" and "key[lang]" forms in
    // turn, then the plain key. An empty or "C"/"POSIX" locale reads the plain key only.
    std::optional<std::string> localized(std::string_view group, std::string_view key,
                                         std::string_view locale) const;

    // A desktop-entry Boolean: "true" or "false" exactly; anything else is absent.
    std::optional<bool> boolean(std::string_view group, std::string_view key) const;

private:
    struct Entry {
        std::string group;
        std::string key;
        std::string value;
    };
    std::vector<Entry> entries_;
    std::vector<std::string> groups_;
};

// Splits a command line as unit files and desktop entries write it: white space separates words, double or
// single quotes group them, and a backslash escapes the next character. Never runs anything.
std::vector<std::string> splitCommandLine(std::string_view line);

} // namespace quorvel
