#pragma once
// Finds the kept record of each process of a pass by walking the previous pass's listing alongside this one
// before asking the hash map. The process table lists in pid order and most processes outlive a pass, so
// nearly every process is found where it was, for a comparison instead of a hashed lookup per process.
//
// `Entry` is the node type of a map keyed by ProcessKey (a pair of key and record). The map must not erase a
// record between the pass that placed it here and the next pass's find, except records that pass did not
// list.

#include "QuorvelCore/Model/ProcessKey.hpp"

#include <cstddef>
#include <vector>

namespace quorvel {

template <typename Entry> class ListingOrder {
public:
    // A new pass: what the last one placed becomes the order to walk.
    void start()
    {
        previous_.swap(current_);
        current_.clear();
        cursor_ = 0;
    }

    // The entry of `key` when the previous pass listed it at the place the walk has reached; null otherwise
    // (a new process, or one listed out of order), and the caller asks its map.
    Entry* find(const ProcessKey& key)
    {
        while (cursor_ < previous_.size() && previous_[cursor_]->first.pid < key.pid)
            ++cursor_;
        if (cursor_ < previous_.size() && previous_[cursor_]->first == key)
            return previous_[cursor_++];
        return nullptr;
    }

    // The entry of the pass's next process.
    void place(Entry& entry) { current_.push_back(&entry); }
    // The pass's entries so far, in its order.
    const std::vector<Entry*>& placed() const { return current_; }

    // Forgets both orders (the map was cleared or trimmed of processes a pass listed).
    void clear()
    {
        previous_.clear();
        current_.clear();
        cursor_ = 0;
    }

private:
    std::vector<Entry*> previous_;
    std::vector<Entry*> current_;
    std::size_t cursor_ = 0;
};

} // namespace quorvel
