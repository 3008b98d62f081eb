/*
 * Turns a timeline into a JSON document, asking the layout rules for each entry whether it shows
 * content or the notice and how old its snapshot is. Absent values are written as null, so each
 * entry carries the same keys.
 */
#include "TimelineText.hpp"

#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelShared/Json.hpp"
#include "QuorvelWidgetShared/WidgetLayout.hpp"

namespace quorvel::TimelineText {

std::string json(const QuorvelTimeline& timeline)
{
    json::Value entries = json::Value::array();
    for (const QuorvelEntry& entry : timeline.entries) {
        json::Value item = json::Value::object();
        item["date"] = entry.date;
        item["snapshotAt"] = entry.snapshot ? json::Value(entry.snapshot->at) : json::Value(nullptr);
        item["iconFolder"] = entry.iconFolder ? json::Value(entry.iconFolder->string()) : json::Value(nullptr);
        const bool content = WidgetLayout::showsContent(entry.snapshot, entry.date);
        item["shows"] = content ? "content" : "notice";
        // The snapshot is dereferenced only after showsContent() agreed, so this relies on it
        // refusing an entry without one. A notice has a null age.
        const std::optional<std::string> age =
            content ? WidgetLayout::ageText(*entry.snapshot, entry.date, DateText::localTimeZone()) : std::nullopt;
        item["age"] = age ? json::Value(*age) : json::Value(nullptr);
        entries.push_back(std::move(item));
    }
    json::Value document = json::Value::object();
    document["entries"] = std::move(entries);
    document["reloadAfter"] = timeline.reloadAfter;
    return json::dump(document).value_or("{}");
}

} // namespace quorvel::TimelineText
