/*
 * Gathers bytes in pending_ across feed calls until a newline, then hands the line over through
 * complete, which resets both fields.
 */
#include "QuorvelCore/MCP/MCPLineReader.hpp"

namespace quorvel {

bool MCPLineReader::feed(std::string_view bytes, const Receiver& receiver)
{
    while (!bytes.empty()) {
        std::size_t newline = bytes.find('\n');
        std::string_view piece = bytes.substr(0, newline);
        bytes.remove_prefix(newline == std::string_view::npos ? bytes.size() : newline + 1);
        if (!skipping_) {
            pending_.append(piece);
            // One byte of room for the CR of a CRLF line end.
            if (pending_.size() > limit_ + 1) {
                // clear alone would keep the capacity; shrink_to_fit asks for the memory back
                // while the rest is skipped.
                pending_.clear();
                pending_.shrink_to_fit();
                skipping_ = true;
                if (!receiver(Line{{}, true}))
                    return false;
            }
        }
        if (newline == std::string_view::npos)
            break;
        if (!complete(receiver))
            return false;
    }
    return true;
}

bool MCPLineReader::finish(const Receiver& receiver)
{
    if (skipping_ || pending_.empty())
        return true;
    return complete(receiver);
}

bool MCPLineReader::complete(const Receiver& receiver)
{
    bool wasSkipping = skipping_;
    skipping_ = false;
    std::string line;
    // The swap empties pending_ before the receiver runs; the text points into this local, so it
    // lasts only for that call.
    line.swap(pending_);
    if (wasSkipping)
        return true;
    std::string_view text = line;
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    // With limit 4, "abcde" passes feed's limit + 1 test and is caught here.
    if (text.size() > limit_)
        return receiver(Line{{}, true});
    return receiver(Line{text, false});
}

} // namespace quorvel
