#pragma once
// One copy of each text that many records share, handed out as a 4-byte id: thousands of processes run a
// few hundred programs, so a record per process keeps ids instead of its own strings (memory per process at
// thousands of processes). Each id counts its holders; a text is forgotten with its last holder.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvel {

class StringPool {
public:
    using Id = std::uint32_t;
    // No text: the id of a text that is not there (an unknown path), distinct from the empty text.
    static constexpr Id none = 0;

    // The id of `text`, with one more holder.
    Id hold(std::string_view text);
    // One more holder of the text `id` names (none stays none).
    Id share(Id id);
    // One holder less; none is ignored.
    void release(Id id);
    // `held` names `text` from now on: the new text is held before the old one is released.
    void replace(Id& held, std::string_view text);

    // The text `id` names; empty for none.
    const std::string& text(Id id) const;
    // How many distinct texts are held.
    std::size_t size() const { return ids_.size(); }

private:
    struct Slot {
        std::string text;
        std::uint32_t holders = 0;
    };

    // Slot of id n at n - 1; a deque, so the views in ids_ stay valid as it grows.
    std::deque<Slot> slots_;
    std::vector<Id> free_;
    std::unordered_map<std::string_view, Id> ids_;
};

} // namespace quorvel
