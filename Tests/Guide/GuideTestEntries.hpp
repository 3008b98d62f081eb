/*
 * Supplies entries that pass the guide's checks once they have a lowercase id and something to
 * match, so a test only sets the fields it is about. The JSON builders go through toJson(), which
 * keeps them in step with the struct.
 */
#pragma once
// Small builders of guide entries and their JSON for the guide tests.

#include "QuorvelCore/Guide/GuideEntry.hpp"

#include <string>
#include <vector>

namespace quorvel::testing {

inline GuideEntry guideEntry(std::string id, std::vector<std::string> names = {},
                             std::vector<std::string> bundleIDs = {},
                             std::vector<std::string> pathContains = {})
{
    GuideEntry entry;
    entry.id = std::move(id);
    entry.match = {std::move(names), std::move(bundleIDs), std::move(pathContains)};
    // Built from entry.id because the parameter was moved from above.
    entry.displayName = "Display " + entry.id;
    entry.belongsTo = "Owner " + entry.id;
    entry.maker = GuideEntry::Maker::thirdParty;
    entry.headline = "It does a thing.";
    entry.whatItDoes = "It does a thing for you.";
    entry.whyBusy = {"It has a lot to do."};
    entry.normal = "Mostly quiet.";
    entry.safeToQuit = SafeToQuit::yes;
    entry.quitEffect = "It stops.";
    entry.advice = "Leave it be.";
    entry.busyIsNormal = false;
    entry.category = "other";
    // doing is left unset, so it is also absent from the JSON.
    return entry;
}

// A complete entry object as the guide file writes it.
inline json::Value entryJson(const std::string& id = "sample")
{
    // The match name stays "sample" whatever the id, so files built from several of these repeat a
    // name; decoding accepts that.
    return guideEntry(id, {"sample"}).toJson();
}

inline json::Value guideJson(std::vector<json::Value> entries)
{
    return {{"version", 3}, {"updated", "June 2026"}, {"entries", std::move(entries)}};
}

} // namespace quorvel::testing
