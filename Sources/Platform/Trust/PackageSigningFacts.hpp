#pragma once
// Signing facts on a Debian system: an executable that an installed package owns counts as signed by the
// distributor (identifier = package name, team and signer = the dpkg vendor, "Debian" by default); any other
// executable is unsigned code; a missing file or one that is not an executable has no signing information.
//
// The ownership index is built once, on first use, from "<root>/var/lib/dpkg/info/*.list" (read directly,
// no dpkg command), leaving out folders that never hold running programs (documentation, manuals,
// translations, icons, headers, time zones). A Debian desktop lists about 90,000 such paths; held as
// strings they took 12 MB of the app for its whole run, so the index keeps only a 32-bit hash of each path
// and its package (8 bytes a path) and confirms a hit by finding the exact line in that package's list.

#include "Platform/Trust/SigningFacts.hpp"

#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

class PackageSigningFacts final : public SigningFactsSource {
public:
    explicit PackageSigningFacts(std::string root = "/");

    std::optional<SigningFacts> facts(const std::string& path) const override;

    // The package that owns the path (merged-/usr aliases included), or none.
    std::optional<std::string> owner(std::string_view path) const;
    // The MD5 checksum (32 lowercase hex digits) the owning package recorded for the path when it installed
    // it ("<package>.md5sums"); none when no package owns it or the package recorded none.
    std::optional<std::string> packagedChecksum(std::string_view path) const;
    // Whether the file at `contents` (the running code, "/proc/<pid>/exe") has the checksum the package
    // recorded for `path`: md5sum is run on it. None when there is nothing to compare with or it cannot be
    // read.
    std::optional<bool> matchesPackage(std::string_view path, const std::string& contents) const;
    size_t indexedPaths() const;

private:
    struct Listed {
        std::uint32_t pathHash;
        std::uint32_t package; // position in `packages` and `lists`
        auto operator<=>(const Listed&) const = default;
    };

    std::string root;
    mutable std::once_flag built;
    mutable std::vector<std::string> packages;
    mutable std::vector<std::string> lists; // each package's list file, to confirm a hit
    mutable std::vector<Listed> index;      // sorted
    mutable std::string vendor = "Debian";

    void build() const;
    void readList(const std::string& file, std::uint32_t package) const;
    bool listHolds(std::uint32_t package, std::string_view path) const;
    // Position of the package that owns the path, and the form of the path its list names.
    std::optional<std::pair<std::uint32_t, std::string>> owning(std::string_view path) const;
    std::string onRoot(std::string_view path) const;
    static std::uint32_t hashOf(std::string_view path);
};

} // namespace quorvel
