#pragma once
// The search text of the Apps screen as both tables use it: trimmed of spaces and tabs at both ends, and
// matched as a case-insensitive substring (Unicode case folding; plain ASCII takes a fast path).

#include <string>
#include <string_view>

namespace quorvel {

class SearchQuery {
public:
    explicit SearchQuery(std::string_view search);

    // Nothing left after trimming: every row is kept.
    bool isEmpty() const { return trimmed_.empty(); }
    const std::string& trimmed() const { return trimmed_; }
    bool matches(std::string_view text) const;

private:
    std::string trimmed_;
    std::string foldedASCII_;
    bool asciiOnly_ = true;
    std::string folded_; // UTF-8 of the folded query
};

} // namespace quorvel
