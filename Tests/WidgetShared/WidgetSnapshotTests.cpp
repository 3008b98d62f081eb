/*
 * Checks WidgetSnapshot as text, as a file and as spoken sentences, and the rule for which group
 * has a shared folder. Most tests start from minimal(), change a field or two and compare the
 * result. Encoding and decoding are tested on strings first, then write() and read() through a
 * real folder. The sentence tests rely on fixed rounding and age limits, so their exact values
 * matter.
 */
#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelWidgetShared/SharedFolder.hpp"
#include "QuorvelWidgetShared/WidgetSnapshot.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/stat.h>

namespace quorvel {
namespace {

using testing::readText;
using testing::TemporaryFolder;

// The base snapshot covers both kinds of absence: Terminal has no icon file and the second hour
// has no value. The .25 in the time shows that fractions of a second survive, and .25 is exact in
// a double, so comparing for equality works.
WidgetSnapshot minimal()
{
    WidgetSnapshot s;
    s.at = 1'800'000'000.25;
    s.state = 1;
    s.word = "Needs a look";
    s.headline = "Chrome is busy.";
    s.shortText = "Chrome 80%";
    s.cpuPercent = 41.5;
    s.memoryUsed = 8ull << 30;
    s.memoryTotal = 16ull << 30;
    s.topApps = {{"Chrome", 40, "123.png"}, {"Terminal", 2, std::nullopt}};
    s.cpuByHour = {10.5, std::nullopt, 0};
    return s;
}

// An absent optional field loses its key, but an absent hour is written as null because its place
// in the list says which hour it is. An empty battery list is still written. Doubles keep a
// decimal part (40.0), while byte counts are whole numbers.
TEST(WidgetSnapshot, WritesKeysInOrderAndLeavesAbsentOnesOut)
{
    std::string text = minimal().encoded().value();
    EXPECT_EQ(text,
              R"({"at":1800000000.25,"state":1,"word":"Needs a look","headline":"Chrome is busy.",)"
              R"("short":"Chrome 80%","cpuPercent":41.5,"memoryUsed":8589934592,"memoryTotal":17179869184,)"
              R"("topApps":[{"name":"Chrome","percent":40.0,"iconFile":"123.png"},)"
              R"({"name":"Terminal","percent":2.0}],"batteries":[],"cpuByHour":[10.5,null,0.0]})");
    EXPECT_EQ(WidgetSnapshot::decoded(text), minimal());

    // Fills the optional fields that minimal() leaves out, so that they go through the round trip
    // as well.
    WidgetSnapshot full = minimal();
    full.since = "Since 09:30";
    full.cpuCelsius = 61;
    full.gpuCelsius = 55.5;
    full.fanRPM = 2100.5;
    full.batteries = {{"This Mac", WidgetSnapshot::Battery::Kind::mac, 80},
                      {"Keys", WidgetSnapshot::Battery::Kind::keyboard, 15}};
    EXPECT_EQ(WidgetSnapshot::decoded(full.encoded().value()), full);
}

// One wrong type or missing required key makes the whole text unreadable; there is no partly
// filled snapshot.
TEST(WidgetSnapshot, ReadsStrictlyByType)
{
    std::string good = minimal().encoded().value();
    // Swaps one piece of the good text. If the piece is not found, replace() gets npos and throws,
    // so a change in the encoding cannot turn a case into a test of unchanged text.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return WidgetSnapshot::decoded(text);
    };
    struct Case {
        const char* name;
        std::optional<WidgetSnapshot> read;
        bool readable;
    };
    // The rules differ by field. A whole number is accepted for a percent, but a fraction is not
    // for the state. Null is accepted for the optional `since`, but not for `word`. An unknown key
    // is skipped, so a writer may add keys without breaking older readers.
    for (const Case& c : {
             Case{"at as a string", with(R"("at":1800000000.25)", R"("at":"1800000000")"), false},
             Case{"no cpuByHour", with(R"(,"cpuByHour":[10.5,null,0.0])", ""), false},
             Case{"unknown kind",
                  with(R"("batteries":[])", R"("batteries":[{"name":"X","kind":"watch","percent":5}])"),
                  false},
             Case{"state as a fraction", with(R"("state":1)", R"("state":1.5)"), false},
             Case{"null word", with(R"("word":"Needs a look")", R"("word":null)"), false},
             Case{"a string hour", with("[10.5,null,0.0]", R"([10.5,"x"])"), false},
             Case{"an unknown key", with(R"("state":1)", R"("state":1,"later":{"x":1})"), true},
             Case{"null since and a whole number",
                  with(R"("cpuPercent":41.5)", R"("cpuPercent":41,"since":null)"), true},
             Case{"a list at the top", WidgetSnapshot::decoded("[]"), false},
         })
        EXPECT_EQ(c.read.has_value(), c.readable) << c.name;
}

// The missing parent folders are made as well. Folder and file are open to their owner only.
TEST(WidgetSnapshot, WriteCreatesAPrivateFolderAndNaNKeepsTheOldFile)
{
    TemporaryFolder home;
    std::filesystem::path folder = home.path("a/b/shared");
    ASSERT_TRUE(minimal().write(folder));
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // st_mode also holds the file type, so the mask leaves just the permission bits to compare.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder / "widget.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(WidgetSnapshot::read(folder), minimal());

    std::string before = readText(folder / "widget.json");
    WidgetSnapshot broken = minimal();
    // JSON has no way to write NaN or infinity, so encoding fails and the write must end before it
    // touches the old file.
    broken.cpuPercent = std::nan("");
    std::string error;
    EXPECT_FALSE(broken.write(folder, &error));
    EXPECT_FALSE(error.empty());
    // The same holds for a value inside the hour list. The error argument may be left out.
    broken = minimal();
    broken.cpuByHour[1] = INFINITY;
    EXPECT_FALSE(broken.write(folder));
    EXPECT_EQ(readText(folder / "widget.json"), before);
    // Only widget.json is in the folder: the failed writes left no partial file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    EXPECT_FALSE(WidgetSnapshot::read(home.path("missing")));
}

TEST(WidgetSnapshot, StalenessPeakGroupAndPlaceholder)
{
    WidgetSnapshot s = minimal();
    EXPECT_FALSE(s.isStale(s.at + 600));
    EXPECT_TRUE(s.isStale(s.at + 600.001));
    EXPECT_FALSE(s.isStale(s.at - 50));

    // Of two equal highest hours the first wins, so the peak is 30 at index 2. In the next list no
    // hour is above zero, so there is no peak.
    s.cpuByHour = {std::nullopt, 0, 30, 30, 10};
    EXPECT_EQ(s.peak(), (WidgetSnapshot::Peak{30, 2}));
    s.cpuByHour = {0, -5, std::nullopt};
    EXPECT_FALSE(s.peak());
    s.cpuByHour = {};
    EXPECT_FALSE(s.peak());

    EXPECT_EQ(WidgetSnapshot::group("ABCDE12345"), "ABCDE12345.app.vennicot.shared");
    EXPECT_EQ(WidgetSnapshot::group("ABCDE12345").size(), 30u);

    const WidgetSnapshot& sample = WidgetSnapshot::placeholder();
    // Both calls return a reference to the same object, so a caller may keep it without a copy.
    EXPECT_EQ(&sample, &WidgetSnapshot::placeholder());
    EXPECT_EQ(sample.peak(), (WidgetSnapshot::Peak{25, 11}));
    EXPECT_EQ(sample.cpuByHour.size(), 24u);
    EXPECT_EQ(sample.statusSentence(),
              "All good. Your Mac is fine. CPU 12%, memory 9.0 GB of 16.0 GB, chip 45\u00B0.");
}

// The group's prefix must equal the team passed in. With no team, or with another one, there is no
// folder at all.
TEST(SharedFolder, OnlyOurTeamsGroupHasAFolder)
{
    EXPECT_FALSE(SharedFolder::container("ABCDE12345.app.vennicot.shared", std::nullopt));
    EXPECT_FALSE(SharedFolder::container("OTHER.app.vennicot.shared", std::string("ABCDE12345")));
    EXPECT_EQ(SharedFolder::container("ABCDE12345.app.vennicot.shared", std::string("ABCDE12345")),
              Identifiers::sharedDirectory());
}

TEST(ShortcutAnswers, Sentences)
{
    WidgetSnapshot s = minimal();
    // No snapshot gives the same answer as one that is too old. Exactly 600 s is still current, as
    // for isStale().
    EXPECT_EQ(WidgetSnapshot::unavailable(std::nullopt, s.at), WidgetSnapshot::appNotOpen());
    EXPECT_EQ(WidgetSnapshot::unavailable(s, s.at + 600), std::nullopt);
    EXPECT_EQ(WidgetSnapshot::unavailable(s, s.at + 601), WidgetSnapshot::appNotOpen());
    EXPECT_EQ(WidgetSnapshot::appNotOpen(),
              "Quorvel isn't open, so there is nothing current to report. Open it and run this again.");

    struct Case {
        const char* headline;
        double cpu;
        std::optional<double> celsius;
        const char* sentence;
    };
    // The sentence ends the headline with a full stop only if it has none: the second headline
    // gains one, the first is not doubled. Halves round up (12.5 to 13, 44.5 to 45), and the chip
    // part appears only with a temperature.
    for (const Case& c :
         {Case{"Chrome is busy.", 12.5, std::nullopt,
               "Needs a look. Chrome is busy. CPU 13%, memory 8.0 GB of 16.0 GB."},
          Case{"Your Mac is fine", 11.49, 44.5,
               "Needs a look. Your Mac is fine. CPU 11%, memory 8.0 GB of 16.0 GB, chip 45\u00B0."}}) {
        s.headline = c.headline;
        s.cpuPercent = c.cpu;
        s.cpuCelsius = c.celsius;
        EXPECT_EQ(s.statusSentence(), c.sentence);
    }

    EXPECT_EQ(s.batteryReport(), "This Mac has no battery, and no connected device reports one.");
    using Kind = WidgetSnapshot::Battery::Kind;
    // 20 still counts as low and 21 does not, the same limit as the widget's low mark.
    s.batteries = {{"This Mac", Kind::mac, 80}, {"Keys", Kind::keyboard, 20}, {"Mouse", Kind::mouse, 21}};
    EXPECT_EQ(s.batteryReport(), "This Mac is at 80%. Keys is at 20%: charge it soon. Mouse is at 21%.");

    // One GB is 2^30 bytes here. Below 100 there is one decimal, from 100 on there is none, and
    // the unrounded value decides: 99.96 is under 100, so it is shown as "100.0 GB" and not "100
    // GB".
    const struct {
        std::uint64_t bytes;
        const char* text;
    } memory[] = {
        {0, "0.0 GB"},
        {8ull << 30, "8.0 GB"},
        {9'663'676'416, "9.0 GB"},
        {12ull << 30, "12.0 GB"},
        {static_cast<std::uint64_t>(99.96 * (1ull << 30)), "100.0 GB"}, // under 100 before rounding
        {100ull << 30, "100 GB"},
        {128ull << 30, "128 GB"},
        {UINT64_MAX, "17179869184 GB"},
    };
    for (const auto& m : memory)
        EXPECT_EQ(widgetMemory(m.bytes), m.text) << m.bytes;
}

} // namespace
} // namespace quorvel
