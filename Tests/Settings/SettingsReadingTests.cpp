/*
 * Writes a table of JSON values into one settings file, opens a store on that file and compares
 * every typed read with the table. The table is walked twice: the first pass builds the document
 * and numbers the keys k0, k1 and so on, the second works the same names out again to read them.
 * Both passes must therefore skip the row without a value in the same way, or each later row would
 * be compared with its neighbour's value.
 */
#include "Platform/Settings/SettingsStore.hpp"
#include "SettingsTestFolder.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// An empty optional means the typed read must refuse the stored value. boolValue has no such
// state, so it must answer false where nothing usable is stored.
struct ReadingCase {
    const char* stored; // JSON text of the stored value; nullptr = no value
    bool boolValue;
    std::optional<bool> boolean;
    std::optional<double> number;
    std::optional<std::int64_t> integer;
    std::optional<std::string> string;
};

} // namespace

// One table for every read of every kind of stored value, through a real settings file.
TEST(SettingsReading, EachStoredValueReadsByThePlatformRules)
{
    constexpr auto none = std::nullopt;
    // 18446744073709551615 is one less than 2 to the 64th, too large for int64_t, so only number
    // answers. 5.0 has no fraction and reads as integer 5, while 2.5 gives no integer. Text never
    // turns into a number: "5" is true for boolValue but has no number.
    const ReadingCase cases[] = {
        {nullptr, false, none, none, none, none},
        {"null", false, none, none, none, none},
        {"true", true, true, none, none, none},
        {"false", false, false, none, none, none},
        {"0", false, none, 0.0, 0, none},
        {"1", true, none, 1.0, 1, none},
        {"-3", true, none, -3.0, -3, none},
        {"18446744073709551615", true, none, 18446744073709551615.0, none, none},
        {"2.5", true, none, 2.5, none, none},
        {"5.0", true, none, 5.0, 5, none},
        {"0.0", false, none, 0.0, 0, none},
        {"1e300", true, none, 1e300, none, none},
        {"\"YES\"", true, none, none, none, "YES"},
        {"\"yes\"", true, none, none, none, "yes"},
        {"\"true\"", true, none, none, none, "true"},
        {"\"TRUE\"", true, none, none, none, "TRUE"},
        {"\"1\"", true, none, none, none, "1"},
        {"\"5\"", true, none, none, none, "5"},
        {"\" -7 apples\"", true, none, none, none, " -7 apples"},
        {"\"0\"", false, none, none, none, "0"},
        {"\"NO\"", false, none, none, none, "NO"},
        {"\"false\"", false, none, none, none, "false"},
        {"\"\"", false, none, none, none, ""},
        {"\"banana\"", false, none, none, none, "banana"},
        {"[1]", false, none, none, none, none},
        {"{\"a\":1}", false, none, none, none, none},
    };
    SettingsTestFolder folder;
    std::string document = "{";
    int index = 0;
    for (const auto& c : cases) {
        // The absent row adds no key and leaves index alone, so the "null" row becomes k0. The
        // comma goes before each key but the first, which avoids a trailing comma that strict JSON
        // forbids.
        if (c.stored)
            document += (index ? "," : "") + std::string("\"k") + std::to_string(index) + "\":" + c.stored;
        index += c.stored ? 1 : 0;
    }
    SettingsTestFolder::writeText(folder.root / "settings.json", document + "}");
    SettingsStore store(folder.root / "settings.json");

    index = 0;
    for (const auto& c : cases) {
        std::string key = c.stored ? "k" + std::to_string(index++) : "missing";
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        EXPECT_EQ(store.boolValue(key), c.boolValue);
        EXPECT_EQ(store.boolean(key), c.boolean);
        EXPECT_EQ(store.number(key), c.number);
        EXPECT_EQ(store.integer(key), c.integer);
        EXPECT_EQ(store.string(key), c.string);
        // A stored null counts as no value, the same as a missing key.
        EXPECT_EQ(store.has(key), c.stored && std::string(c.stored) != "null");
    }
}
