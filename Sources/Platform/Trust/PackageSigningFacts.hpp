#pragma once
// Signing facts on a Debian system: an executable that an installed package owns counts as signed by the
// distributor (identifier = package name, team and signer = the dpkg vendor, "Debian" by default); any other
// executable is unsigned code; a missing file or one that is not an executable has no signing information.
//
// The ownership index is built once, on first use, from "<root>/var/lib/dpkg/info/*.list" (read directly,
// no dpkg command), leaving out folders that never hold running programs (documentation, manuals,
// translations, icons, headers, time zones).

#include "Platform/Trust/SigningFacts.hpp"

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvel {

class PackageSigningFacts final : public SigningFactsSource {
public:
    explicit PackageSigningFacts(std::string root = "/");

    std::optional<SigningFacts> facts(const std::string& path) const override;

    // The package that owns the path (merged-/usr aliases included), or none.
    std::optional<std::string> owner(std::string_view path) const;
    size_t indexedPaths() const;

private:
    std::string root;
    mutable std::once_flag built;
    mutable std::vector<std::string> packages;
    mutable std::unordered_map<std::string, std::uint32_t> ownerOf;
    mutable std::string vendor = "Debian";

    void build() const;
    void readList(const std::string& file, std::uint32_t package) const;
    std::string onRoot(std::string_view path) const;
};

} // namespace quorvel
