/*
 * Converts a stored JSON value, passed as a pointer that is null when the key is absent, to one
 * C++ type. boolValue is the loose reading and settles on false when nothing matches; the others
 * return nothing instead, so their callers can tell absent from false or zero.
 */
#include "Platform/Settings/SettingsReading.hpp"

#include <cctype>
#include <cmath>
#include <strings.h>

namespace quorvel::SettingsReading {

namespace {

// The leading whole number of a text (after blanks, with an optional sign) is non-zero.
bool leadingIntegerIsNonZero(const std::string& text)
{
    // Looks for a non-zero digit rather than converting, so a very long number can't overflow. "
    // -07x" is true at the 7; "0x5" is false because the scan stops at the x.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        if (text[i] != '0')
            return true;
    return false;
}

} // namespace

bool boolValue(const json::Value* stored)
{
    if (!stored)
        return false;
    if (stored->is_boolean())
        return stored->get<bool>();
    if (stored->is_number_integer() || stored->is_number_unsigned())
        return stored->get<std::int64_t>() != 0;
    if (stored->is_number_float())
        return stored->get<double>() != 0.0;
    if (stored->is_string()) {
        const auto& text = stored->get_ref<const std::string&>();
        if (strcasecmp(text.c_str(), "yes") == 0 || strcasecmp(text.c_str(), "true") == 0)
            return true;
        return leadingIntegerIsNonZero(text);
    }
    return false;
}

std::optional<bool> boolean(const json::Value* stored)
{
    if (!stored || !stored->is_boolean())
        return std::nullopt;
    return stored->get<bool>();
}

std::optional<double> number(const json::Value* stored)
{
    if (!stored)
        return std::nullopt;
    return json::asNumber(*stored);
}

std::optional<std::int64_t> integer(const json::Value* stored)
{
    if (!stored)
        return std::nullopt;
    // Integers are tried before the floating-point branch, since a double can't hold every whole
    // number above 2^53.
    if (auto exact = json::asInteger<std::int64_t>(*stored))
        return exact;
    if (stored->is_number_float()) {
        // The upper bound is exclusive because 2^63 is one more than the largest 64-bit integer;
        // converting it would be undefined behaviour.
        double value = stored->get<double>();
        // Only a whole number inside the 64-bit range converts; the bounds are exact powers of two.
        if (std::isfinite(value) && value == std::trunc(value) && value >= -9223372036854775808.0 &&
            value < 9223372036854775808.0)
            return static_cast<std::int64_t>(value);
    }
    return std::nullopt;
}

std::optional<std::string> string(const json::Value* stored)
{
    if (!stored)
        return std::nullopt;
    return json::asString(*stored);
}

} // namespace quorvel::SettingsReading
