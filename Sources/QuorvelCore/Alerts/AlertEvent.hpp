#pragma once
// One alert that was raised. The alert log "alerts.json" holds a JSON list of these objects; their dates
// count seconds from 2001-01-01 00:00 UTC, the form the log has always had, while the record itself keeps
// Unix seconds like every other date of the program.

#include "QuorvelCore/Alerts/AlertRule.hpp"
#include "QuorvelShared/Json.hpp"
#include "QuorvelShared/Uuid.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct AlertEvent {
    Uuid id;
    // Wall-clock seconds since 1970 at which the alert was raised.
    double at = 0;
    AlertRule::ID rule = AlertRule::ID::cpuApp;
    // What the alert is about within its kind; with `rule` it keys the quiet periods. Empty for machine-wide
    // alerts, an app group id for CPU alerts, "back:" + finding id for "busy again" alerts, a startup label,
    // or an executable path for new processes.
    std::string subject;
    std::string title;
    std::string detail;
    std::optional<std::string> groupID;
    std::optional<std::string> bundlePath;
    // Caption of the action offered with the alert, such as a quit button.
    std::optional<std::string> actionTitle;
    bool isRead = false;
    // What the user did with it: "quit" or "ignore".
    std::optional<std::string> answer;

    friend bool operator==(const AlertEvent&, const AlertEvent&) = default;

    // Seconds between 1970-01-01 and 2001-01-01, both UTC.
    static constexpr double referenceDateOffset = 978'307'200.0;

    // A date that is not finite makes json::dump refuse the object.
    json::Value toJson() const;
    // Absent when a required field ("id", "at", "rule", "subject", "title", "detail", "isRead") is missing or
    // of the wrong type, the id is not a UUID or the rule is unknown. Missing or null optional texts decode
    // as absent; other keys are ignored.
    static std::optional<AlertEvent> fromJson(const json::Value& value);
    // A JSON array of events; absent when it is not an array or any element does not decode.
    static std::optional<std::vector<AlertEvent>> listFromJson(const json::Value& value);
};

} // namespace quorvel

template <> struct std::hash<quorvel::AlertEvent> {
    std::size_t operator()(const quorvel::AlertEvent& event) const noexcept
    {
        std::size_t seed = 0;
        for (std::uint8_t byte : event.id.bytes)
            quorvel::AlertHashing::combine(seed, byte);
        quorvel::AlertHashing::combine(seed, std::hash<double>{}(event.at));
        quorvel::AlertHashing::combine(seed, std::hash<int>{}(static_cast<int>(event.rule)));
        for (const std::string* text : {&event.subject, &event.title, &event.detail})
            quorvel::AlertHashing::combine(seed, std::hash<std::string>{}(*text));
        for (const auto* text : {&event.groupID, &event.bundlePath, &event.actionTitle, &event.answer})
            quorvel::AlertHashing::combine(seed, std::hash<std::optional<std::string>>{}(*text));
        quorvel::AlertHashing::combine(seed, std::hash<bool>{}(event.isRead));
        return seed;
    }
};
