/*
 * Translates each widget's visibility and position into separate entries of the settings store,
 * and fills in for missing or damaged ones on reading. Nothing is cached here, so each getter asks
 * the store again.
 */
#include "HostSettings.hpp"

#include "QuorvelShared/Identifiers.hpp"

#include <cstdlib>

namespace quorvel {
namespace {

// Far beyond any desktop; a stored value outside is damage, not a place.
constexpr std::int64_t farthest = 100'000;

} // namespace

std::filesystem::path HostSettings::defaultFile()
{
    return Identifiers::configDirectory() / "widgets.json";
}

std::string HostSettings::key(WidgetKind kind, const char* field)
{
    // The field comes last, so one widget's entries share a prefix: "widgets.", its short name,
    // then ".shown", ".x" or ".y".
    return "widgets." + std::string(WidgetKinds::shortName(kind)) + "." + field;
}

bool HostSettings::isShown(WidgetKind kind) const
{
    return store_.boolean(key(kind, "shown")).value_or(true);
}

void HostSettings::setShown(WidgetKind kind, bool shown)
{
    store_.set(key(kind, "shown"), shown);
}

std::optional<HostSettings::Position> HostSettings::position(WidgetKind kind) const
{
    const std::optional<std::int64_t> x = store_.integer(key(kind, "x"));
    const std::optional<std::int64_t> y = store_.integer(key(kind, "y"));
    // Half a position counts as none. The limit itself is accepted, and the check comes before the
    // narrowing to int below.
    if (!x || !y || std::llabs(*x) > farthest || std::llabs(*y) > farthest)
        return std::nullopt;
    return Position{static_cast<int>(*x), static_cast<int>(*y)};
}

void HostSettings::setPosition(WidgetKind kind, Position position)
{
    store_.set(key(kind, "x"), position.x);
    store_.set(key(kind, "y"), position.y);
}

} // namespace quorvel
