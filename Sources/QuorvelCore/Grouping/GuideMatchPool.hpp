#pragma once
// One shared copy of each distinct guide match. Every process of a program matches the same entry filled in
// for the same app, so a machine with thousands of workers or helpers of one program holds that match once
// instead of a full copy of the entry's texts per process.

#include "QuorvelCore/Guide/GuideMatch.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvel {

class GuideMatchPool {
public:
    using Matches = std::vector<std::shared_ptr<const GuideMatch>>;

    // The pooled match equal to `match`, added when there is none yet.
    std::shared_ptr<const GuideMatch> share(GuideMatch match);

    // Forgets every match that is not in `used`. A match a table still holds lives on with that table.
    void keepOnly(const std::unordered_set<const GuideMatch*>& used);

    // Every pooled match, for a table of matches to hold: one list shared by every table until the pool
    // changes.
    std::shared_ptr<const Matches> all();

    // Distinct matches held.
    std::size_t size() const;

private:
    // By the entry and the texts a filling changes (name, owner, headline) and how it matched, so a flood of
    // apps that fill one entry each gets lists of one instead of one long list to compare against.
    static std::string keyOf(const GuideMatch& match);

    std::unordered_map<std::string, Matches> byKey_;
    // Null after a change, until `all` is asked again.
    std::shared_ptr<const Matches> all_;
};

} // namespace quorvel
