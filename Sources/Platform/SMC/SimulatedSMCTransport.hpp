#pragma once
// An SMC that answers from a key table, for tests and fixture machines. Writes change the table and are
// logged, so a test can see exactly which bytes a fan controller sent.
//
// JSON form: {"keys": {"FNum": {"type": "ui8 ", "bytes": "02"}, "F0Ac": {"type": "flt ", "bytes":
// "0040fa44"},
//             "F0Mx": {"type": "fpe2", "bytes": "5dc0", "writable": false}}}
// "bytes" is hexadecimal, 1 to 32 bytes; "writable" defaults to true.

#include "Platform/SMC/SMCTransport.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

class SimulatedSMCTransport final : public SMCTransport {
public:
    struct Key {
        std::string type;
        std::vector<std::uint8_t> bytes;
        bool writable = true;
    };

    SimulatedSMCTransport() = default;
    // Absent when the text is not a valid key table.
    static std::optional<SimulatedSMCTransport> fromJson(std::string_view text);
    static std::optional<SimulatedSMCTransport> fromFile(const std::string& path);

    void set(std::string_view key, Key value);
    const Key* find(std::string_view key) const;
    // Every later write is answered with this result byte (0 accepts writes again).
    void refuseWritesWith(std::uint8_t result) { refusal_ = result; }
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& writes() const { return writes_; }
    // Number of calls that reached the transport.
    int callCount() const { return calls_; }

    bool call(const SMCBlock& input, SMCBlock& output) override;

private:
    std::map<std::string, Key, std::less<>> keys_;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> writes_;
    std::uint8_t refusal_ = 0;
    int calls_ = 0;
};

} // namespace quorvel
