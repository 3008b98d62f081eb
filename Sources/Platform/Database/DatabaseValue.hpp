#pragma once
// Values that cross into and out of SQLite. Statements only ever take values through bound parameters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvel::db {

class DatabaseValue {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string>;

    DatabaseValue() = default;
    DatabaseValue(std::nullopt_t) {}
    DatabaseValue(int value) : storage_(std::int64_t(value)) {}
    DatabaseValue(long value) : storage_(std::int64_t(value)) {}
    DatabaseValue(long long value) : storage_(std::int64_t(value)) {}
    DatabaseValue(unsigned value) : storage_(std::int64_t(value)) {}
    DatabaseValue(double value) : storage_(value) {}
    DatabaseValue(std::string value) : storage_(std::move(value)) {}
    DatabaseValue(std::string_view value) : storage_(std::string(value)) {}
    DatabaseValue(const char* value) : storage_(std::string(value)) {}
    template <class T> DatabaseValue(const std::optional<T>& value)
    {
        if (value)
            *this = DatabaseValue(*value);
    }

    const Storage& storage() const { return storage_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }
    // Integers read as integers; a real with no fraction reads as an integer too, as SQLite's own affinity
    // does.
    std::optional<std::int64_t> integer() const;
    std::optional<double> real() const;
    std::optional<std::string> text() const;

    bool operator==(const DatabaseValue&) const = default;

private:
    Storage storage_;
};

using DatabaseRow = std::vector<DatabaseValue>;
using DatabaseArguments = std::vector<DatabaseValue>;

// What went wrong, in SQLite's words. Operations return none on success.
struct DatabaseError {
    int code = 0;
    std::string message;
};

} // namespace quorvel::db
