#pragma once
// What the platform knows about how an executable file is signed: the raw facts the trust rules classify.
// On Linux the facts come from package ownership (or, in tests, from a fixture file).

#include "QuorvelShared/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct SigningFacts {
    // The code identifier and unique code hash; a signature without both is no signature.
    std::optional<std::string> identifier;
    std::optional<std::string> uniqueHash;
    // Code-signature flags: 0x2 ad hoc, 0x10000 hardened runtime.
    std::uint32_t flags = 0;
    std::optional<std::string> teamID;
    // The entitlements hold the app-sandbox entitlement as a Boolean true.
    bool sandboxed = false;
    // The subject summary of the leaf certificate, such as "Developer ID Application: Acme Ltd (AB12CD34EF)".
    std::optional<std::string> leafSubject;
    // The designated requirements (as their text) that the code satisfies.
    std::vector<std::string> satisfiedRequirements;

    friend bool operator==(const SigningFacts&, const SigningFacts&) = default;

    // Fixture form: {"identifier", "unique", "flags", "teamID", "sandboxed", "leafSubject", "satisfies":
    // [..]}, every key optional. Absent when a present key has the wrong type.
    static std::optional<SigningFacts> fromJson(const json::Value& value);
};

// The source of signing facts for a path. None means no signing information could be had at all (no such
// file, or not code); facts without an identifier mean the file is code but unsigned.
class SigningFactsSource {
public:
    virtual ~SigningFactsSource() = default;
    virtual std::optional<SigningFacts> facts(const std::string& path) const = 0;
};

} // namespace quorvel
