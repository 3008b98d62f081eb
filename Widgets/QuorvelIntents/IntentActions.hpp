#pragma once
// The three shortcut actions: each reads the widget snapshot afresh and answers with a dialog text; the quit
// action also asks the running app to offer quitting the busiest app.

#include "QuorvelWidgetShared/WidgetSnapshot.hpp"

#include <functional>
#include <optional>
#include <string>

namespace quorvel::IntentActions {

struct Result {
    // The text shown to the person.
    std::string dialog;
    // The value handed on to the next action; the quit action has none.
    std::optional<std::string> value;
};

Result getMacStatus(const std::optional<WidgetSnapshot>& snapshot, double now);
Result getBatteryReport(const std::optional<WidgetSnapshot>& snapshot, double now);
// `sendRequest` asks the app and says whether an app received it.
Result quitBusiestApp(const std::optional<WidgetSnapshot>& snapshot, double now,
                      const std::function<bool()>& sendRequest);

} // namespace quorvel::IntentActions
