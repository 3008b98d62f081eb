/*
 * Pins the exact text that Format produces for numbers, sizes, durations, lists and titles, mostly
 * at the values where the rounding or the unit changes. Most tests hand a table of expected texts
 * and small callables to expectAll, which runs each callable and compares. Tests without a table
 * cover the split into number and unit, other languages through ICU, and the choice of display
 * language from environment values passed in as arguments.
 */
#include "QuorvelCore/Format/Format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace quorvel;

namespace {

struct Case {
    std::string expected;
    std::function<std::string()> format;
    const char* what;
};

// Uses EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; `what` names
// the row in the failure message.
void expectAll(const std::vector<Case>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(c.format(), c.expected) << c.what;
}

constexpr std::uint64_t MiB = 1'048'576;
constexpr std::uint64_t GiB = 1'073'741'824;

} // namespace

TEST(Format, DisplayLocaleIsAmericanEnglish)
{
    EXPECT_EQ(Format::locale(), (Format::DisplayLocale{"en", "en_US"}));
}

// Halves round away from zero, so 12.5 gives 13 where rounding to even would give 12. With
// decimals asked for, a negative percentage becomes 0.0%, while without them -2 keeps its sign.
TEST(Format, PercentWattsAndRates)
{
    using Format::percent;
    // The switch to whole percent looks at the rounded value: 9.94 prints as 9.9, but 9.95 would
    // read 10.0 and so becomes 10%. Rates under 1000 bytes show 0 KB/s, even 999, which would
    // otherwise round up to 1. Megabytes begin at 999,500 because that already rounds to 1000 KB.
    expectAll({
        {"3.4%", [] { return percent(3.42, true); }, "one decimal under ten"},
        {"9.9%", [] { return percent(9.94, true); }, "9.94"},
        {"10%", [] { return percent(9.95, true); }, "9.95 switches to whole"},
        {"0.0%", [] { return percent(-2, true); }, "negative with decimals"},
        {"-2%", [] { return percent(-2, false); }, "negative without decimals"},
        {"1%", [] { return percent(0.5, false); }, "half away from zero"},
        {"-1%", [] { return percent(-0.5, false); }, "negative half"},
        {"13%", [] { return percent(12.5, false); }, "12.5"},
        {"250%", [] { return percent(250, true); }, "over a hundred"},
        {"12.3 W", [] { return Format::watts(12.34); }, "watts"},
        {"0.0 W", [] { return Format::watts(-1); }, "negative watts"},
        {"0 KB/s", [] { return Format::rate(999); }, "under a kilobyte"},
        {"0 KB/s", [] { return Format::rate(-5000); }, "negative rate"},
        {"1 KB/s", [] { return Format::rate(1000); }, "one kilobyte"},
        {"999 KB/s", [] { return Format::rate(999'499); }, "top of kilobytes"},
        {"1.0 MB/s", [] { return Format::rate(999'500); }, "megabytes"},
        {"12.3 MB/s", [] { return Format::rate(12'345'678); }, "megabytes with a decimal"},
    });
}

TEST(Format, MemoryInPowersOf1024AndDiskInPowersOf1000)
{
    // Memory leaves MB once the number would round to 1000: 999.5 MiB is 0.976 GiB and prints as
    // 1.0 GB. Disk does not do so between MB and GB, where 999,999,999 bytes read 1000 MB, but
    // does between GB and TB at 999.5 GB. The decimal in disk sizes depends on the value before
    // rounding, so 9.99 GB prints as 10.0 GB and exactly 10 as 10 GB.
    expectAll({
        {"0 KB", [] { return Format::memory(0); }, "nothing"},
        {"1 KB", [] { return Format::memory(512); }, "half a kilobyte rounds up"},
        {"1 MB", [] { return Format::memory(MiB); }, "one MiB"},
        {"512 MB", [] { return Format::memory(512 * MiB); }, "512 MiB"},
        {"999 MB", [] { return Format::memory(static_cast<std::uint64_t>(999.4 * MiB)); }, "999.4 MiB"},
        {"1.0 GB", [] { return Format::memory(static_cast<std::uint64_t>(999.5 * MiB)); }, "999.5 MiB"},
        {"16.0 GB", [] { return Format::memory(16 * GiB); }, "16 GiB"},
        {"100 GB", [] { return Format::memory(100 * GiB); }, "100 GiB"},
        {"1000 MB", [] { return Format::disk(999'999'999); }, "below one gigabyte stays MB"},
        {"10.0 GB", [] { return Format::disk(9'990'000'000); }, "9.99 GB"},
        {"10 GB", [] { return Format::disk(10'000'000'000); }, "10 GB"},
        {"999 GB", [] { return Format::disk(999'499'999'999); }, "top of gigabytes"},
        {"1.0 TB", [] { return Format::disk(999'500'000'000); }, "terabytes"},
    });
    // The parts form keeps number and unit apart, with the same rounding as the joined text.
    EXPECT_EQ(Format::memoryParts(16 * GiB), (Format::Parts{"16.0", "GB"}));
    EXPECT_EQ(Format::diskParts(2'500'000'000'000), (Format::Parts{"2.5", "TB"}));
}

TEST(Format, DurationsAndTimeLeft)
{
    using Format::duration;
    // duration takes seconds and timeLeft takes minutes. From 90 s on, minutes are rounded: 3269 /
    // 60 = 54.48 gives 54, while 3270 / 60 = 54.5 would give 55 and reads as about an hour
    // instead. Hours round too, so 5399 s is still one hour and 5400 s, exactly 1.5, is two.
    // timeLeft does not round: 125 is 2 × 60 + 5.
    expectAll({
        {"less than a minute", [] { return duration(49); }, "49 s"},
        {"less than a minute", [] { return duration(-100); }, "negative"},
        {"a minute", [] { return duration(50); }, "50 s"},
        {"a minute", [] { return duration(89); }, "89 s"},
        {"2 minutes", [] { return duration(90); }, "90 s"},
        {"54 minutes", [] { return duration(3269); }, "3269 s"},
        {"about an hour", [] { return duration(3270); }, "3270 s"},
        {"about an hour", [] { return duration(5399); }, "5399 s"},
        {"about 2 hours", [] { return duration(5400); }, "5400 s"},
        {"about 1,000 hours", [] { return duration(3'600'000); }, "grouped from a thousand on"},
        {"45 min", [] { return Format::timeLeft(45); }, "45 minutes left"},
        {"59 min", [] { return Format::timeLeft(59); }, "59 minutes left"},
        {"1 h 0 m", [] { return Format::timeLeft(60); }, "an hour left"},
        {"2 h 5 m", [] { return Format::timeLeft(125); }, "minutes not padded"},
    });
}

TEST(Format, GroupedRpmAndTokens)
{
    // Fan speeds round to the nearest hundred, so 1234 falls to 1,200 and 1250 rises to 1,300.
    // Token counts below a thousand, negative ones included, print as they are and without
    // grouping. Thousands are whole, and 999,500 moves on to 1.0M because it would round to 1000K.
    // Millions keep a decimal below ten million: 9.96 rounds to 10.0M, while exactly 10,000,000 is
    // 10M.
    expectAll({
        {"12,346", [] { return Format::grouped(12'345.6); }, "grouped"},
        {"-3", [] { return Format::grouped(-2.5); }, "grouped half away from zero"},
        {"1,200", [] { return Format::rpm(1234); }, "rpm down"},
        {"1,300", [] { return Format::rpm(1250); }, "rpm half up"},
        {"0", [] { return Format::rpm(0); }, "rpm zero"},
        {"999", [] { return Format::tokens(999); }, "tokens under a thousand"},
        {"-5000", [] { return Format::tokens(-5000); }, "negative tokens"},
        {"1K", [] { return Format::tokens(1000); }, "1000"},
        {"1K", [] { return Format::tokens(1499); }, "1499"},
        {"2K", [] { return Format::tokens(1500); }, "1500"},
        {"999K", [] { return Format::tokens(999'499); }, "999,499"},
        {"1.0M", [] { return Format::tokens(999'500); }, "999,500"},
        {"10.0M", [] { return Format::tokens(9'960'000); }, "9,960,000"},
        {"10M", [] { return Format::tokens(10'000'000); }, "10,000,000"},
    });
}

TEST(Format, TitleCaseAndLists)
{
    using Format::titleCase;
    // Small words are lowered inside a title but capitalised at either end, so "is" differs
    // between "Time is Money" and "What It Is". Letters after the first keep their case, and a
    // word with an inner capital such as iCloud keeps its small first letter. Runs of spaces
    // shrink to one. A single letter can grow when raised: ß becomes SS. Lists of three take a
    // comma before "and", lists of two do not.
    expectAll({
        {"The State of the Art", [] { return titleCase("the state of the art"); }, "small words"},
        {"Time is Money", [] { return titleCase("time is money"); }, "is"},
        {"What It Is", [] { return titleCase("what it is"); }, "small word last"},
        {"Icloud and the Mac", [] { return titleCase("icloud and the Mac"); }, "lower-case brand"},
        {"iCloud Drive", [] { return titleCase("  iCloud   drive "); }, "extra spaces, inner capital kept"},
        {"A TALE of Two", [] { return titleCase("A TALE OF two"); }, "capitals kept, small word lowered"},
        {"Éclair Über", [] { return titleCase("éclair über"); }, "non-ASCII first letters"},
        {"SSpaß", [] { return titleCase("ßpaß"); }, "full case mapping"},
        {"", [] { return titleCase("   "); }, "only spaces"},
        {"", [] { return Format::list({}); }, "empty list"},
        {"Safari", [] { return Format::list({"Safari"}); }, "one"},
        {"Safari and Mail",
         [] {
             return Format::list({"Safari", "Mail"});
         },
         "two"},
        {"Safari, Mail, and Xcode",
         [] {
             return Format::list({"Safari", "Mail", "Xcode"});
         },
         "three"},
    });
}

// Numbers from broken readers must give a text, never undefined behaviour: NaN reads as 0 and anything past
// the 64-bit range as its nearest end.
TEST(Format, NonFiniteAndHugeNumbersGiveTheNearestSaneText)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The limits act as the clamp for infinite input. As a double the largest value becomes 2^63,
    // which is why watts ends in 808 while the integer texts end in 807.
    constexpr auto max64 = std::numeric_limits<std::int64_t>::max();
    constexpr auto min64 = std::numeric_limits<std::int64_t>::min();
    // Clamping comes before scaling, so an infinite rate is 2^63 bytes over a million, or
    // 9223372036854.8 MB/s. The largest memory is 2^64 / 2^30 = 2^34 GB. The longest time left
    // divides by 60 into 153722867280912930 hours with 7 minutes over. Infinite rpm keeps the
    // limit itself, not a multiple of a hundred.
    expectAll({
        {"0.0%", [] { return Format::percent(nan, true); }, "NaN percent with decimals"},
        {"0%", [] { return Format::percent(nan, false); }, "NaN percent"},
        {"9223372036854775807%", [] { return Format::percent(inf, true); }, "infinite percent"},
        {"-9223372036854775808%", [] { return Format::percent(-inf, false); }, "negative infinite percent"},
        {"9223372036854775807%", [] { return Format::percent(1e300, false); }, "huge percent"},
        {"0 KB/s", [] { return Format::rate(nan); }, "NaN rate"},
        {"9223372036854.8 MB/s", [] { return Format::rate(inf); }, "infinite rate"},
        {"0.0 W", [] { return Format::watts(nan); }, "NaN watts"},
        {"9223372036854775808.0 W", [] { return Format::watts(inf); }, "infinite watts"},
        {"less than a minute", [] { return Format::duration(nan); }, "NaN duration"},
        {"less than a minute", [] { return Format::duration(-inf); }, "negative infinite duration"},
        {"0", [] { return Format::grouped(nan); }, "NaN grouped"},
        {"9,223,372,036,854,775,807", [] { return Format::grouped(inf); }, "infinite grouped"},
        {"-9,223,372,036,854,775,808", [] { return Format::grouped(-1e300); }, "huge negative grouped"},
        {"0", [] { return Format::rpm(nan); }, "NaN rpm"},
        {"9,223,372,036,854,775,807", [] { return Format::rpm(inf); }, "infinite rpm"},
        {"9223372036855M", [] { return Format::tokens(max64); }, "largest token count"},
        {"-9223372036854775808", [] { return Format::tokens(min64); }, "smallest token count"},
        {"17179869184 GB", [] { return Format::memory(UINT64_MAX); }, "largest memory"},
        {"18446744.1 TB", [] { return Format::disk(UINT64_MAX); }, "largest disk"},
        {"153722867280912930 h 7 m", [] { return Format::timeLeft(max64); }, "largest time left"},
    });
    // Just the shape of the text is checked, because the hour count for an infinite duration is
    // not pinned down here.
    std::string longest = Format::duration(inf);
    EXPECT_EQ(longest.rfind("about ", 0), 0u) << longest;
    EXPECT_NE(longest.find(" hours"), std::string::npos) << longest;
}

TEST(Format, OtherLanguagesGoThroughICU)
{
    const Format::DisplayLocale german{"de", "de"};
    const Format::DisplayLocale french{"fr", "fr"};
    EXPECT_EQ(Format::groupedIn(12'345.6, german), "12.346");
    // French groups digits with U+202F, a narrow no-break space, so a plain space in the expected
    // text would not match.
    EXPECT_EQ(Format::groupedIn(12'345.6, french), "12\u202f346");
    EXPECT_EQ(Format::listIn({"a", "b", "c"}, german), "a, b und c");
    EXPECT_EQ(Format::oneDecimalIn(3.42, german), "3,4");
    EXPECT_EQ(Format::oneDecimalIn(3.42, Format::locale()), "3.4");
    EXPECT_EQ(Format::timeLeftIn(45, german), "45 Min.");
    EXPECT_EQ(Format::timeLeftIn(125, german), "2 Std., 5 Min.");
    // A zero minute part is dropped in German, whereas the English form keeps it, as in "1 h 0 m".
    EXPECT_EQ(Format::timeLeftIn(120, german), "2 Std.");
}

TEST(Format, DisplayLanguageFromTheEnvironmentAndShippedLanguages)
{
    using Format::preferredLocalization;
    using Format::userLanguages;
    // C and POSIX mean that no language was chosen, and they also switch off the LANGUAGE list
    // given as the first argument.
    EXPECT_EQ(userLanguages("", "C.UTF-8"), std::vector<std::string>{});
    EXPECT_EQ(userLanguages("de:fr", "POSIX"), std::vector<std::string>{}) << "LANGUAGE needs a real locale";
    EXPECT_EQ(userLanguages("", "de_DE.UTF-8"), std::vector<std::string>{"de-DE"});
    // The LANGUAGE entries come first and the locale's own language last. The empty entry between
    // the colons is skipped, underscores become hyphens, and the character set and the @ modifier
    // are cut off.
    EXPECT_EQ(userLanguages("pt_BR::fr", "en_GB.UTF-8@euro"),
              (std::vector<std::string>{"pt-BR", "fr", "en-GB"}));

    const std::vector<std::string> shipped{"en", "de", "pt-BR"};
    EXPECT_EQ(preferredLocalization({}, shipped), "en");
    EXPECT_EQ(preferredLocalization({"ja", "fr"}, shipped), "en");
    // A region that is not shipped falls back to its base language, so de-AT finds de.
    EXPECT_EQ(preferredLocalization({"de-AT", "en"}, shipped), "de");
    EXPECT_EQ(preferredLocalization({"pt-BR"}, shipped), "pt-BR");
    // The user's order decides: fr is not shipped, en-GB matches en, and de is not reached.
    EXPECT_EQ(preferredLocalization({"fr", "en-GB", "de"}, shipped), "en");

    // Plain "en" gets a region for formatting, while "de" is used as it is.
    EXPECT_EQ(Format::localeFor("en"), (Format::DisplayLocale{"en", "en_US"}));
    EXPECT_EQ(Format::localeFor("de"), (Format::DisplayLocale{"de", "de"}));
}
