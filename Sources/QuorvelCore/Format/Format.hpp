#pragma once
// The short texts people read for the model's numbers: percentages, sizes, rates, durations, watts, fan
// speeds, token counts, titles and lists. A quantity reads the same wherever it is shown because every
// screen, sentence, alert and report goes through here. Stateless apart from the display locale, which is
// worked out once; safe from any thread.
//
// Numbers that are not finite (or too large for a 64-bit integer once rounded) never reach an integer
// conversion: NaN reads as 0, and anything beyond the 64-bit range as the nearest end of that range.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::Format {

// A formatted number and its unit, for views that set them in different styles.
struct Parts {
    std::string value;
    std::string unit;
    bool operator==(const Parts&) const = default;
};

// The display language and the locale that formats for it.
struct DisplayLocale {
    std::string language;   // "en", "de", "pt-BR" ...
    std::string identifier; // "en_US" for English, else the language itself
    bool operator==(const DisplayLocale&) const = default;
};

// The display locale, worked out on first use from the user's languages and the languages the program
// ships, and fixed for the life of the process.
const DisplayLocale& locale();

std::string percent(double percent, bool decimalsUnder10);
Parts memoryParts(std::uint64_t bytes); // powers of 1024
std::string memory(std::uint64_t bytes);
// The machine's memory as every screen names it: memory() without a decimal that is 0 ("16 GB", "23.5 GB").
std::string memoryTotal(std::uint64_t bytes);
Parts diskParts(std::uint64_t bytes); // powers of 1000
std::string disk(std::uint64_t bytes);
std::string rate(double bytesPerSecond);
// Localized phrase: "less than a minute", "a minute", "12 minutes", "about an hour", "about 3 hours".
std::string duration(double seconds);
std::string timeLeft(std::int64_t minutes);
std::string watts(double watts);
std::string grouped(double number);
std::string rpm(double revolutionsPerMinute);
std::string tokens(std::int64_t count);
std::string titleCase(std::string_view text);
std::string list(const std::vector<std::string>& texts);

// The locale-dependent forms for a given locale, which the functions above call with locale().
std::string groupedIn(double number, const DisplayLocale& locale);
std::string listIn(const std::vector<std::string>& texts, const DisplayLocale& locale);
std::string timeLeftIn(std::int64_t minutes, const DisplayLocale& locale);
// `value` with exactly one digit after the locale's decimal separator.
std::string oneDecimalIn(double value, const DisplayLocale& locale);

// The first of `userLanguages` (most wanted first, as "de_DE", "pt-BR" or "fr") that the program ships,
// matched by full tag and then by language alone; "en" when none matches.
std::string preferredLocalization(const std::vector<std::string>& userLanguages,
                                  const std::vector<std::string>& shipped);
// The user's languages from the gettext variables: LANGUAGE's list (unless the locale is C or POSIX), then
// the language of the locale (the first set of LC_ALL, LC_MESSAGES, LANG), as tags like "pt-BR".
std::vector<std::string> userLanguages(std::string_view languageList, std::string_view localeName);
// The locale for a display language: "en_US" for exactly "en", else the language itself.
DisplayLocale localeFor(std::string_view language);

} // namespace quorvel::Format
