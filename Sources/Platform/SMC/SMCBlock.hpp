#pragma once
// The 80-byte block exchanged with the SMC for every command, input and output alike. Integers are in host
// order except the key and type codes, which hold their four characters first character in the most
// significant byte, and the data bytes, which are in the SMC's own order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct SMCBlock {
    static constexpr std::size_t size = 80;
    static constexpr std::size_t keyOffset = 0;
    static constexpr std::size_t dataSizeOffset = 28;
    static constexpr std::size_t dataTypeOffset = 32;
    static constexpr std::size_t resultOffset = 40;
    static constexpr std::size_t commandOffset = 42;
    static constexpr std::size_t dataOffset = 48;
    static constexpr std::size_t dataCapacity = 32;

    enum Command : std::uint8_t { read = 5, write = 6, keyInfo = 9 };

    std::array<std::uint8_t, size> bytes{};

    std::uint32_t key() const { return get32(keyOffset); }
    void setKey(std::uint32_t code) { set32(keyOffset, code); }
    std::uint32_t dataSize() const { return get32(dataSizeOffset); }
    void setDataSize(std::uint32_t value) { set32(dataSizeOffset, value); }
    std::uint32_t dataType() const { return get32(dataTypeOffset); }
    void setDataType(std::uint32_t code) { set32(dataTypeOffset, code); }
    std::uint8_t result() const { return bytes[resultOffset]; }
    void setResult(std::uint8_t value) { bytes[resultOffset] = value; }
    std::uint8_t command() const { return bytes[commandOffset]; }
    void setCommand(std::uint8_t value) { bytes[commandOffset] = value; }
    const std::uint8_t* data() const { return bytes.data() + dataOffset; }
    std::uint8_t* data() { return bytes.data() + dataOffset; }

    friend bool operator==(const SMCBlock&, const SMCBlock&) = default;

private:
    std::uint32_t get32(std::size_t offset) const;
    void set32(std::size_t offset, std::uint32_t value);
};

// "FNum" as the 32-bit code; absent unless the text is exactly four characters.
std::optional<std::uint32_t> smcCode(std::string_view fourCharacters);
// The four characters of a code.
std::string smcText(std::uint32_t code);

// Result bytes the SMC answers with.
namespace smc_result {
constexpr std::uint8_t success = 0;
constexpr std::uint8_t keyNotFound = 0x84;
constexpr std::uint8_t keyNotWritable = 0x86;
constexpr std::uint8_t sizeMismatch = 0x87;
constexpr std::uint8_t badArgument = 0x89;
} // namespace smc_result

} // namespace quorvel
