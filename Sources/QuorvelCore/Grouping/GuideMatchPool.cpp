/*
 * Keeps one immutable copy of each distinct match, in buckets found by a text key and then
 * compared in full. Adding or dropping a match clears the cached flat list, and the next request
 * for the list builds it again. A caller that took the earlier list keeps it intact, since a list
 * is replaced and not edited.
 */
#include "QuorvelCore/Grouping/GuideMatchPool.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorvel {

// The zero byte after each text keeps neighbours apart: "ab" then "c" must not give the same key
// as "a" then "bc".
std::string GuideMatchPool::keyOf(const GuideMatch& match)
{
    std::string key;
    const GuideEntry& entry = match.entry;
    key.reserve(entry.id.size() + entry.displayName.size() + entry.belongsTo.size() + entry.headline.size() + 8);
    for (const std::string* part : {&entry.id, &entry.displayName, &entry.belongsTo, &entry.headline}) {
        key += *part;
        key += '\0';
    }
    key += static_cast<char>('0' + static_cast<int>(match.via));
    if (match.partOf)
        key += *match.partOf;
    return key;
}

std::shared_ptr<const GuideMatch> GuideMatchPool::share(GuideMatch match)
{
    // Equal keys are compared in full, so two matches share only when every text is the same.
    std::vector<std::shared_ptr<const GuideMatch>>& same = byKey_[keyOf(match)];
    for (const std::shared_ptr<const GuideMatch>& pooled : same)
        if (*pooled == match)
            return pooled;
    // The match may be moved from only here, after the key and the comparisons have read it.
    same.push_back(std::make_shared<const GuideMatch>(std::move(match)));
    all_.reset();
    return same.back();
}

void GuideMatchPool::keepOnly(const std::unordered_set<const GuideMatch*>& used)
{
    for (auto item = byKey_.begin(); item != byKey_.end();) {
        // Matches are kept by address, so an equal match held outside the pool does not keep the
        // pooled one.
        size_t dropped = std::erase_if(item->second, [&used](const auto& pooled) { return !used.count(pooled.get()); });
        if (dropped)
            all_.reset();
        item = item->second.empty() ? byKey_.erase(item) : std::next(item);
    }
}

std::shared_ptr<const GuideMatchPool::Matches> GuideMatchPool::all()
{
    if (!all_) {
        auto every = std::make_shared<Matches>();
        every->reserve(size());
        for (const auto& [key, same] : byKey_)
            every->insert(every->end(), same.begin(), same.end());
        all_ = std::move(every);
    }
    return all_;
}

std::size_t GuideMatchPool::size() const
{
    std::size_t count = 0;
    for (const auto& [id, same] : byKey_)
        count += same.size();
    return count;
}

} // namespace quorvel
