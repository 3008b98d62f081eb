#pragma once
// The guide matches of a pass's processes, by process. Each match is held once and shared by every copy, so
// handing a pass's matches to its snapshot costs one small node per process instead of a copy of every guide
// entry's texts. Reads like a map of ProcessKey to GuideMatch; matches are never changed in place.

#include "QuorvelCore/Guide/GuideMatch.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"

#include <cstddef>
#include <iterator>
#include <memory>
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

    const_iterator begin() const { return const_iterator(matches_.begin()); }
    const_iterator end() const { return const_iterator(matches_.end()); }
    const_iterator find(const ProcessKey& key) const { return const_iterator(matches_.find(key)); }
    size_type count(const ProcessKey& key) const { return matches_.count(key); }
    bool contains(const ProcessKey& key) const { return matches_.count(key) != 0; }
    size_type size() const { return matches_.size(); }
    bool empty() const { return matches_.empty(); }
    // The guide entry matched to a process; null when it has none.
    const GuideEntry* entryOf(const ProcessKey& key) const
    {
        auto found = matches_.find(key);
        return found == matches_.end() ? nullptr : &found->second->entry;
    }
    const GuideMatch& at(const ProcessKey& key) const
    {
        auto found = matches_.find(key);
        if (found == matches_.end())
            throw std::out_of_range("no guide match for this process");
        return *found->second;
    }

    // False (and nothing changed) when the process already has a match.
    bool emplace(const ProcessKey& key, GuideMatch match)
    {
        return matches_.try_emplace(key, std::make_shared<const GuideMatch>(std::move(match))).second;
    }
    // The same, with a match that other processes may share.
    bool emplace(const ProcessKey& key, std::shared_ptr<const GuideMatch> match)
    {
        return matches_.try_emplace(key, std::move(match)).second;
    }
    void insert_or_assign(const ProcessKey& key, GuideMatch match)
    {
        matches_.insert_or_assign(key, std::make_shared<const GuideMatch>(std::move(match)));
    }
    Slot operator[](const ProcessKey& key) { return Slot(*this, key); }
    size_type erase(const ProcessKey& key) { return matches_.erase(key); }
    void clear() { matches_.clear(); }
    // Removes the match of every process for which `ended(key)` is true.
    template <typename Predicate> void eraseIf(Predicate ended)
    {
        std::erase_if(matches_, [&](const auto& item) { return ended(item.first); });
    }

private:
    Storage matches_;
};

} // namespace quorvel
