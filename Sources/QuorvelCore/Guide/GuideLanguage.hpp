#pragma once
// Which language the guide is shown in, and which language codes may name a translation file.

#include <functional>
#include <string>
#include <string_view>

namespace quorvel {

// True for codes shaped like a language tag ("de", "pt-BR", "zh_Hans"). Only such codes build a file name, so
// a code such as "../x" can never reach outside the guide's folder.
bool isLanguageTag(std::string_view code);

// The user's language from the environment (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG), as its primary
// language code ("de_DE.UTF-8" gives "de"); "en" when none is set or the locale is C or POSIX.
std::string preferredGuideLanguage(const std::function<const char*(const char*)>& environment);
std::string preferredGuideLanguage();

} // namespace quorvel
