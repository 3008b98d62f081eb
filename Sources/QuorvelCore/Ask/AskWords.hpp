#pragma once
// The keyword lists that route typed questions and name the parts of a day. Each list is its English base
// words followed by the comma-separated words a translation adds under the list's catalogue key, so a
// language brings its own words without code. The twelve lists below are built once, on first use.

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::AskWords {

const std::vector<std::string>& memory();
const std::vector<std::string>& battery();
const std::vector<std::string>& storage();
const std::vector<std::string>& network();
const std::vector<std::string>& heat();
const std::vector<std::string>& rightNow();
const std::vector<std::string>& yesterday();
const std::vector<std::string>& lastNight();
const std::vector<std::string>& thisMorning();
const std::vector<std::string>& thisAfternoon();
const std::vector<std::string>& thisEvening();
const std::vector<std::string>& today();

// The words that may stand before a clock time and before a program's name; built afresh on every call.
std::vector<std::string> at();
std::vector<std::string> asking();

// The words of one catalogue value: lower-cased, split at commas, trimmed of spaces and tabs, empty pieces
// dropped.
std::vector<std::string> localized(std::string_view text);

// `base` followed by the words of the catalogue entry `key`, whose English value is `englishValue`.
std::vector<std::string> list(std::vector<std::string> base, std::string_view key,
                              std::string_view englishValue);

// The words as one regular-expression alternation: repeats dropped (first kept), each escaped, joined by "|".
std::string regexAlternatives(const std::vector<std::string>& words);

// Whether the lowered question contains any of the words as a plain substring (no word boundaries: "program"
// holds "ram").
bool has(std::string_view loweredQuestion, const std::vector<std::string>& words);

} // namespace quorvel::AskWords
