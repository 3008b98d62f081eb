#pragma once
// Text raw values of enumerations: each enumeration lists its cases once in a RawValues specialisation, and
// rawValue()/fromRaw() work from that one table.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace quorvel {

// Specialise with `static constexpr std::array<std::pair<Enum, std::string_view>, N> table`, cases in order.
template <class Enum> struct RawValues;

template <class Enum>
concept HasRawValues = requires
{
    RawValues<Enum>::table;
};

template <HasRawValues Enum> constexpr std::string_view rawValue(Enum value)
{
    for (const auto& [candidate, raw] : RawValues<Enum>::table)
        if (candidate == value)
            return raw;
    return {};
}

// The case whose raw value is exactly `raw`; absent otherwise.
template <HasRawValues Enum> constexpr std::optional<Enum> fromRaw(std::string_view raw)
{
    for (const auto& [candidate, text] : RawValues<Enum>::table)
        if (text == raw)
            return candidate;
    return std::nullopt;
}

// Every case, in declaration order.
template <HasRawValues Enum> constexpr auto allCases()
{
    std::array<Enum, RawValues<Enum>::table.size()> cases{};
    for (size_t i = 0; i < cases.size(); ++i)
        cases[i] = RawValues<Enum>::table[i].first;
    return cases;
}

} // namespace quorvel
