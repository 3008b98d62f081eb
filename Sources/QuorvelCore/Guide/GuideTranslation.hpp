#pragma once
// One translation of the guide's texts, and how it is laid over the guide file.

#include "QuorvelCore/Guide/GuideFile.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct GuideTranslation {
    // The translatable texts of one entry; all of them are required.
    struct Text {
        std::string displayName;
        std::string belongsTo;
        std::string headline;
        std::string whatItDoes;
        std::vector<std::string> whyBusy;
        std::string normal;
        std::string quitEffect;
        std::string advice;
        std::string doing;

        friend bool operator==(const Text&, const Text&) = default;
    };

    // The file's own language code; the overlay does not consult it.
    std::string language;
    // Entry id to its texts.
    std::map<std::string, Text, std::less<>> entries;

    friend bool operator==(const GuideTranslation&, const GuideTranslation&) = default;

    // Absent when any text object lacks one of its nine keys or holds a wrong type.
    static std::optional<GuideTranslation> decode(std::string_view text);
};

// `file` with the texts of every translated entry replaced; ids, recognition, maker, safety, busy flag and
// category stay as the guide has them. Without a translation the file comes back unchanged.
GuideFile translatedGuideFile(GuideFile file, const GuideTranslation* translation);

} // namespace quorvel
