#pragma once
// The code-signature facts of one executable, the sentence screens show for them, and whether the file runs
// from a place where programs do not normally live.

#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelShared/Json.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct TrustInfo {
    enum class Kind { apple, appStore, notarized, developerID, adHoc, unsigned_, unknown };

    Kind kind = Kind::unknown;
    std::optional<std::string> signer;
    std::optional<std::string> teamID;
    std::optional<std::string> identifier;
    bool hardenedRuntime = false;
    bool sandboxed = false;
    bool oddLocation = false;

    friend bool operator==(const TrustInfo&, const TrustInfo&) = default;

    static const TrustInfo unknown;

    bool isSigned() const;
    // Unsigned or ad hoc code running from an odd place.
    bool needsALook() const;
    // One sentence for the process panel, such as "Made by Apple · Signed".
    std::string line() const;

    // A temporary folder, the user's Downloads, or a hidden folder of the user's home that is not a known
    // tool folder. Decided on the text alone; `home` is the user's home folder (no trailing slash).
    static bool isOddLocation(std::string_view path, std::string_view home);
    // The same for the current user's home folder.
    static bool isOddLocation(std::string_view path);

    json::Value toJson() const;
    static std::optional<TrustInfo> fromJson(const json::Value& value);
};

template <> struct RawValues<TrustInfo::Kind> {
    static constexpr std::array<std::pair<TrustInfo::Kind, std::string_view>, 7> table{{
        {TrustInfo::Kind::apple, "apple"},
        {TrustInfo::Kind::appStore, "appStore"},
        {TrustInfo::Kind::notarized, "notarized"},
        {TrustInfo::Kind::developerID, "developerID"},
        {TrustInfo::Kind::adHoc, "adHoc"},
        {TrustInfo::Kind::unsigned_, "unsigned"},
        {TrustInfo::Kind::unknown, "unknown"},
    }};
};

} // namespace quorvel
