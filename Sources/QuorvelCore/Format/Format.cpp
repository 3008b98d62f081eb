/*
 * Turns raw numbers, words and lists into short display texts. The size, rate and token functions
 * pick the unit first and then hand the scaled number to one of two helpers, roundedText for whole
 * figures or oneDecimalIn for one decimal, and both bound it through sane(). The display locale is
 * worked out from the environment the first time locale() is called and kept in a static, so a
 * later change of the variables has no effect. Functions ending in "In" take a locale instead,
 * which lets them run without that shared state. Where ICU reports a failure, the text falls back
 * to plain digits or simple joining.
 */
#include "QuorvelCore/Format/Format.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <cctype>

#include <unicode/brkiter.h>
#include <unicode/dcfmtsym.h>
#include <unicode/listformatter.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace quorvel::Format {

namespace {

// Languages with a string table in the program. Add one here when its translations ship.
const std::vector<std::string>& shippedLocalizations()
{
    // Entries must be spelled as normalisedLanguageTag writes tags, with '-' and no encoding
    // ("pt-BR"), because preferredLocalization compares them exactly.
    static const std::vector<std::string> shipped{"en"};
    return shipped;
}

constexpr double int64Limit = 9223372036854775808.0; // 2^63, exactly representable

// The number every rule works on: NaN reads as 0 and infinities as the nearest end of the 64-bit range, so
// that no rounding below can overflow an integer conversion.
double sane(double value)
{
    // NaN has to be caught before the clamp: its comparisons are all false, so std::clamp would
    // hand it back unchanged.
    if (std::isnan(value))
        return 0;
    // The upper end returned here is 2^63, one more than an int64 can hold, so a caller that
    // converts must still test for it as roundedInteger does.
    return std::clamp(value, -int64Limit, int64Limit);
}

// Rounded half away from zero, clamped to the 64-bit range.
std::int64_t roundedInteger(double value)
{
    double rounded = std::round(sane(value));
    // INT64_MAX has no exact double, so the test is against 2^63 with >=. Casting 2^63 itself
    // would be undefined behaviour.
    if (rounded >= int64Limit)
        return INT64_MAX;
    if (rounded <= -int64Limit)
        return INT64_MIN;
    return static_cast<std::int64_t>(rounded);
}

// Plain ASCII digits with no grouping, whatever the locale. The longest value, INT64_MIN, takes 20
// characters, so the buffer cannot run out and the error code of to_chars needs no check.
std::string integerText(std::int64_t value)
{
    std::array<char, 24> buffer{};
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    return std::string(buffer.data(), end);
}

// Halves move away from zero: 2.5 gives "3" and -2.5 gives "-3".
std::string roundedText(double value)
{
    return integerText(roundedInteger(value));
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::Locale icuLocale(const DisplayLocale& locale)
{
    return icu::Locale(locale.identifier.c_str());
}

// The user's current locale as the platform forms it: the display language with the region of the system
// locale, so an English phrase never carries another script's digits.
const icu::Locale& currentLocale()
{
    static const icu::Locale once = [] {
        std::string region = icu::Locale::getDefault().getCountry();
        // Only the part before '-' is kept, since the system's region takes the place of the tag's
        // own: "pt-BR" on a system set to region PT becomes pt_PT.
        std::string language = locale().language.substr(0, locale().language.find('-'));
        // Without a system region the display locale is used whole, so English still formats as
        // en_US.
        return region.empty() ? icu::Locale(locale().identifier.c_str())
                              : icu::Locale(language.c_str(), region.c_str());
    }();
    return once;
}

// A whole number in the user's current locale (the number inside the duration phrases).
std::string systemNumber(std::int64_t value)
{
    // English in every region writes numbers under a thousand in plain digits, without a separator. Said
    // here, a program that formats no other number (the sampler) never loads ICU's number formatting, some
    // megabytes of code and data that would otherwise become resident with the first duration it phrases,
    // minutes into its run.
    if (value >= 0 && value < 1000 && locale().language == "en")
        return integerText(value);
    // Built once: the locale is fixed for the run, and ICU's localized formatters are immutable and safe to
    // share between threads.
    static const icu::number::LocalizedNumberFormatter formatter =
        icu::number::NumberFormatter::withLocale(currentLocale());
    // One status runs through both ICU calls. ICU functions do nothing when handed a failed
    // status, so a single check at the end covers the chain.
    UErrorCode status = U_ZERO_ERROR;
    auto formatted = formatter.formatInt(value, status).toString(status);
    if (U_FAILURE(status))
        return integerText(value);
    return utf8(formatted);
}

// Matches exactly, so the caller must lower the word first.
bool isSmallWord(const std::string& lowered)
{
    static constexpr std::array<std::string_view, 12> small{"a",  "an", "the", "and", "or",   "of",
                                                            "in", "on", "for", "to",  "with", "is"};
    return std::find(small.begin(), small.end(), lowered) != small.end();
}

// Small words in the middle come back wholly lowered. Otherwise only the first character is raised
// and the rest is left as written. The small-word test runs before the scan for capitals, so a
// middle "OF" becomes "of" instead of being kept as deliberate casing.
std::string titleCaseWord(const std::string& word, bool middle)
{
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(word);
    if (middle) {
        icu::UnicodeString lowered(text);
        // The root locale keeps casing independent of the user's language; under Turkish rules "I"
        // would lower to a dotless i and "IN" would miss the list.
        lowered.toLower(icu::Locale::getRoot());
        std::string loweredText = utf8(lowered);
        if (isSmallWord(loweredText))
            return loweredText;
    }
    // The first character is one grapheme cluster, so a letter with its accents moves as one.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> graphemes(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // One UTF-16 unit is the fallback when no break iterator could be made; the clamp below keeps
    // it inside an empty text.
    int32_t firstEnd = 1;
    if (U_SUCCESS(status) && graphemes) {
        graphemes->setText(text);
        graphemes->first();
        int32_t next = graphemes->next();
        if (next != icu::BreakIterator::DONE)
            firstEnd = next;
    }
    firstEnd = std::min(firstEnd, text.length());
    for (int32_t i = firstEnd; i < text.length();) {
        UChar32 c = text.char32At(i);
        if (u_isUUppercase(c))
            return word; // "iCloud", "macOS": already cased on purpose
        // Steps over both halves of a surrogate pair, so char32At starts on a whole code point
        // each time.
        i += U16_LENGTH(c);
    }
    // The first character is raised in a string of its own because upper case can be longer than
    // the original, as "ß" becoming "SS".
    icu::UnicodeString first(text, 0, firstEnd);
    first.toUpper(icu::Locale::getRoot());
    return utf8(first) + utf8(icu::UnicodeString(text, firstEnd));
}

// Cuts the encoding and modifier before testing for the C locale, so "C.UTF-8" also yields an
// empty tag. "de_DE.UTF-8@euro" becomes "de-DE".
std::string normalisedLanguageTag(std::string_view name)
{
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return {};
    std::string tag(name);
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

// A variable that is set but empty counts as unset, so an empty LC_ALL does not hide LANG. The
// result is never null, which matters because callers turn it into a string_view.
const char* firstSet(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return "";
}

} // namespace

// For "de:pt_BR" and "fr_FR.UTF-8" the result is "de", "pt-BR", "fr-FR". With a C, POSIX or empty
// locale it is an empty list, even if the language list has entries.
std::vector<std::string> userLanguages(std::string_view languageList, std::string_view localeName)
{
    std::vector<std::string> languages;
    std::string localeLanguage = normalisedLanguageTag(localeName);
    if (!localeLanguage.empty()) {
        // Like gettext: the LANGUAGE list counts only when a real locale is set.
        while (!languageList.empty()) {
            auto colon = languageList.find(':');
            // When no colon is left, the npos length takes the whole remainder as the last entry.
            // Empty entries, as in "de::fr", give an empty tag and are skipped.
            std::string tag = normalisedLanguageTag(languageList.substr(0, colon));
            if (!tag.empty())
                languages.push_back(tag);
            languageList =
                colon == std::string_view::npos ? std::string_view{} : languageList.substr(colon + 1);
        }
        languages.push_back(localeLanguage);
    }
    return languages;
}

std::string preferredLocalization(const std::vector<std::string>& userLanguages,
                                  const std::vector<std::string>& shipped)
{
    auto ships = [&](const std::string& tag) {
        return std::find(shipped.begin(), shipped.end(), tag) != shipped.end();
    };
    // Each wish is tried in full and then by language before the next one is looked at: with "pt"
    // and "de" shipped, the wishes "pt-BR", "de" choose "pt".
    for (const auto& tag : userLanguages) {
        if (ships(tag))
            return tag;
        std::string language = tag.substr(0, tag.find('-'));
        if (ships(language))
            return language;
    }
    return "en";
}

// Other code relies on these exact spellings: language "en" selects the English branches of
// systemNumber and timeLeftIn, and identifier "en_US" lets oneDecimalIn skip ICU.
DisplayLocale localeFor(std::string_view language)
{
    if (language == "en")
        return {"en", "en_US"};
    return {std::string(language), std::string(language)};
}

const DisplayLocale& locale()
{
    static const DisplayLocale once = localeFor(preferredLocalization(
        userLanguages(firstSet({"LANGUAGE"}), firstSet({"LC_ALL", "LC_MESSAGES", "LANG"})),
        shippedLocalizations()));
    return once;
}

std::string oneDecimalIn(double value, const DisplayLocale& locale)
{
    std::array<char, 400> buffer{}; // room for every double in fixed notation
    // to_chars writes '.' in every C locale, which is what the search for the separator below
    // depends on.
    auto end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), sane(value), std::chars_format::fixed, 1)
            .ptr;
    std::string text(buffer.data(), end);
    // en_US already uses '.', so ICU's symbols are loaded for other locales only. The separator is
    // all that changes; the digits stay ASCII.
    if (locale.identifier != "en_US") {
        UErrorCode status = U_ZERO_ERROR;
        icu::DecimalFormatSymbols symbols(icuLocale(locale), status);
        if (U_SUCCESS(status)) {
            std::string separator =
                utf8(symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
            if (auto point = text.find('.'); point != std::string::npos && !separator.empty())
                text.replace(point, 1, separator);
        }
    }
    return text;
}

std::string percent(double value, bool decimalsUnder10)
{
    value = sane(value);
    // The limit is 9.95 and not 10 because 9.97 with one decimal would read "10.0%"; it goes on to
    // the whole form and reads "10%". Negative values read "0.0%" here, but keep their sign in the
    // whole form.
    if (decimalsUnder10 && value < 9.95)
        return oneDecimalIn(std::max(value, 0.0), locale()) + "%";
    return roundedText(value) + "%";
}

Parts memoryParts(std::uint64_t bytes)
{
    double megabytes = static_cast<double>(bytes) / 1'048'576.0;
    if (megabytes < 1)
        return {roundedText(static_cast<double>(bytes) / 1024.0), "KB"};
    // From 999.5 the rounded figure would need four digits. 1000 MB is 0.977 GB and reads "1.0
    // GB".
    if (megabytes < 999.5)
        return {roundedText(megabytes), "MB"};
    double gigabytes = megabytes / 1024.0;
    // 99.94 reads "99.9"; 99.95 and up drop the decimal, giving "100" rather than "100.0".
    if (gigabytes < 99.95)
        return {oneDecimalIn(gigabytes, locale()), "GB"};
    return {roundedText(gigabytes), "GB"};
}

std::string memory(std::uint64_t bytes)
{
    auto parts = memoryParts(bytes);
    return parts.value + " " + parts.unit;
}

std::string memoryTotal(std::uint64_t bytes)
{
    Parts parts = memoryParts(bytes);
    // "16.0" (or "16,0") reads "16"; whole figures of three digits ("120") keep their zero.
    const std::string& value = parts.value;
    // A final 0 is a decimal only if the character before it is no digit: '.' in "16.0", but '2'
    // in "120". The size test keeps the index in range, and the cast is needed because isdigit is
    // undefined for negative char values.
    if (value.size() >= 3 && value.back() == '0' && !std::isdigit(static_cast<unsigned char>(value[value.size() - 2])))
        parts.value.resize(value.size() - 2);
    return parts.value + " " + parts.unit;
}

Parts diskParts(std::uint64_t bytes)
{
    double gigabytes = static_cast<double>(bytes) / 1e9;
    if (gigabytes < 1)
        return {roundedText(static_cast<double>(bytes) / 1e6), "MB"};
    if (gigabytes < 10)
        return {oneDecimalIn(gigabytes, locale()), "GB"};
    // 12.3 GB reads "12 GB", while 999.5 GB moves on to "1.0 TB". TB is the last unit, so larger
    // sizes just grow in digits.
    if (gigabytes < 999.5)
        return {roundedText(gigabytes), "GB"};
    return {oneDecimalIn(gigabytes / 1000.0, locale()), "TB"};
}

std::string disk(std::uint64_t bytes)
{
    auto parts = diskParts(bytes);
    return parts.value + " " + parts.unit;
}

std::string rate(double bytesPerSecond)
{
    double kilobytes = sane(bytesPerSecond) / 1000.0;
    // Also catches negative rates and NaN, which sane() has made 0.
    if (kilobytes < 1)
        return "0 KB/s";
    if (kilobytes < 999.5)
        return roundedText(kilobytes) + " KB/s";
    return oneDecimalIn(kilobytes / 1000.0, locale()) + " MB/s";
}

// The bands meet by rounding: 50 to 89 seconds is "a minute", 90 seconds rounds to 2 minutes, and
// 54.5 minutes rounds to 55 and becomes "about an hour". From 5400 seconds, 1.5 hours, it says 2
// hours.
std::string duration(double seconds)
{
    seconds = sane(seconds);
    std::int64_t minutes = roundedInteger(seconds / 60.0);
    if (seconds < 50)
        return tr("less than a minute");
    if (minutes <= 1)
        return tr("a minute");
    if (minutes <= 54)
        return trf("%lld minutes", systemNumber(minutes));
    std::int64_t hours = roundedInteger(seconds / 3600.0);
    if (hours <= 1)
        return tr("about an hour");
    return trf("about %lld hours", systemNumber(hours));
}

// English is built by hand and keeps a zero minute part: 125 gives "2 h 5 m" and 120 gives "2 h 0
// m". Other languages go through ICU; if that fails, the total is shown in minutes, so 125 gives
// "125 min".
std::string timeLeftIn(std::int64_t minutes, const DisplayLocale& locale)
{
    if (locale.language == "en") {
        if (minutes < 60)
            return integerText(minutes) + " min";
        return integerText(minutes / 60) + " h " + integerText(minutes % 60) + " m";
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat formatter(icuLocale(locale), UMEASFMT_WIDTH_SHORT, status);
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    if (U_SUCCESS(status)) {
        if (minutes < 60) {
            // Measure takes ownership of the unit created here, so nothing has to be deleted.
            icu::Measure measure(icu::Formattable(minutes), icu::MeasureUnit::createMinute(status), status);
            if (U_SUCCESS(status))
                formatter.formatMeasures(&measure, 1, text, position, status);
        } else {
            // Like an abbreviated hours-and-minutes duration: a zero minute part is left out.
            std::int64_t hours = minutes / 60;
            std::int64_t rest = minutes % 60;
            icu::Measure parts[2] = {
                icu::Measure(icu::Formattable(hours), icu::MeasureUnit::createHour(status), status),
                icu::Measure(icu::Formattable(rest), icu::MeasureUnit::createMinute(status), status),
            };
            // Both measures are always built, and the count decides whether the minutes are passed
            // on.
            if (U_SUCCESS(status))
                formatter.formatMeasures(parts, rest == 0 ? 1 : 2, text, position, status);
        }
    }
    if (U_FAILURE(status) || text.isEmpty())
        return integerText(minutes) + " min";
    return utf8(text);
}

std::string timeLeft(std::int64_t minutes)
{
    return timeLeftIn(minutes, locale());
}

std::string watts(double value)
{
    // A negative reading is shown as 0.0 W.
    return oneDecimalIn(std::max(sane(value), 0.0), locale()) + " W";
}

namespace {

icu::number::LocalizedNumberFormatter groupedFormatter(const DisplayLocale& locale)
{
    return icu::number::NumberFormatter::withLocale(icuLocale(locale))
        .precision(icu::number::Precision::integer());
}

std::string groupedWith(const icu::number::LocalizedNumberFormatter& formatter, double number)
{
    UErrorCode status = U_ZERO_ERROR;
    // The number is rounded before ICU sees it, so halves go away from zero as in the other texts;
    // ICU's own default rounds them to even.
    auto formatted = formatter.formatInt(roundedInteger(number), status).toString(status);
    if (U_FAILURE(status) || formatted.isEmpty())
        return integerText(roundedInteger(std::trunc(sane(number))));
    return utf8(formatted);
}

} // namespace

// Makes a new formatter on each call, unlike grouped(), which keeps one for the run.
std::string groupedIn(double number, const DisplayLocale& locale)
{
    return groupedWith(groupedFormatter(locale), number);
}

std::string grouped(double number)
{
    // Built once for the run's own locale (see systemNumber).
    static const icu::number::LocalizedNumberFormatter formatter = groupedFormatter(locale());
    return groupedWith(formatter, number);
}

std::string rpm(double revolutionsPerMinute)
{
    // Rounds to the nearest hundred: 1249 becomes 1200 and 1250 becomes 1300. Below 50 it shows 0.
    return grouped(std::round(sane(revolutionsPerMinute) / 100.0) * 100.0);
}

std::string tokens(std::int64_t count)
{
    if (count <= 999)
        return integerText(count);
    // 999,499 is the last count that rounds to "999K"; 999,500 reads "1.0M" instead of "1000K".
    if (count <= 999'499)
        return roundedText(static_cast<double>(count) / 1000.0) + "K";
    double millions = static_cast<double>(count) / 1e6;
    if (millions < 10)
        return oneDecimalIn(millions, locale()) + "M";
    return roundedText(millions) + "M";
}

std::string titleCase(std::string_view text)
{
    std::vector<std::string> words;
    while (!text.empty()) {
        auto space = text.find(' ');
        // A space at position 0 means a leading or repeated space, which adds no word, so runs of
        // spaces collapse to one in the result.
        if (space != 0)
            words.emplace_back(text.substr(0, space));
        text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    }
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += ' ';
        // The first and last words are never treated as middle ones, so "the end of the day"
        // becomes "The End of the Day".
        out += titleCaseWord(words[i], i > 0 && i + 1 < words.size());
    }
    return out;
}

std::string listIn(const std::vector<std::string>& texts, const DisplayLocale& locale)
{
    std::vector<icu::UnicodeString> items;
    for (const auto& text : texts)
        items.push_back(icu::UnicodeString::fromUTF8(text));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(icuLocale(locale), status));
    icu::UnicodeString joined;
    if (U_SUCCESS(status) && formatter)
        formatter->format(items.data(), static_cast<int32_t>(items.size()), joined, status);
    // An empty list also lands here and gives an empty string, as the loop then adds nothing.
    if (U_FAILURE(status) || joined.isEmpty()) {
        std::string fallback;
        for (std::size_t i = 0; i < texts.size(); ++i)
            fallback += (i ? ", " : "") + texts[i];
        return fallback;
    }
    return utf8(joined);
}

std::string list(const std::vector<std::string>& texts)
{
    return listIn(texts, locale());
}

} // namespace quorvel::Format
