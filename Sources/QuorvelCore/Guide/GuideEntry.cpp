/*
 * Converts guide entries to and from JSON and fills templates in for one app. Decoding is strict:
 * scalar fields are read first and checked together, then the nested recognition lists and the
 * busy reasons, and an entry is returned only when all of them are good. Filling works on a copy,
 * so one template can serve many apps. The string list reader and the category words are also used
 * outside the entry itself.
 */
#include "QuorvelCore/Guide/GuideEntry.hpp"

#include "QuorvelCore/Model/JsonFields.hpp"

namespace quorvel {

namespace {

bool holdsPlaceholder(const std::string& text)
{
    return text.find(GuideEntry::appPlaceholder) != std::string::npos;
}

// With the app "Mail", "{app} helps {app}" becomes "Mail helps Mail". The search goes on after the
// placeholder in the source text, so an app name that itself holds "{app}" is not expanded again
// and cannot loop.
std::string replacingPlaceholder(const std::string& text, std::string_view app)
{
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(GuideEntry::appPlaceholder); at != std::string::npos;
         at = text.find(GuideEntry::appPlaceholder, from)) {
        result.append(text, from, at - from);
        result.append(app);
        from = at + GuideEntry::appPlaceholder.size();
    }
    // Copies what follows the last placeholder, or the whole text when there was none.
    result.append(text, from, std::string::npos);
    return result;
}

json::Value stringArray(const std::vector<std::string>& texts)
{
    // Starts as an array so that an empty list is still written as one; guideStringList rejects
    // any other kind when the entry is read back.
    json::Value array = json::Value::array();
    for (const auto& text : texts)
        array.push_back(text);
    return array;
}

std::optional<GuideEntry::Match> decodeMatch(const json::Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto names = guideStringList(value, "names");
    auto bundleIDs = guideStringList(value, "bundleIDs");
    auto pathContains = guideStringList(value, "pathContains");
    // All three keys must be present, even for an entry that recognises by name alone; its other
    // lists are written empty.
    if (!names || !bundleIDs || !pathContains)
        return std::nullopt;
    return GuideEntry::Match{std::move(*names), std::move(*bundleIDs), std::move(*pathContains)};
}

} // namespace

// Decoding accepts any text as a category; the comparison with these words is made in
// guideProblems.
const std::vector<std::string>& guideCategories()
{
    static const std::vector<std::string> words{
        "core",  "indexing", "sync",    "media",     "graphics", "network",       "security", "power",
        "audio", "input",    "updates", "developer", "browser",  "communication", "ai",       "other"};
    return words;
}

// An empty array gives an empty list, which is not the same as absent. One element that is not
// text rejects the whole list, so a caller never works with part of it.
std::optional<std::vector<std::string>> guideStringList(const json::Value& object, std::string_view key)
{
    const json::Value* found = json::member(object, key);
    if (!found || !found->is_array())
        return std::nullopt;
    std::vector<std::string> texts;
    texts.reserve(found->size());
    for (const auto& element : *found) {
        auto text = json::asString(element);
        if (!text)
            return std::nullopt;
        texts.push_back(std::move(*text));
    }
    return texts;
}

// Looks at three texts only. A placeholder that stands only in the advice gives false here,
// although filling would replace it.
bool GuideEntry::isTemplate() const
{
    return holdsPlaceholder(displayName) || holdsPlaceholder(belongsTo) || holdsPlaceholder(headline);
}

GuideEntry GuideEntry::filling(std::string_view app) const
{
    GuideEntry filled = *this;
    // The id, the category and the match lists are left out on purpose of this list of pointers:
    // they must stay equal to the template's. The pointers refer to the copy, never to this entry.
    for (std::string* text : {&filled.displayName, &filled.belongsTo, &filled.headline, &filled.whatItDoes,
                              &filled.normal, &filled.quitEffect, &filled.advice})
        *text = replacingPlaceholder(*text, app);
    for (auto& line : filled.whyBusy)
        line = replacingPlaceholder(line, app);
    // An absent text stays absent, so Phrases::doing still falls back to the headline.
    if (filled.doing)
        filled.doing = replacingPlaceholder(*filled.doing, app);
    return filled;
}

// The keys must stay the same as those fromJson reads, or a written entry could not be decoded
// again.
json::Value GuideEntry::toJson() const
{
    json::Value object = json::Value::object();
    object["id"] = id;
    object["match"] = {{"names", stringArray(match.names)},
                       {"bundleIDs", stringArray(match.bundleIDs)},
                       {"pathContains", stringArray(match.pathContains)}};
    object["displayName"] = displayName;
    object["belongsTo"] = belongsTo;
    object["maker"] = std::string(rawValue(maker));
    object["headline"] = headline;
    object["whatItDoes"] = whatItDoes;
    object["whyBusy"] = stringArray(whyBusy);
    object["normal"] = normal;
    object["safeToQuit"] = std::string(rawValue(safeToQuit));
    object["quitEffect"] = quitEffect;
    object["advice"] = advice;
    object["busyIsNormal"] = busyIsNormal;
    object["category"] = category;
    putOptional(object, "doing", doing);
    return object;
}

std::optional<GuideEntry> GuideEntry::fromJson(const json::Value& value)
{
    JsonFields fields(value);
    GuideEntry entry;
    entry.id = fields.required<std::string>("id");
    entry.displayName = fields.required<std::string>("displayName");
    entry.belongsTo = fields.required<std::string>("belongsTo");
    entry.maker = fields.required<Maker>("maker");
    entry.headline = fields.required<std::string>("headline");
    entry.whatItDoes = fields.required<std::string>("whatItDoes");
    entry.normal = fields.required<std::string>("normal");
    entry.safeToQuit = fields.required<SafeToQuit>("safeToQuit");
    entry.quitEffect = fields.required<std::string>("quitEffect");
    entry.advice = fields.required<std::string>("advice");
    entry.busyIsNormal = fields.required<bool>("busyIsNormal");
    entry.category = fields.required<std::string>("category");
    entry.doing = fields.optional<std::string>("doing");
    // One check covers every field above, so a new field must be read before this line to be
    // covered by it.
    if (!fields.ok())
        return std::nullopt;

    // The nested object and the list are not read through `fields`, so they need their own check
    // for absence.
    const json::Value* match = json::member(value, "match");
    auto decodedMatch = match ? decodeMatch(*match) : std::nullopt;
    auto whyBusy = guideStringList(value, "whyBusy");
    if (!decodedMatch || !whyBusy)
        return std::nullopt;
    entry.match = std::move(*decodedMatch);
    entry.whyBusy = std::move(*whyBusy);
    return entry;
}

} // namespace quorvel
