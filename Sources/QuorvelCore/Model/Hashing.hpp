#pragma once
// Hashing of value records over all their fields, for records that sets and dictionaries key by value.
// `hashing::values(a, b, c)` mixes the fields in order; optionals, variants, lists, enumerations and any type
// with a std::hash are understood.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace quorvel::hashing {

// Mixes one more hash into a running seed.
inline void combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

template <class T> std::size_t of(const T& value);
template <class T> std::size_t of(const std::optional<T>& value);
template <class... Ts> std::size_t of(const std::variant<Ts...>& value);
template <class T> std::size_t of(const std::vector<T>& values);
template <class K, class V> std::size_t of(const std::unordered_map<K, V>& map);

template <class... Fields> std::size_t values(const Fields&... fields)
{
    std::size_t seed = 0;
    (combine(seed, of(fields)), ...);
    return seed;
}

template <class T> std::size_t of(const T& value)
{
    if constexpr (std::is_enum_v<T>)
        return std::hash<std::underlying_type_t<T>>{}(static_cast<std::underlying_type_t<T>>(value));
    else
        return std::hash<T>{}(value);
}

// An absent value hashes apart from every present one.
template <class T> std::size_t of(const std::optional<T>& value)
{
    return value ? values(true, *value) : std::hash<bool>{}(false);
}

template <class... Ts> std::size_t of(const std::variant<Ts...>& value)
{
    std::size_t seed = value.index();
    combine(seed, std::visit([](const auto& alternative) { return of(alternative); }, value));
    return seed;
}

template <class T> std::size_t of(const std::vector<T>& values)
{
    std::size_t seed = values.size();
    for (const T& value : values)
        combine(seed, of(value));
    return seed;
}

// Independent of the map's order: equal maps hash equal.
template <class K, class V> std::size_t of(const std::unordered_map<K, V>& map)
{
    std::size_t sum = map.size();
    for (const auto& [key, value] : map)
        sum += values(key, value);
    return sum;
}

} // namespace quorvel::hashing
