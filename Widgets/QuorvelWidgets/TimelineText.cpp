#include "TimelineText.hpp"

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
        item["shows"] = WidgetLayout::showsContent(entry.snapshot, entry.date) ? "content" : "notice";
        entries.push_back(std::move(item));
    }
    json::Value document = json::Value::object();
    document["entries"] = std::move(entries);
    document["reloadAfter"] = timeline.reloadAfter;
    return json::dump(document).value_or("{}");
}

} // namespace quorvel::TimelineText
