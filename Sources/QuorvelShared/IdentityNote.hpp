#pragma once
// Who built a program of ours: the team and the program's identifier, stamped into the executable at build
// time as an ELF note (section ".note.quorvel", note name "Quorvel"). Linux has no code signatures, so this
// note plus the file's exact, root-owned install path is how the helper and the app recognise each other.
// A build configured without a team carries no note, and then nothing pairs with it.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct IdentityNote {
    std::string team;
    std::string identifier;

    friend bool operator==(const IdentityNote&, const IdentityNote&) = default;

    // The note's text, "team=<team>\nidentifier=<identifier>\n"; absent unless it has exactly these two
    // non-empty lines of letters, digits, '.' and '-'.
    static std::optional<IdentityNote> parse(std::string_view text);

    // The note inside an open ELF file (64-bit, either byte order); absent when there is none or the file is
    // not such a program. Reads at most a few headers and the note itself.
    static std::optional<IdentityNote> read(int fd);
    static std::optional<IdentityNote> readFile(const std::string& path);
    // This program's own note, read from /proc/self/exe at each call.
    static std::optional<IdentityNote> own();
};

} // namespace quorvel
