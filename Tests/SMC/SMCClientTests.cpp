/*
 * Checks the SMC client, the value encoding and the 80-byte request block without hardware, by
 * giving the client a transport that answers from memory. Ordinary cases use a small key table,
 * and a scripted transport gives answers that such a table cannot hold. The client takes a key's
 * size and type from a key-info answer and decodes the bytes by that type. It also keeps the
 * result code of the last write, which later tests read back after a refusal.
 */
#include "Platform/SMC/SMCClient.hpp"
#include "Platform/SMC/SMCValue.hpp"
#include "Platform/SMC/SimulatedSMCTransport.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace quorvel {
namespace {

// A transport whose key-info answer a test sets by hand (sizes the key table cannot hold).
class ScriptedTransport final : public SMCTransport {
public:
    // Must be set before the first call, as calling an empty std::function throws.
    std::function<void(const SMCBlock&, SMCBlock&)> answer;
    int calls = 0;
    bool call(const SMCBlock& input, SMCBlock& output) override
    {
        // Counted before anything else, so a count of 0 proves that a request never got this far.
        ++calls;
        output = SMCBlock{};
        answer(input, output);
        // The call itself succeeds; a scripted failure travels in the block's result code instead.
        return true;
    }
};

// Builds a table with the single key TEST, which is writable. Type names are four characters, so
// short ones carry a trailing space, as in "ui8 ".
SimulatedSMCTransport table(const char* type, std::vector<std::uint8_t> bytes)
{
    SimulatedSMCTransport transport;
    transport.set("TEST", {type, std::move(bytes), true});
    return transport;
}

TEST(SMCBlock, LayoutPutsKeyFirstCharacterInTheMostSignificantByte)
{
    SMCBlock block;
    block.setKey(*smcCode("FNum"));
    block.setCommand(SMCBlock::keyInfo);
    block.setDataSize(4);
    std::uint32_t key;
    std::memcpy(&key, block.bytes.data(), 4);
    // Copied out as a native integer, so the check is on its value and not on byte order in
    // memory: F is 0x46 in the top byte and m is 0x6D in the lowest.
    EXPECT_EQ(key, 0x464E756Du);
    EXPECT_EQ(block.bytes[42], 9);
    EXPECT_EQ(smcText(block.key()), "FNum");
    EXPECT_EQ(block.bytes.size(), 80u);
    EXPECT_FALSE(smcCode("FNu"));
    EXPECT_FALSE(smcCode("FNumb"));
}

TEST(SMCClient, DecodesEachTypeFromItsBytes)
{
    float single = 1234.5f;
    // Floats are held in the machine's own byte order, unlike the integer types below, which put
    // the high byte first.
    std::vector<std::uint8_t> fltBytes(4);
    std::memcpy(fltBytes.data(), &single, 4);
    // fpe2 counts quarters: 0x0190 is 400, so 100. sp78 is signed and counts 1/256ths: 0xFF00 is
    // -256, so -1, and 0x3080 is 12416, so 48.5. A flt of two bytes and a text type give no
    // number.
    struct Case {
        const char* type;
        std::vector<std::uint8_t> bytes;
        std::optional<double> expected;
    } cases[] = {
        {"fpe2", {0x01, 0x90}, 100.0},  {"sp78", {0xFF, 0x00}, -1.0},
        {"sp78", {0x30, 0x80}, 48.5},   {"ui8 ", {0x07}, 7.0},
        {"ui16", {0x12, 0x34}, 4660.0}, {"ui32", {0x00, 0x01, 0x00, 0x02}, 65538.0},
        {"flt ", fltBytes, 1234.5},     {"flt ", {0x00, 0x00}, std::nullopt},
        {"ch8*", {0x41}, std::nullopt},
    };
    for (const Case& c : cases) {
        SimulatedSMCTransport transport = table(c.type, c.bytes);
        SMCClient client(&transport);
        EXPECT_EQ(client.readNumber("TEST"), c.expected) << c.type;
    }
}

TEST(SMCClient, RefusesBadKeysSizesAndResults)
{
    ScriptedTransport transport;
    std::uint32_t size = 4;
    std::uint8_t result = 0;
    // Size and result are captured by reference, so changing them below changes the next answer.
    transport.answer = [&](const SMCBlock& input, SMCBlock& output) {
        output.setResult(result);
        if (input.command() == SMCBlock::keyInfo) {
            output.setDataSize(size);
            output.setDataType(*smcCode("ui32"));
        }
    };
    SMCClient client(&transport);
    EXPECT_FALSE(client.readNumber("KEY"));
    EXPECT_FALSE(client.readNumber("KEYS5"));
    // A key of three or five characters is turned down before the transport is asked.
    EXPECT_EQ(transport.calls, 0);
    EXPECT_TRUE(client.readNumber("KEYS"));
    // The result code still says success here, so the size has to be checked on its own.
    for (std::uint32_t bad : {0u, 33u}) {
        size = bad;
        EXPECT_FALSE(client.readNumber("KEYS")) << bad;
    }
    // With a good size again, the failure can only come from the result code.
    size = 4;
    result = 0x84;
    EXPECT_FALSE(client.readNumber("KEYS"));
    EXPECT_FALSE(SMCClient(nullptr).readNumber("KEYS"));
}

TEST(SMCValue, EncodesWritesByType)
{
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_EQ(smc_value::encode("ui8 ", 1), Bytes{1});
    // Out-of-range values stop at the nearest limit; a plain cast to a byte would turn 300 into
    // 44.
    EXPECT_EQ(smc_value::encode("ui8 ", 300), Bytes{255});
    EXPECT_EQ(smc_value::encode("ui8 ", -2), Bytes{0});
    // Values are stored as quarters, high byte first: 2400 * 4 = 9600 = 0x2580. The ceiling is
    // 16383, so 20000 gives the same bytes. 1234.6 * 4 = 4938.4 drops to 4938 = 0x134A, which
    // reads back as 1234.5.
    EXPECT_EQ(smc_value::encode("fpe2", 2400), (Bytes{0x25, 0x80}));
    EXPECT_EQ(smc_value::encode("fpe2", 16383), (Bytes{0xFF, 0xFC}));
    EXPECT_EQ(smc_value::encode("fpe2", 20000), (Bytes{0xFF, 0xFC}));
    EXPECT_EQ(smc_value::encode("fpe2", 1234.6), (Bytes{0x13, 0x4A}));
    float single = 2400.0f;
    Bytes flt(4);
    std::memcpy(flt.data(), &single, 4);
    EXPECT_EQ(smc_value::encode("flt ", 2400), flt);
    // ui16 can be read but has no encoding for writes.
    EXPECT_FALSE(smc_value::encode("ui16", 1));
}

TEST(SMCClient, WritesRawBytesAndKeepsTheLastResult)
{
    SimulatedSMCTransport transport = table("ui8 ", {0});
    SMCClient client(&transport);
    std::uint8_t one = 1;
    EXPECT_TRUE(client.writeRaw("TEST", &one, 1));
    EXPECT_EQ(transport.find("TEST")->bytes, std::vector<std::uint8_t>{1});
    EXPECT_EQ(client.lastResult(), 0);

    std::uint8_t two[2] = {0, 1};
    EXPECT_FALSE(client.writeRaw("TEST", two, 2)); // length differs from the key's size
    // The next write has the right length again, so its refusal comes from the transport, and the
    // client keeps that code.
    transport.refuseWritesWith(132);
    EXPECT_FALSE(client.writeRaw("TEST", &one, 1));
    EXPECT_EQ(client.lastResult(), 132);
    // Reads leave the last result alone.
    EXPECT_TRUE(client.readNumber("TEST"));
    EXPECT_EQ(client.lastResult(), 132);
    EXPECT_FALSE(client.keyInfo("NONE"));
    EXPECT_EQ(client.lastResult(), 0x84);
}

TEST(SimulatedSMCTransport, LoadsAKeyTableAndRejectsBadOnes)
{
    // Bytes are hex text: 5dc0 is 24000 quarters, so 6000. The writable flag may be left out, as
    // for FNum.
    auto loaded = SimulatedSMCTransport::fromJson(
        R"({"keys": {"FNum": {"type": "ui8 ", "bytes": "02"}, "F0Mx": {"type": "fpe2", "bytes": "5dc0", "writable": false}}})");
    ASSERT_TRUE(loaded);
    SMCClient client(&*loaded);
    EXPECT_EQ(client.readNumber("FNum"), 2.0);
    EXPECT_EQ(client.readNumber("F0Mx"), 6000.0);
    // Two bytes match the key's size, so the write fails because of the flag.
    std::uint8_t bytes[2] = {0, 0};
    EXPECT_FALSE(client.writeRaw("F0Mx", bytes, 2));
    EXPECT_EQ(client.lastResult(), 0x86);
    // Each table breaks one rule: a three-character key, an odd number of hex digits, letters that
    // are not hex, a number where a boolean belongs, and an array at the top.
    for (const char* bad : {R"({"keys": {"FNu": {"type": "ui8 ", "bytes": "02"}}})",
                            R"({"keys": {"FNum": {"type": "ui8 ", "bytes": "0"}}})",
                            R"({"keys": {"FNum": {"type": "ui8 ", "bytes": "zz"}}})",
                            R"({"keys": {"FNum": {"type": "ui8 ", "bytes": "02", "writable": 1}}})", R"([])"})
        EXPECT_FALSE(SimulatedSMCTransport::fromJson(bad)) << bad;
}

} // namespace
} // namespace quorvel
