#pragma once
// A value a text widget works out per width (a height, a line count), remembered for the last few widths: a
// layout pass asks at a few widths, several times each, and the text is measured once per width.

#include <cstddef>
#include <utility>
#include <vector>

namespace quorvel {

class WidthMemo {
public:
    // The value at `width`, from `measure()` the first time it is asked.
    template <typename Measure>
    int at(int width, Measure measure)
    {
        for (const auto& [known, value] : entries_)
            if (known == width)
                return value;
        const int value = measure();
        if (entries_.size() == capacity)
            entries_.erase(entries_.begin());
        entries_.emplace_back(width, value);
        return value;
    }
    // Forgets every width, when what is measured changes.
    void clear() { entries_.clear(); }

private:
    static constexpr std::size_t capacity = 8;
    std::vector<std::pair<int, int>> entries_; // width, value
};

} // namespace quorvel
