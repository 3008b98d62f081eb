/*
 * Decodes a translation and lays its texts over a guide file by entry id. Decoding is all or
 * nothing: one bad text object discards the whole translation, so the overlay never meets a
 * half-read one. The overlay walks the guide's entries, which keeps their order and number
 * whatever the translation holds.
 */
#include "QuorvelCore/Guide/GuideTranslation.hpp"

#include "QuorvelCore/Model/JsonFields.hpp"

namespace quorvel {

namespace {

std::optional<GuideTranslation::Text> decodeText(const json::Value& value)
{
    JsonFields fields(value);
    GuideTranslation::Text text;
    text.displayName = fields.required<std::string>("displayName");
    text.belongsTo = fields.required<std::string>("belongsTo");
    text.headline = fields.required<std::string>("headline");
    text.whatItDoes = fields.required<std::string>("whatItDoes");
    text.normal = fields.required<std::string>("normal");
    text.quitEffect = fields.required<std::string>("quitEffect");
    text.advice = fields.required<std::string>("advice");
    // Required here although it is optional in GuideEntry, so a translation must give the key even
    // where the guide has no such text.
    text.doing = fields.required<std::string>("doing");
    auto whyBusy = guideStringList(value, "whyBusy");
    if (!fields.ok() || !whyBusy)
        return std::nullopt;
    text.whyBusy = std::move(*whyBusy);
    return text;
}

} // namespace

std::optional<GuideTranslation> GuideTranslation::decode(std::string_view text)
{
    auto root = json::parse(text, json::Kind::object);
    if (!root)
        return std::nullopt;
    auto language = json::string(*root, "language");
    const json::Value* entries = json::member(*root, "entries");
    // An empty "entries" object is accepted and gives a translation that changes nothing.
    if (!language || !entries || !entries->is_object())
        return std::nullopt;

    GuideTranslation translation{std::move(*language), {}};
    for (const auto& [id, value] : entries->items()) {
        auto texts = decodeText(value);
        if (!texts)
            return std::nullopt;
        translation.entries.emplace(id, std::move(*texts));
    }
    return translation;
}

// The file is taken by value, so the texts are replaced in this function's own object and that
// object is returned.
GuideFile translatedGuideFile(GuideFile file, const GuideTranslation* translation)
{
    if (!translation)
        return file;
    for (auto& entry : file.entries) {
        auto found = translation->entries.find(entry.id);
        // An entry without a translation keeps the guide's texts. A translated id that the guide
        // lacks is never looked up and has no effect.
        if (found == translation->entries.end())
            continue;
        const auto& text = found->second;
        entry.displayName = text.displayName;
        entry.belongsTo = text.belongsTo;
        entry.headline = text.headline;
        entry.whatItDoes = text.whatItDoes;
        entry.whyBusy = text.whyBusy;
        entry.normal = text.normal;
        entry.quitEffect = text.quitEffect;
        entry.advice = text.advice;
        // This sets the text even where the guide had none. If it is empty, Phrases::doing passes
        // over it and uses the headline.
        entry.doing = text.doing;
    }
    return file;
}

} // namespace quorvel
