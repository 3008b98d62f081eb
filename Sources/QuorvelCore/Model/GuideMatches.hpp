#pragma once
// The guide matches of a pass's processes, by process. Each match is held once and shared by every copy, and
// copies share one table until one of them changes, so handing a pass's matches to its snapshot copies
// nothing while no process started, ended or ran another program. Reads like a map of ProcessKey to
// GuideMatch; matches are never changed in place.
//
// The table is one array in key order of a key and a pointer to the match (memory per process at thousands
// of processes: 24 bytes a process instead of a hash node and its bucket). Lookups are binary searches; the
// grouper builds a pass's table at once, and adding one match at a time moves the ones after it.

#include "QuorvelCore/Guide/GuideMatch.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quorvel {

class GuideMatches {
public:
    // One process's match. The match is kept alive by the table that holds the item.
    struct Item {
        ProcessKey key;
        const GuideMatch* match = nullptr;
    };

private:
    struct Storage {
        // In key order, one per key.
        std::vector<Item> items;
        // The matches added one at a time.
        std::vector<std::shared_ptr<const GuideMatch>> added;
        // The matches of a table built at once.
        std::shared_ptr<const void> held;
    };

public:
    using key_type = ProcessKey;
    using mapped_type = GuideMatch;
    using value_type = std::pair<const ProcessKey&, const GuideMatch&>;
    using size_type = std::size_t;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = GuideMatches::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;
        // `it->second` reaches the shared match through a pair of references that lives for the expression.
        struct pointer {
            value_type item;
            const value_type* operator->() const { return &item; }
        };

        const_iterator() = default;
        explicit const_iterator(std::vector<Item>::const_iterator at) : at_(at) {}

        reference operator*() const { return {at_->key, *at_->match}; }
        pointer operator->() const { return pointer{**this}; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        std::vector<Item>::const_iterator at_;
    };
    using iterator = const_iterator;

    // `matches[key] = match` sets the match of a process.
    class Slot {
    public:
        Slot(GuideMatches& owner, const ProcessKey& key) : owner_(owner), key_(key) {}
        Slot& operator=(GuideMatch match)
        {
            owner_.insert_or_assign(key_, std::move(match));
            return *this;
        }

    private:
        GuideMatches& owner_;
        ProcessKey key_;
    };

    GuideMatches() = default;
    // A table of `items` (in key order, one per key); `held` keeps the matches they point to alive.
    GuideMatches(std::vector<Item> items, std::shared_ptr<const void> held)
    {
        if (items.empty())
            return;
        matches_ = std::make_shared<Storage>();
        matches_->items = std::move(items);
        matches_->held = std::move(held);
    }

    const_iterator begin() const { return const_iterator(read().items.begin()); }
    const_iterator end() const { return const_iterator(read().items.end()); }
    const_iterator find(const ProcessKey& key) const
    {
        auto at = place(read().items, key);
        return at != read().items.end() && at->key == key ? const_iterator(at) : end();
    }
    size_type count(const ProcessKey& key) const { return find(key) == end() ? 0 : 1; }
    bool contains(const ProcessKey& key) const { return count(key) != 0; }
    size_type size() const { return read().items.size(); }
    bool empty() const { return read().items.empty(); }
    // The guide entry matched to a process; null when it has none.
    const GuideEntry* entryOf(const ProcessKey& key) const
    {
        auto found = find(key);
        return found == end() ? nullptr : &(*found).second.entry;
    }
    const GuideMatch& at(const ProcessKey& key) const
    {
        auto found = find(key);
        if (found == end())
            throw std::out_of_range("no guide match for this process");
        return (*found).second;
    }

    // False (and nothing changed) when the process already has a match.
    bool emplace(const ProcessKey& key, GuideMatch match)
    {
        return emplace(key, std::make_shared<const GuideMatch>(std::move(match)));
    }
    // The same, with a match that other processes may share.
    bool emplace(const ProcessKey& key, std::shared_ptr<const GuideMatch> match)
    {
        if (contains(key))
            return false;
        Storage& table = write();
        table.items.insert(place(table.items, key), Item{key, match.get()});
        table.added.push_back(std::move(match));
        return true;
    }
    void insert_or_assign(const ProcessKey& key, GuideMatch match)
    {
        erase(key);
        emplace(key, std::move(match));
    }
    Slot operator[](const ProcessKey& key) { return Slot(*this, key); }
    size_type erase(const ProcessKey& key)
    {
        if (!contains(key))
            return 0;
        Storage& table = write();
        table.items.erase(place(table.items, key));
        dropUnheld(table);
        return 1;
    }
    void clear() { matches_.reset(); }

private:
    static const Storage& none()
    {
        static const Storage empty;
        return empty;
    }
    const Storage& read() const { return matches_ ? *matches_ : none(); }
    static std::vector<Item>::const_iterator place(const std::vector<Item>& items, const ProcessKey& key)
    {
        return std::lower_bound(items.begin(), items.end(), key,
                                [](const Item& item, const ProcessKey& wanted) { return item.key < wanted; });
    }
    static std::vector<Item>::iterator place(std::vector<Item>& items, const ProcessKey& key)
    {
        return std::lower_bound(items.begin(), items.end(), key,
                                [](const Item& item, const ProcessKey& wanted) { return item.key < wanted; });
    }
    // Lets go of the matches added one at a time that no item points to any more.
    static void dropUnheld(Storage& table)
    {
        if (table.added.empty())
            return;
        std::vector<const GuideMatch*> pointed;
        pointed.reserve(table.items.size());
        for (const Item& item : table.items)
            pointed.push_back(item.match);
        std::sort(pointed.begin(), pointed.end());
        std::erase_if(table.added, [&pointed](const std::shared_ptr<const GuideMatch>& added) {
            return !std::binary_search(pointed.begin(), pointed.end(), added.get());
        });
    }
    // The table of this copy alone: copied first while another copy (a snapshot on another thread) shares it.
    Storage& write()
    {
        if (!matches_) {
            matches_ = std::make_shared<Storage>();
        } else if (matches_.use_count() > 1) {
            matches_ = std::make_shared<Storage>(*matches_);
        } else {
            // The other copies are gone: what their threads did with the table happened before this change.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *matches_;
    }

    // Null while empty; shared by copies until one of them changes.
    std::shared_ptr<Storage> matches_;
};

} // namespace quorvel
