#pragma once
// The guide matches of a pass's processes, by process. Each match is held once and shared by every copy, and
// copies share one table until one of them changes, so handing a pass's matches to its snapshot copies
// nothing while no process started, ended or ran another program. Reads like a map of ProcessKey to
// GuideMatch; matches are never changed in place.

#include "QuorvelCore/Guide/GuideMatch.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"

#include <cstddef>
#include <iterator>
#include <memory>
#include <atomic>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace quorvel {

class GuideMatches {
    using Storage = std::unordered_map<ProcessKey, std::shared_ptr<const GuideMatch>>;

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
        explicit const_iterator(Storage::const_iterator at) : at_(at) {}

        reference operator*() const { return {at_->first, *at_->second}; }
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
        Storage::const_iterator at_;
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

    const_iterator begin() const { return const_iterator(read().begin()); }
    const_iterator end() const { return const_iterator(read().end()); }
    const_iterator find(const ProcessKey& key) const { return const_iterator(read().find(key)); }
    size_type count(const ProcessKey& key) const { return read().count(key); }
    bool contains(const ProcessKey& key) const { return read().count(key) != 0; }
    size_type size() const { return read().size(); }
    bool empty() const { return read().empty(); }
    // The guide entry matched to a process; null when it has none.
    const GuideEntry* entryOf(const ProcessKey& key) const
    {
        auto found = read().find(key);
        return found == read().end() ? nullptr : &found->second->entry;
    }
    const GuideMatch& at(const ProcessKey& key) const
    {
        auto found = read().find(key);
        if (found == read().end())
            throw std::out_of_range("no guide match for this process");
        return *found->second;
    }

    // False (and nothing changed) when the process already has a match.
    bool emplace(const ProcessKey& key, GuideMatch match)
    {
        if (contains(key))
            return false;
        return write().try_emplace(key, std::make_shared<const GuideMatch>(std::move(match))).second;
    }
    // The same, with a match that other processes may share.
    bool emplace(const ProcessKey& key, std::shared_ptr<const GuideMatch> match)
    {
        if (contains(key))
            return false;
        return write().try_emplace(key, std::move(match)).second;
    }
    void insert_or_assign(const ProcessKey& key, GuideMatch match)
    {
        write().insert_or_assign(key, std::make_shared<const GuideMatch>(std::move(match)));
    }
    Slot operator[](const ProcessKey& key) { return Slot(*this, key); }
    size_type erase(const ProcessKey& key) { return contains(key) ? write().erase(key) : 0; }
    void clear() { matches_.reset(); }
    // Removes the match of every process for which `ended(key)` is true.
    template <typename Predicate> void eraseIf(Predicate ended)
    {
        bool any = false;
        for (const auto& item : read())
            if (ended(item.first)) {
                any = true;
                break;
            }
        if (any)
            std::erase_if(write(), [&](const auto& item) { return ended(item.first); });
    }

private:
    static const Storage& none()
    {
        static const Storage empty;
        return empty;
    }
    const Storage& read() const { return matches_ ? *matches_ : none(); }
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
