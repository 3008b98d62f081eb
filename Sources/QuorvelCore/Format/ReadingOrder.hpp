#pragma once
// Sort keys that order names as people read them, with case ignored (accents still count). Keys compare
// as bytes, so a list is sorted once by key instead of asking a collator at every comparison.

#include <unicode/coll.h>

#include <memory>
#include <string>

namespace quorvel {

class ReadingOrder {
public:
    ReadingOrder();
    ReadingOrder(const ReadingOrder&) = delete;
    ReadingOrder& operator=(const ReadingOrder&) = delete;

    // The key of `text`: equal for names that differ only in case; the text itself when no collator could
    // be made.
    std::string key(const std::string& text) const;

private:
    std::unique_ptr<icu::Collator> collator_;
};

} // namespace quorvel
