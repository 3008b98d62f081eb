#pragma once
// Records kept between passes in one array in key order, one per process, found by walking each pass's
// listing alongside them: at thousands of processes an array costs a process its record and nothing more,
// where a hash map costs a node and a bucket.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quorvel::keyorder {

// The place of `key` in `records` (or where it would go). The walk goes forward from `cursor` while the
// listing is in key order; a key behind it is searched for. `cursor` is left at the place.
template <typename Record, typename Key, typename KeyOf>
std::size_t seek(const std::vector<Record>& records, std::size_t& cursor, const Key& key, KeyOf keyOf)
{
    if (cursor > records.size() || (cursor > 0 && keyOf(records[cursor - 1]) >= key)) {
        auto before = [&keyOf](const Record& record, const Key& k) { return keyOf(record) < k; };
        cursor = static_cast<std::size_t>(std::lower_bound(records.begin(), records.end(), key, before) -
                                          records.begin());
    } else {
        while (cursor < records.size() && keyOf(records[cursor]) < key)
            ++cursor;
    }
    return cursor;
}

// Puts a record made by `make` for each of `added` (none of which has a record yet) in its place. Each key is
// made from its first entry in `added` (a listing out of order may name a process twice); the records are
// placed from the top down, so each kept record moves up at most once and no second array is needed.
template <typename Record, typename Added, typename KeyOfRecord, typename KeyOfAdded, typename Make>
void insert(std::vector<Record>& records, std::vector<Added>& added, KeyOfRecord keyOfRecord,
            KeyOfAdded keyOfAdded, Make make)
{
    if (added.empty())
        return;
    std::stable_sort(added.begin(), added.end(),
                     [&](const Added& a, const Added& b) { return keyOfAdded(a) < keyOfAdded(b); });
    added.erase(std::unique(added.begin(), added.end(),
                            [&](const Added& a, const Added& b) { return keyOfAdded(a) == keyOfAdded(b); }),
                added.end());
    std::size_t size = records.size() + added.size();
    if (size > records.capacity())
        records.reserve(size + size / 16 + 64);
    std::size_t from = records.size();
    records.resize(size);
    std::size_t next = added.size();
    for (std::size_t to = size; to > from;) {
        --to;
        if (next == 0 || (from > 0 && keyOfRecord(records[from - 1]) > keyOfAdded(added[next - 1])))
            records[to] = records[--from];
        else
            records[to] = make(added[--next]);
    }
}

} // namespace quorvel::keyorder
