#include "QuorvelCore/Grouping/GuideMatchPool.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorvel {

std::shared_ptr<const GuideMatch> GuideMatchPool::share(GuideMatch match)
{
    std::vector<std::shared_ptr<const GuideMatch>>& same = byEntry_[match.entry.id];
    for (const std::shared_ptr<const GuideMatch>& pooled : same)
        if (*pooled == match)
            return pooled;
    same.push_back(std::make_shared<const GuideMatch>(std::move(match)));
    return same.back();
}

void GuideMatchPool::dropUnused()
{
    for (auto item = byEntry_.begin(); item != byEntry_.end();) {
        std::erase_if(item->second, [](const auto& pooled) { return pooled.use_count() == 1; });
        item = item->second.empty() ? byEntry_.erase(item) : std::next(item);
    }
}

std::size_t GuideMatchPool::size() const
{
    std::size_t count = 0;
    for (const auto& [id, same] : byEntry_)
        count += same.size();
    return count;
}

} // namespace quorvel
