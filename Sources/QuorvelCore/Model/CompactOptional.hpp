#pragma once
// An optional number that keeps "absent" inside the value itself, in 8 bytes where std::optional takes 16
// (value, flag, padding): a pass holds one ProcessSample with a dozen of these per process, at thousands of
// processes. It reads like std::optional and converts to and from it; only types with a value no reading
// takes are allowed.

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvel {

// The stored value that means "absent", for each type CompactOptional may hold.
template <class T> struct AbsentValue;

// A quiet NaN with a payload of its own. A NaN computed from readings carries the processor's default
// payload, so it stays a present value, exactly as it was in a std::optional.
template <> struct AbsentValue<double> {
    static constexpr std::uint64_t bits = 0x7ff8'0000'0000'0a5e;
    static constexpr double value() { return std::bit_cast<double>(bits); }
    static constexpr bool is(double stored) { return std::bit_cast<std::uint64_t>(stored) == bits; }
};

// One below the maximum: the maximum itself is a reading (a saturated resident size), while sizes from the
// kernel are whole kibibytes, so this odd number is never read.
template <> struct AbsentValue<std::uint64_t> {
    static constexpr std::uint64_t value() { return std::numeric_limits<std::uint64_t>::max() - 1; }
    static constexpr bool is(std::uint64_t stored) { return stored == value(); }
};

template <class T> class CompactOptional {
    using Absent = AbsentValue<T>;

public:
    using value_type = T;

    constexpr CompactOptional() noexcept = default;
    constexpr CompactOptional(std::nullopt_t) noexcept {}
    constexpr CompactOptional(T value) noexcept : stored_(value) {}
    constexpr CompactOptional(const std::optional<T>& value) noexcept
        : stored_(value ? *value : Absent::value())
    {
    }

    constexpr bool has_value() const noexcept { return !Absent::is(stored_); }
    constexpr explicit operator bool() const noexcept { return has_value(); }

    // Like std::optional's: only meaningful when a value is present.
    constexpr const T& operator*() const noexcept { return stored_; }
    constexpr T& operator*() noexcept { return stored_; }
    constexpr const T* operator->() const noexcept { return &stored_; }
    constexpr T* operator->() noexcept { return &stored_; }

    constexpr const T& value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return stored_;
    }
    template <class U> constexpr T value_or(U&& fallback) const
    {
        return has_value() ? stored_ : static_cast<T>(std::forward<U>(fallback));
    }

    constexpr void reset() noexcept { stored_ = Absent::value(); }

    constexpr operator std::optional<T>() const
    {
        if (!has_value())
            return std::nullopt;
        return stored_;
    }

    // Absent equals absent; present values compare as numbers (a present NaN equals nothing), as with
    // std::optional.
    friend constexpr bool operator==(const CompactOptional& a, const CompactOptional& b)
    {
        if (!a.has_value() || !b.has_value())
            return a.has_value() == b.has_value();
        return a.stored_ == b.stored_;
    }
    friend constexpr bool operator==(const CompactOptional& a, const std::optional<T>& b)
    {
        return a == CompactOptional(b);
    }
    friend constexpr bool operator==(const CompactOptional& a, const T& b)
    {
        return a.has_value() && a.stored_ == b;
    }
    friend constexpr bool operator==(const CompactOptional& a, std::nullopt_t) { return !a.has_value(); }

private:
    T stored_ = Absent::value();
};

static_assert(sizeof(CompactOptional<double>) == sizeof(double));
static_assert(sizeof(CompactOptional<std::uint64_t>) == sizeof(std::uint64_t));
static_assert(std::is_trivially_copyable_v<CompactOptional<double>>);

} // namespace quorvel
