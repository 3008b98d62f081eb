/*
 * Converts alert records to JSON objects and back. Writing leaves out absent texts and shifts the
 * date to the log's epoch; reading reverses both and yields either a complete event or nothing.
 * The list reader applies the same strictness to a whole array, which is what AlertLog::load
 * relies on.
 */
#include "QuorvelCore/Alerts/AlertEvent.hpp"

namespace quorvel {

namespace {

// Absent text writes no key at all rather than null; readOptional accepts either form.
void putOptional(json::Value& object, const char* key, const std::optional<std::string>& text)
{
    if (text)
        object[key] = *text;
}

// An optional text that may be missing or null (absent) but, when given, must be a string.
bool readOptional(const json::Value& object, std::string_view key, std::optional<std::string>& text)
{
    if (!json::has(object, key) || json::isNull(object, key)) {
        text.reset();
        return true;
    }
    text = json::string(object, key);
    // A value of the wrong type reads as absent here, and the false result makes fromJson reject
    // the whole event.
    return text.has_value();
}

} // namespace

json::Value AlertEvent::toJson() const
{
    json::Value object = json::Value::object();
    object["id"] = id.text();
    // 978,307,260 is written as 60; fromJson adds the same offset back.
    object["at"] = at - referenceDateOffset;
    object["rule"] = std::string(rawValue(rule));
    object["subject"] = subject;
    object["title"] = title;
    object["detail"] = detail;
    putOptional(object, "groupID", groupID);
    putOptional(object, "bundlePath", bundlePath);
    putOptional(object, "actionTitle", actionTitle);
    object["isRead"] = isRead;
    putOptional(object, "answer", answer);
    return object;
}

std::optional<AlertEvent> AlertEvent::fromJson(const json::Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto idText = json::string(value, "id");
    auto at = json::number(value, "at");
    auto ruleText = json::string(value, "rule");
    auto subject = json::string(value, "subject");
    auto title = json::string(value, "title");
    auto detail = json::string(value, "detail");
    auto isRead = json::boolean(value, "isRead");
    // Every required field is checked before the dereferences below.
    if (!idText || !at || !ruleText || !subject || !title || !detail || !isRead)
        return std::nullopt;
    auto id = Uuid::parse(*idText);
    auto rule = fromRaw<AlertRule::ID>(*ruleText);
    // Both texts can be valid strings and still name no UUID or no known rule.
    if (!id || !rule)
        return std::nullopt;

    AlertEvent event;
    event.id = *id;
    event.at = *at + referenceDateOffset;
    event.rule = *rule;
    event.subject = std::move(*subject);
    event.title = std::move(*title);
    event.detail = std::move(*detail);
    event.isRead = *isRead;
    if (!readOptional(value, "groupID", event.groupID) ||
        !readOptional(value, "bundlePath", event.bundlePath) ||
        !readOptional(value, "actionTitle", event.actionTitle) ||
        !readOptional(value, "answer", event.answer))
        return std::nullopt;
    return event;
}

std::optional<std::vector<AlertEvent>> AlertEvent::listFromJson(const json::Value& value)
{
    if (!value.is_array())
        return std::nullopt;
    std::vector<AlertEvent> events;
    events.reserve(value.size());
    for (const json::Value& element : value) {
        auto event = fromJson(element);
        // One bad element discards the events already decoded, so a damaged list is never returned
        // in part.
        if (!event)
            return std::nullopt;
        events.push_back(std::move(*event));
    }
    return events;
}

} // namespace quorvel
