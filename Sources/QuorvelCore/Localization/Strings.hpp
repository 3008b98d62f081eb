#pragma once
// The string catalogue. Every sentence a person reads is looked up by its English text, so English needs no
// table at all and a translation is a map from English to the other language.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace quorvel {

// One value put into a sentence: text for "%@", an integer for "%lld"/"%ld"/"%d", a number for "%f"/"%.Nf".
class FormatArgument {
public:
    FormatArgument(std::string_view text) : value_(std::string(text)) {}
    FormatArgument(const std::string& text) : value_(text) {}
    FormatArgument(const char* text) : value_(std::string(text ? text : "")) {}
    template <class Int, std::enable_if_t<std::is_integral_v<Int> && !std::is_same_v<Int, bool>, int> = 0>
    FormatArgument(Int number) : value_(static_cast<long long>(number))
    {
    }
    FormatArgument(double number) : value_(number) {}
    FormatArgument(float number) : value_(static_cast<double>(number)) {}

    const std::variant<std::string, long long, double>& value() const { return value_; }

private:
    std::variant<std::string, long long, double> value_;
};

// Translations of the running program; empty means English.
class StringCatalogue {
public:
    // Replaces the table (English text -> translated text). Call before threads start reading.
    static void setTranslations(std::map<std::string, std::string, std::less<>> table);
    // The translated text for `english`, or `english` itself.
    static std::string_view lookUp(std::string_view english);
};

// Fills a format's placeholders in order ("%@", "%lld", "%ld", "%d", "%f", "%.1f", "%%"); positional forms
// ("%1$@", "%2$lld") pick an argument by number, as translations reorder them. A placeholder without an
// argument is left out rather than read past the end.
std::string formatText(std::string_view format, std::initializer_list<FormatArgument> arguments);

// The catalogue's text for `english`.
inline std::string tr(std::string_view english)
{
    return std::string(StringCatalogue::lookUp(english));
}

// The catalogue's text for `english` with its placeholders filled.
template <class... Args> std::string trf(std::string_view english, const Args&... arguments)
{
    return formatText(StringCatalogue::lookUp(english), {FormatArgument(arguments)...});
}

} // namespace quorvel
