#pragma once
// The four widgets: their kinds as the system knows them, their sizes in points, the names people pick them
// by and the title line above their content. The app's preview and the widget host lay them out from here.

#include "QuorvelCore/Model/RawValue.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// In the order the widget bundle declares them.
enum class WidgetKind { status, topApps, today, batteries };

template <> struct RawValues<WidgetKind> {
    static constexpr std::array<std::pair<WidgetKind, std::string_view>, 4> table{{
        {WidgetKind::status, "app.quorvel.widget.status"},
        {WidgetKind::topApps, "app.quorvel.widget.topapps"},
        {WidgetKind::today, "app.quorvel.widget.today"},
        {WidgetKind::batteries, "app.quorvel.widget.batteries"},
    }};
};

namespace WidgetKinds {

struct Size {
    double width = 0;
    double height = 0;
};

// Small, medium and large widgets.
inline constexpr Size small{170, 170};
inline constexpr Size medium{364, 170};
inline constexpr Size large{364, 382};

Size size(WidgetKind kind);
// The kind's last word ("status", "topapps", "today", "batteries"), as commands and settings name it.
std::string_view shortName(WidgetKind kind);
// A kind from its short name or its full kind.
std::optional<WidgetKind> fromName(std::string_view name);
// The names people pick a widget by.
std::string displayName(WidgetKind kind);
std::string description(WidgetKind kind);
// The line above the content: the product's name on Status (never translated), none on Busiest Apps.
std::optional<std::string> title(WidgetKind kind);

} // namespace WidgetKinds
} // namespace quorvel
