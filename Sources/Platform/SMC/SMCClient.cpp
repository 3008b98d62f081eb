/*
 * Turns a four-character key into a code and runs it through the transport in two steps: a
 * key-info call for size and type, then a read or write carrying that size. A failure at one step
 * ends the operation before the next call. Key-info and write results land in lastResult_, while
 * numeric reads keep theirs out of it.
 */
#include "Platform/SMC/SMCClient.hpp"

#include "Platform/SMC/SMCValue.hpp"

#include <cstring>

namespace quorvel {

std::optional<SMCClient::KeyInfo> SMCClient::queryKeyInfo(std::uint32_t code, std::uint8_t& result)
{
    SMCBlock input;
    SMCBlock output;
    input.setKey(code);
    input.setCommand(SMCBlock::keyInfo);
    bool called = transport_->call(input, output);
    result = output.result();
    if (!called || result != smc_result::success)
        return std::nullopt;
    std::uint32_t size = output.dataSize();
    // Bounds the size to 1…32, which the memcpy in writeRaw relies on to stay inside the data
    // area.
    if (size == 0 || size > SMCBlock::dataCapacity)
        return std::nullopt;
    return KeyInfo{size, smcText(output.dataType())};
}

std::optional<SMCClient::KeyInfo> SMCClient::keyInfo(std::string_view key)
{
    std::optional<std::uint32_t> code = smcCode(key);
    if (!code || transport_ == nullptr)
        return std::nullopt;
    return queryKeyInfo(*code, lastResult_);
}

std::optional<double> SMCClient::readNumber(std::string_view key)
{
    std::optional<std::uint32_t> code = smcCode(key);
    if (!code || transport_ == nullptr)
        return std::nullopt;
    // Scratch byte, so a read can't hide the result of an earlier write.
    std::uint8_t ignored = 0;
    std::optional<KeyInfo> info = queryKeyInfo(*code, ignored);
    if (!info)
        return std::nullopt;
    SMCBlock input;
    SMCBlock output;
    input.setKey(*code);
    input.setDataSize(info->size);
    input.setCommand(SMCBlock::read);
    if (!transport_->call(input, output) || output.result() != smc_result::success)
        return std::nullopt;
    return smc_value::decode(info->type, output.data(), info->size);
}

bool SMCClient::writeRaw(std::string_view key, const std::uint8_t* bytes, std::uint32_t length)
{
    if (bytes == nullptr)
        return false;
    std::optional<KeyInfo> info = keyInfo(key);
    if (!info || info->size != length)
        return false;
    SMCBlock input;
    SMCBlock output;
    // The dereference holds because keyInfo has already failed for a key without a code.
    input.setKey(*smcCode(key));
    input.setDataSize(length);
    input.setCommand(SMCBlock::write);
    std::memcpy(input.data(), bytes, length);
    bool called = transport_->call(input, output);
    lastResult_ = output.result();
    return called && lastResult_ == smc_result::success;
}

} // namespace quorvel
