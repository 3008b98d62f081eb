#pragma once
// One copy of each distinct value that many records hold. Thousands of processes of one program share one
// program and one home, so each record keeps a pointer to the pooled value instead of its own copy of the
// texts (memory per process at thousands of processes).
//
// A pooled value never moves: a pointer to it stays valid until a `keepOnly` that leaves it out.

#include <cstddef>
#include <unordered_set>
#include <utility>

namespace quorvel {

template <typename Value, typename Hash> class ValuePool {
public:
    // The pooled value equal to `value`, added when there is none yet.
    const Value* share(Value value) { return &*values_.insert(std::move(value)).first; }

    // Forgets every value that is not in `used`.
    void keepOnly(const std::unordered_set<const Value*>& used)
    {
        std::erase_if(values_, [&used](const Value& value) { return used.count(&value) == 0; });
    }

    // Distinct values held.
    std::size_t size() const { return values_.size(); }

private:
    std::unordered_set<Value, Hash> values_;
};

} // namespace quorvel
