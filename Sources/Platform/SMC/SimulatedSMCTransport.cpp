/*
 * Plays the SMC from a map of keys filled by set() or from JSON. A call looks the key up by its
 * four characters, then answers key info, a read or a write from that entry. Problems with a
 * request are reported in the result byte while the call itself returns true. Accepted writes
 * change the entry and are appended to a log, so later reads see the new bytes.
 */
#include "Platform/SMC/SimulatedSMCTransport.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/Json.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <cstring>

namespace quorvel {
namespace {

std::optional<std::vector<std::uint8_t>> fromHex(std::string_view hex)
{
    // An odd digit count or more than 32 bytes is refused; the upper bound is what lets call()
    // copy a value into the data area unchecked.
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() / 2 > SMCBlock::dataCapacity)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = TextParsing::hexDigit(hex[i]);
        int low = TextParsing::hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "5d" gives 5 * 16 + 13 = 93.
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

} // namespace

std::optional<SimulatedSMCTransport> SimulatedSMCTransport::fromJson(std::string_view text)
{
    std::optional<json::Value> document = json::parse(text, json::Kind::object);
    if (!document)
        return std::nullopt;
    const json::Value* keys = json::member(*document, "keys");
    if (keys == nullptr || !keys->is_object())
        return std::nullopt;
    SimulatedSMCTransport transport;
    for (const auto& [name, entry] : keys->items()) {
        std::optional<std::string> type = json::string(entry, "type");
        std::optional<std::string> hex = json::string(entry, "bytes");
        // One bad entry rejects the whole table. The type must have four characters because call()
        // dereferences its code without a check.
        if (name.size() != 4 || !type || type->size() != 4 || !hex)
            return std::nullopt;
        std::optional<std::vector<std::uint8_t>> bytes = fromHex(*hex);
        if (!bytes)
            return std::nullopt;
        bool writable = true;
        // A missing flag means writable, but one that is present and not a boolean is an error.
        if (json::has(entry, "writable")) {
            std::optional<bool> flag = json::boolean(entry, "writable");
            if (!flag)
                return std::nullopt;
            writable = *flag;
        }
        transport.set(name, Key{*type, std::move(*bytes), writable});
    }
    return transport;
}

std::optional<SimulatedSMCTransport> SimulatedSMCTransport::fromFile(const std::string& path)
{
    std::optional<std::string> text = sysfile::readAll(path);
    if (!text)
        return std::nullopt;
    return fromJson(*text);
}

void SimulatedSMCTransport::set(std::string_view key, Key value)
{
    keys_.insert_or_assign(std::string(key), std::move(value));
}

const SimulatedSMCTransport::Key* SimulatedSMCTransport::find(std::string_view key) const
{
    auto found = keys_.find(key);
    return found == keys_.end() ? nullptr : &found->second;
}

bool SimulatedSMCTransport::call(const SMCBlock& input, SMCBlock& output)
{
    // Counted before the lookup, so calls for unknown keys are included.
    ++calls_;
    // Clears what the caller left in the block; the zero result byte then stands for success
    // unless a branch below sets another.
    output = SMCBlock{};
    output.setKey(input.key());
    auto found = keys_.find(smcText(input.key()));
    if (found == keys_.end()) {
        output.setResult(smc_result::keyNotFound);
        return true;
    }
    Key& key = found->second;
    switch (input.command()) {
    case SMCBlock::keyInfo:
        output.setDataSize(static_cast<std::uint32_t>(key.bytes.size()));
        output.setDataType(*smcCode(key.type));
        return true;
    case SMCBlock::read:
        // The requested size must match exactly; a shorter read is not served in part.
        if (input.dataSize() != key.bytes.size()) {
            output.setResult(smc_result::sizeMismatch);
            return true;
        }
        std::memcpy(output.data(), key.bytes.data(), key.bytes.size());
        return true;
    case SMCBlock::write: {
        // A refusal set by refuseWritesWith outranks the key's own flag, and both are tested
        // before the size, so a refused write of the wrong length reports the refusal.
        if (refusal_ != 0 || !key.writable) {
            output.setResult(refusal_ != 0 ? refusal_ : smc_result::keyNotWritable);
            return true;
        }
        if (input.dataSize() != key.bytes.size()) {
            output.setResult(smc_result::sizeMismatch);
            return true;
        }
        // The sizes are equal here, so a write never changes a key's length.
        key.bytes.assign(input.data(), input.data() + input.dataSize());
        writes_.emplace_back(found->first, key.bytes);
        return true;
    }
    default:
        output.setResult(smc_result::badArgument);
        return true;
    }
}

} // namespace quorvel
