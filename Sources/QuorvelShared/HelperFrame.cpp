/*
 * Builds length-prefixed frames and cuts them back out of a byte stream that may arrive in
 * arbitrary pieces. Callers append what they read, then call next() until it returns nothing,
 * since one append can complete several frames.
 */
#include "QuorvelShared/HelperFrame.hpp"

namespace quorvel {

std::string encodeFrame(std::string_view payload)
{
    auto length = static_cast<std::uint32_t>(payload.size());
    std::string frame;
    frame.reserve(4 + payload.size());
    // Highest byte first: a payload of 300 bytes gets the prefix 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(static_cast<char>((length >> shift) & 0xFF));
    frame.append(payload);
    return frame;
}

void FrameReader::append(const char* bytes, std::size_t count)
{
    if (failed_)
        return;
    // Drop what earlier frames used before growing, so the buffer stays near one frame's size.
    if (consumed_ > 0 && consumed_ == buffer_.size()) {
        buffer_.clear();
        consumed_ = 0;
    } else if (consumed_ > 4096 && consumed_ * 2 > buffer_.size()) {
        // Waiting until over half is used means fewer bytes are moved than dropped.
        buffer_.erase(0, consumed_);
        consumed_ = 0;
    }
    buffer_.append(bytes, count);
}

std::optional<std::string> FrameReader::next()
{
    if (failed_ || buffered() < 4)
        return std::nullopt;
    std::uint32_t length = 0;
    // The unsigned cast keeps bytes above 0x7F from sign-extending into the length.
    for (int i = 0; i < 4; ++i)
        length = (length << 8) | static_cast<unsigned char>(buffer_[consumed_ + i]);
    if (length > limit_) {
        failed_ = true;
        buffer_.clear();
        consumed_ = 0;
        return std::nullopt;
    }
    // consumed_ stays put, so the prefix is read again after more bytes arrive.
    if (buffered() - 4 < length)
        return std::nullopt;
    std::string payload = buffer_.substr(consumed_ + 4, length);
    consumed_ += 4 + length;
    return payload;
}

} // namespace quorvel
