/*
 * Maps each widget kind to its size, names and texts. In the switches, kinds that break out share
 * the return at the end, and no switch has a default, so a compiler can warn when a new kind is
 * left out.
 */
#include "QuorvelWidgetShared/WidgetKind.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::WidgetKinds {

Size size(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::topApps:
        return medium;
    case WidgetKind::today:
        return large;
    case WidgetKind::status:
    case WidgetKind::batteries:
        break;
    }
    return small;
}

std::string_view shortName(WidgetKind kind)
{
    std::string_view full = rawValue(kind);
    // Without a dot, rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    // "a.b.today" gives "today".
    return full.substr(full.rfind('.') + 1);
}

std::optional<WidgetKind> fromName(std::string_view name)
{
    // Both the short and the full name are accepted, with exact case; an unknown or empty-handed
    // search ends in nullopt.
    for (WidgetKind kind : allCases<WidgetKind>())
        if (name == shortName(kind) || name == rawValue(kind))
            return kind;
    return std::nullopt;
}

std::string displayName(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::status:
        return tr("Status");
    case WidgetKind::topApps:
        return tr("Busiest Apps");
    case WidgetKind::today:
        return tr("Today");
    case WidgetKind::batteries:
        break;
    }
    return tr("Batteries");
}

std::string description(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::status:
        return tr("How your Mac is doing, with CPU and memory.");
    case WidgetKind::topApps:
        return tr("The three apps using the most right now.");
    case WidgetKind::today:
        return tr("The verdict, today's CPU by the hour, and temperatures.");
    case WidgetKind::batteries:
        break;
    }
    return tr("Your Mac and the devices that report a battery.");
}

// Absent means the kind has no title, which differs from an empty one. The status title is a fixed
// string that isn't passed through tr.
std::optional<std::string> title(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::status:
        return std::string("Quorvel");
    case WidgetKind::topApps:
        return std::nullopt;
    case WidgetKind::today:
        return tr("Today");
    case WidgetKind::batteries:
        break;
    }
    return tr("Batteries");
}

} // namespace quorvel::WidgetKinds
