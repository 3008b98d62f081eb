#pragma once
// One SQLite connection with a cache of prepared statements. Not thread-safe: the pool hands a connection to
// one caller at a time.

#include "Platform/Database/DatabaseValue.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel::db {

class DatabaseConnection {
public:
    struct Options {
        bool readOnly = false;
        bool create = true;
        int busyTimeoutMilliseconds = 5000;
        // Our own files are never opened through a link in the last component; a file of the system's,
        // read only, may be reached through one.
        bool followLinks = false;
    };

    // Opens `path` (":memory:" for a database in memory). Absent on failure, with `error` filled.
    static std::unique_ptr<DatabaseConnection> open(const std::string& path, Options options,
                                                    DatabaseError& error);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    bool isReadOnly() const { return readOnly_; }

    // Runs a script of one or more statements without arguments (schema scripts, pragmas).
    std::optional<DatabaseError> executeScript(std::string_view sql);
    // Runs one statement with bound arguments, stepping it to the end.
    std::optional<DatabaseError> execute(std::string_view sql, const DatabaseArguments& arguments = {});
    // Runs one statement and hands each result row to `onRow`; stop early by returning false.
    std::optional<DatabaseError> query(std::string_view sql, const DatabaseArguments& arguments,
                                       const std::function<bool(const DatabaseRow&)>& onRow);

    // Conveniences over query(): absent on error or when there is no row.
    std::optional<DatabaseValue> fetchValue(std::string_view sql, const DatabaseArguments& arguments = {});
    std::optional<DatabaseRow> fetchRow(std::string_view sql, const DatabaseArguments& arguments = {});
    // All rows; absent only on error.
    std::optional<std::vector<DatabaseRow>> fetchAll(std::string_view sql,
                                                     const DatabaseArguments& arguments = {});

    std::int64_t lastInsertRowId() const;
    int changes() const;
    std::optional<DatabaseError> lastError() const { return lastError_; }

private:
    explicit DatabaseConnection(sqlite3* handle, bool readOnly);
    sqlite3_stmt* prepared(std::string_view sql, DatabaseError& error);
    DatabaseError errorNow() const;
    std::optional<DatabaseError> remember(std::optional<DatabaseError> error);

    sqlite3* handle_;
    bool readOnly_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    std::optional<DatabaseError> lastError_;
};

} // namespace quorvel::db
