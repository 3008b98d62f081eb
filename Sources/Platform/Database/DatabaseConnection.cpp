/*
 * Wraps one SQLite handle and reports failures as values, keeping the latest outcome in
 * lastError_. Every call that takes arguments ends up in query, which gets a statement from a
 * cache keyed by SQL text, binds it, steps it and resets it; scripts bypass the cache. The handle
 * is opened without SQLite's own mutexes, so two threads must not use a connection at the same
 * time. Equal SQL shares one statement, so a row callback must not run the SQL that is calling it
 * on the same connection.
 */
#include "Platform/Database/DatabaseConnection.hpp"

#include <sqlite3.h>

namespace quorvel::db {

std::unique_ptr<DatabaseConnection> DatabaseConnection::open(const std::string& path, Options options,
                                                             DatabaseError& error)
{
    // Without followLinks, opening fails when the path contains a symbolic link.
    int flags = SQLITE_OPEN_NOMUTEX | (options.followLinks ? 0 : SQLITE_OPEN_NOFOLLOW);
    if (options.readOnly) {
        flags |= SQLITE_OPEN_READONLY;
    } else {
        flags |= SQLITE_OPEN_READWRITE;
        if (options.create)
            flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* handle = nullptr;
    int result = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (result != SQLITE_OK) {
        // SQLite usually hands back a handle even on failure; it holds the message and must still
        // be closed. It is null when memory ran out, and closing null does nothing.
        error = {result, handle ? sqlite3_errmsg(handle) : sqlite3_errstr(result)};
        sqlite3_close_v2(handle);
        return nullptr;
    }
    // From here on results carry the extended code, such as SQLITE_BUSY_SNAPSHOT instead of plain
    // SQLITE_BUSY.
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, options.busyTimeoutMilliseconds);
    return std::unique_ptr<DatabaseConnection>(new DatabaseConnection(handle, options.readOnly));
}

DatabaseConnection::DatabaseConnection(sqlite3* handle, bool readOnly) : handle_(handle), readOnly_(readOnly)
{
}

DatabaseConnection::~DatabaseConnection()
{
    // Statements go before the handle: with one still alive, sqlite3_close_v2 would keep the
    // connection open until the last was finalized.
    for (auto& [sql, statement] : statements_)
        sqlite3_finalize(statement);
    sqlite3_close_v2(handle_);
}

DatabaseError DatabaseConnection::errorNow() const
{
    // Describes the latest SQLite call on this handle, so it must be read before another call
    // replaces it.
    return {sqlite3_extended_errcode(handle_), sqlite3_errmsg(handle_)};
}

std::optional<DatabaseError> DatabaseConnection::remember(std::optional<DatabaseError> error)
{
    // Success passes through here as well and clears the previous error.
    lastError_ = error;
    return error;
}

std::optional<DatabaseError> DatabaseConnection::executeScript(std::string_view sql)
{
    // sqlite3_exec needs a terminated string, which a string_view does not promise. When a
    // statement fails, the ones before it keep their effect unless a surrounding transaction is
    // rolled back.
    std::string script(sql);
    char* message = nullptr;
    int result = sqlite3_exec(handle_, script.c_str(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        DatabaseError error{result, message ? message : sqlite3_errstr(result)};
        sqlite3_free(message);
        return remember(error);
    }
    return remember(std::nullopt);
}

sqlite3_stmt* DatabaseConnection::prepared(std::string_view sql, DatabaseError& error)
{
    // The exact text is the key, and entries stay until the connection closes. Changing values
    // therefore belong in the arguments; written into the SQL, each would add another statement.
    std::string key(sql);
    if (auto found = statements_.find(key); found != statements_.end()) {
        // A reset alone keeps the old bindings, so they are cleared separately.
        sqlite3_reset(found->second);
        sqlite3_clear_bindings(found->second);
        return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v3(handle_, key.c_str(), int(key.size()), SQLITE_PREPARE_PERSISTENT,
                                    &statement, nullptr);
    // Blank text or a mere comment compiles successfully to a null statement, which is reported
    // here as an error of its own.
    if (result != SQLITE_OK || !statement) {
        error = result != SQLITE_OK ? errorNow() : DatabaseError{SQLITE_MISUSE, "empty statement"};
        sqlite3_finalize(statement);
        return nullptr;
    }
    statements_.emplace(std::move(key), statement);
    return statement;
}

namespace {

int bind(sqlite3_stmt* statement, int index, const DatabaseValue& value)
{
    const auto& storage = value.storage();
    if (const auto* integer = std::get_if<std::int64_t>(&storage))
        return sqlite3_bind_int64(statement, index, *integer);
    if (const auto* real = std::get_if<double>(&storage))
        return sqlite3_bind_double(statement, index, *real);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the statement does not depend on the
    // argument's lifetime. The explicit length keeps a NUL inside the text.
    if (const auto* text = std::get_if<std::string>(&storage))
        return sqlite3_bind_text(statement, index, text->data(), int(text->size()), SQLITE_TRANSIENT);
    return sqlite3_bind_null(statement, index);
}

DatabaseValue column(sqlite3_stmt* statement, int index)
{
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return DatabaseValue(static_cast<long long>(sqlite3_column_int64(statement, index)));
    case SQLITE_FLOAT:
        return DatabaseValue(sqlite3_column_double(statement, index));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The pointer is fetched before the size, the order SQLite asks for, so that both describe
        // the same form of the value. An empty blob gives a null pointer and becomes an empty
        // string.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, index));
        int size = sqlite3_column_bytes(statement, index);
        return DatabaseValue(std::string(bytes ? bytes : "", bytes ? size_t(size) : 0));
    }
    default:
        return {};
    }
}

} // namespace

std::optional<DatabaseError> DatabaseConnection::query(std::string_view sql,
                                                       const DatabaseArguments& arguments,
                                                       const std::function<bool(const DatabaseRow&)>& onRow)
{
    DatabaseError error;
    sqlite3_stmt* statement = prepared(sql, error);
    if (!statement)
        return remember(error);
    // A missing argument would otherwise leave its parameter NULL without notice.
    if (size_t(sqlite3_bind_parameter_count(statement)) != arguments.size())
        return remember(DatabaseError{SQLITE_RANGE, "wrong number of arguments"});
    for (size_t i = 0; i < arguments.size(); ++i) {
        // SQLite numbers parameters from 1, so arguments[0] goes to index 1.
        if (int result = bind(statement, int(i) + 1, arguments[i]); result != SQLITE_OK) {
            sqlite3_reset(statement);
            return remember(errorNow());
        }
    }
    DatabaseRow row;
    for (;;) {
        int result = sqlite3_step(statement);
        if (result == SQLITE_DONE)
            break;
        if (result != SQLITE_ROW) {
            // Captured before the reset, which can change the handle's error state.
            auto failure = errorNow();
            sqlite3_reset(statement);
            return remember(failure);
        }
        if (onRow) {
            int count = sqlite3_column_count(statement);
            // One row object is refilled for each result, so a callback must copy what it wants to
            // keep.
            row.clear();
            for (int i = 0; i < count; ++i)
                row.push_back(column(statement, i));
            // Stopping early is not an error: the statement is reset below and the call succeeds.
            if (!onRow(row))
                break;
        }
    }
    // Reset at once so that a finished read holds no snapshot open against the writer.
    sqlite3_reset(statement);
    return remember(std::nullopt);
}

std::optional<DatabaseError> DatabaseConnection::execute(std::string_view sql,
                                                         const DatabaseArguments& arguments)
{
    // With no callback, rows are stepped over unread and the statement still runs to its end.
    return query(sql, arguments, nullptr);
}

std::optional<DatabaseRow> DatabaseConnection::fetchRow(std::string_view sql,
                                                        const DatabaseArguments& arguments)
{
    std::optional<DatabaseRow> first;
    auto error = query(sql, arguments, [&](const DatabaseRow& row) {
        first = row;
        return false;
    });
    // A failure and an empty result both give none; lastError_ tells them apart.
    if (error)
        return std::nullopt;
    return first;
}

std::optional<DatabaseValue> DatabaseConnection::fetchValue(std::string_view sql,
                                                            const DatabaseArguments& arguments)
{
    auto row = fetchRow(sql, arguments);
    // An SQL NULL in the first column is still returned as a value, unlike a missing row.
    if (!row || row->empty())
        return std::nullopt;
    return row->front();
}

std::optional<std::vector<DatabaseRow>> DatabaseConnection::fetchAll(std::string_view sql,
                                                                     const DatabaseArguments& arguments)
{
    std::vector<DatabaseRow> rows;
    auto error = query(sql, arguments, [&](const DatabaseRow& row) {
        rows.push_back(row);
        return true;
    });
    // Rows gathered before a failure are dropped, so a returned list is complete. No matches give
    // an empty list, not none.
    if (error)
        return std::nullopt;
    return rows;
}

std::int64_t DatabaseConnection::lastInsertRowId() const
{
    // Stays 0 until this connection has inserted a row.
    return sqlite3_last_insert_rowid(handle_);
}

int DatabaseConnection::changes() const
{
    // Counts the rows of the latest INSERT, UPDATE or DELETE; a SELECT in between leaves the
    // number as it was.
    return sqlite3_changes(handle_);
}

} // namespace quorvel::db
