#include "IntentActions.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::IntentActions {

Result getMacStatus(const std::optional<WidgetSnapshot>& snapshot, double now)
{
    std::string text = WidgetSnapshot::unavailable(snapshot, now)
                           .value_or(snapshot ? snapshot->statusSentence() : WidgetSnapshot::appNotOpen());
    return {text, text};
}

Result getBatteryReport(const std::optional<WidgetSnapshot>& snapshot, double now)
{
    std::string text = WidgetSnapshot::unavailable(snapshot, now)
                           .value_or(snapshot ? snapshot->batteryReport() : WidgetSnapshot::appNotOpen());
    return {text, text};
}

Result quitBusiestApp(const std::optional<WidgetSnapshot>& snapshot, double now,
                      const std::function<bool()>& sendRequest)
{
    // A missing or stale snapshot means the app is not there to receive the request: nothing is sent.
    if (std::optional<std::string> unavailable = WidgetSnapshot::unavailable(snapshot, now))
        return {*unavailable, std::nullopt};
    // An app that has just quit leaves a fresh snapshot behind; when no app took the request, say so
    // instead of promising a question that never comes.
    if (!sendRequest())
        return {WidgetSnapshot::appNotOpen(), std::nullopt};
    return {tr("Quorvel will ask you before it quits anything."), std::nullopt};
}

} // namespace quorvel::IntentActions
