#pragma once
// One entry of the process guide: how a process is recognised and what to tell a person about it.

#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelCore/Model/SafeToQuit.hpp"
#include "QuorvelShared/Json.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct GuideEntry {
    // How processes are recognised; any list may be empty.
    struct Match {
        std::vector<std::string> names;
        std::vector<std::string> bundleIDs;
        std::vector<std::string> pathContains;

        friend bool operator==(const Match&, const Match&) = default;
    };

    enum class Maker { apple, thirdParty };

    // Stands in the texts of an entry that describes processes of many apps.
    static constexpr std::string_view appPlaceholder = "{app}";

    std::string id;
    Match match;
    std::string displayName;
    std::string belongsTo;
    Maker maker = Maker::thirdParty;
    std::string headline;
    std::string whatItDoes;
    std::vector<std::string> whyBusy;
    std::string normal;
    SafeToQuit safeToQuit = SafeToQuit::yes;
    std::string quitEffect;
    std::string advice;
    bool busyIsNormal = false;
    std::string category;
    std::optional<std::string> doing;

    friend bool operator==(const GuideEntry&, const GuideEntry&) = default;

    // True when the name, the owner or the headline holds the placeholder.
    bool isTemplate() const;

    // A copy with every placeholder in the prose replaced by `app`; recognition and facts stay as they are.
    GuideEntry filling(std::string_view app) const;

    json::Value toJson() const;
    // Absent when a required key is missing or null, a value has the wrong type, or "maker" or "safeToQuit"
    // is not one of its exact texts.
    static std::optional<GuideEntry> fromJson(const json::Value& value);
};

template <> struct RawValues<GuideEntry::Maker> {
    static constexpr std::array<std::pair<GuideEntry::Maker, std::string_view>, 2> table{{
        {GuideEntry::Maker::apple, "apple"},
        {GuideEntry::Maker::thirdParty, "thirdParty"},
    }};
};

// The category words an entry is expected to use, in their order.
const std::vector<std::string>& guideCategories();

// Every element of the array under `key` as text; absent when the key is missing or null, or is not an array
// of strings. Shared by the guide file and its translations.
std::optional<std::vector<std::string>> guideStringList(const json::Value& object, std::string_view key);

} // namespace quorvel
