#pragma once
// The session-bus signal by which the app tells the widget host that the shared snapshot changed enough to
// draw anew. It carries nothing; the host reads the shared folder again, so any sender can at most cause a
// re-read.

#include <string_view>

namespace quorvel::WidgetBus {

inline constexpr std::string_view objectPath = "/app/quorvel/Widgets";
inline constexpr std::string_view interfaceName = "app.quorvel.Widgets";
inline constexpr std::string_view reloadAllTimelines = "ReloadAllTimelines";

} // namespace quorvel::WidgetBus
