#pragma once
// Key info, numeric reads and raw writes over one SMC transport, with the last result byte of key-info and
// write calls (what a failed write reports to the user). Not thread-safe: one caller at a time.

#include "Platform/SMC/SMCTransport.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

class SMCClient {
public:
    struct KeyInfo {
        std::uint32_t size = 0;
        // Four-character type code, e.g. "flt ".
        std::string type;

        friend bool operator==(const KeyInfo&, const KeyInfo&) = default;
    };

    // Without a transport every call fails.
    explicit SMCClient(SMCTransport* transport) : transport_(transport) {}

    // Size (1…32) and type of a key; sets the last result.
    std::optional<KeyInfo> keyInfo(std::string_view key);
    // Key info, then a read of that size, converted by the key's type. Leaves the last result alone.
    std::optional<double> readNumber(std::string_view key);
    // Writes raw bytes; their length must equal the key's size. Sets the last result.
    bool writeRaw(std::string_view key, const std::uint8_t* bytes, std::uint32_t length);
    // The result byte of the most recent key-info or write call, 0…255.
    int lastResult() const { return lastResult_; }

private:
    std::optional<KeyInfo> queryKeyInfo(std::uint32_t code, std::uint8_t& result);

    SMCTransport* transport_;
    std::uint8_t lastResult_ = 0;
};

} // namespace quorvel
