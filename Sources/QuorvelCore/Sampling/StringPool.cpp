/*
 * Interns texts in numbered slots found through a map, counts the holders of each, and keeps the
 * ids of emptied slots for new texts to reuse.
 */
#include "QuorvelCore/Sampling/StringPool.hpp"

namespace quorvel {

StringPool::Id StringPool::hold(std::string_view text)
{
    auto found = ids_.find(text);
    if (found != ids_.end()) {
        ++slots_[found->second - 1].holders;
        return found->second;
    }
    Id id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        slots_.emplace_back();
        id = static_cast<Id>(slots_.size());
    }
    Slot& slot = slots_[id - 1];
    slot.text.assign(text);
    slot.holders = 1;
    // The key views the slot's own text, which must therefore stay unchanged until release() has
    // erased the key.
    ids_.emplace(slot.text, id);
    return id;
}

StringPool::Id StringPool::share(Id id)
{
    if (id != none)
        ++slots_[id - 1].holders;
    return id;
}

void StringPool::release(Id id)
{
    if (id == none)
        return;
    Slot& slot = slots_[id - 1];
    if (--slot.holders > 0)
        return;
    ids_.erase(slot.text);
    std::string().swap(slot.text); // a long text's storage goes with it
    free_.push_back(id);
}

void StringPool::replace(Id& held, std::string_view text)
{
    // When the text is the same and has one holder, its count goes 1, 2, 1 and the id survives.
    Id next = hold(text);
    release(held);
    held = next;
}

const std::string& StringPool::text(Id id) const
{
    static const std::string empty;
    return id == none ? empty : slots_[id - 1].text;
}

} // namespace quorvel
