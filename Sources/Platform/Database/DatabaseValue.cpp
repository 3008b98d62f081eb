/*
 * Reads a stored value back as one type, converting between integers and reals but not to or from
 * text. A null or a type that does not fit gives none.
 */
#include "Platform/Database/DatabaseValue.hpp"

#include <cmath>

namespace quorvel::db {

std::optional<std::int64_t> DatabaseValue::integer() const
{
    if (const auto* value = std::get_if<std::int64_t>(&storage_))
        return *value;
    if (const auto* value = std::get_if<double>(&storage_)) {
        // The bound keeps the cast inside the 64-bit range, beyond which it is undefined. 3.0
        // gives 3; 3.5, NaN and infinity give none.
        if (std::isfinite(*value) && std::trunc(*value) == *value && std::fabs(*value) < 9.2e18)
            return static_cast<std::int64_t>(*value);
    }
    return std::nullopt;
}

std::optional<double> DatabaseValue::real() const
{
    if (const auto* value = std::get_if<double>(&storage_))
        return *value;
    // Beyond 2^53 in magnitude the result may be rounded.
    if (const auto* value = std::get_if<std::int64_t>(&storage_))
        return static_cast<double>(*value);
    return std::nullopt;
}

std::optional<std::string> DatabaseValue::text() const
{
    if (const auto* value = std::get_if<std::string>(&storage_))
        return *value;
    return std::nullopt;
}

} // namespace quorvel::db
