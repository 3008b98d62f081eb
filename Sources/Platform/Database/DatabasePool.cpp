/*
 * Opens SQLite connections, prepares each one the same way and lends them to callbacks. Writes
 * queue on writerLock_ for the one writer; reads borrow a connection from idleReaders_, or open
 * another while openReaders_ is below the limit, and give it back afterwards. With single_ set,
 * reads share the writer and its lock instead. migrate goes through write, so its steps and their
 * log rows commit or roll back together. The locks are not recursive: a callback running on the
 * writer must not call write, withWriter or migrate on the same pool.
 */
#include "Platform/Database/DatabasePool.hpp"

#include <sqlite3.h>

namespace quorvel::db {

namespace {

std::optional<DatabaseError> prepareConnection(DatabaseConnection& connection,
                                               const DatabaseConfiguration& config)
{
    if (auto error = connection.executeScript("PRAGMA foreign_keys = ON"))
        return error;
    if (config.setup)
        return config.setup(connection);
    return std::nullopt;
}

} // namespace

DatabasePool::~DatabasePool() = default;

std::unique_ptr<DatabasePool> DatabasePool::open(const std::string& path, DatabaseConfiguration configuration,
                                                 DatabaseError& error)
{
    DatabaseConnection::Options options;
    options.busyTimeoutMilliseconds = configuration.busyTimeoutMilliseconds;
    auto writer = DatabaseConnection::open(path, options, error);
    if (!writer)
        return nullptr;
    if (auto failure = prepareConnection(*writer, configuration)) {
        error = *failure;
        return nullptr;
    }
    auto mode = writer->fetchValue("PRAGMA journal_mode = WAL");
    if (!mode || mode->text() != "wal") {
        error =
            writer->lastError().value_or(DatabaseError{SQLITE_ERROR, "write-ahead logging is unavailable"});
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<DatabasePool> pool(new DatabasePool());
    pool->path_ = path;
    pool->configuration_ = std::move(configuration);
    pool->writer_ = std::move(writer);
    return pool;
}

std::unique_ptr<DatabasePool> DatabasePool::openSingle(const std::string& path, bool readOnly,
                                                       DatabaseConfiguration configuration,
                                                       DatabaseError& error)
{
    DatabaseConnection::Options options;
    options.readOnly = readOnly;
    options.create = !readOnly;
    options.busyTimeoutMilliseconds = configuration.busyTimeoutMilliseconds;
    auto connection = DatabaseConnection::open(path, options, error);
    if (!connection)
        return nullptr;
    if (auto failure = prepareConnection(*connection, configuration)) {
        error = *failure;
        return nullptr;
    }
    std::unique_ptr<DatabasePool> pool(new DatabasePool());
    pool->path_ = path;
    pool->configuration_ = std::move(configuration);
    // Sends read() to this same connection. The journal mode stays as the file or the setup has
    // it.
    pool->single_ = true;
    pool->writer_ = std::move(connection);
    return pool;
}

std::optional<DatabaseError>
DatabasePool::write(const std::function<std::optional<DatabaseError>(DatabaseConnection&)>& body)
{
    std::lock_guard lock(writerLock_);
    if (writer_->isReadOnly())
        return DatabaseError{SQLITE_READONLY, "the database is open read-only"};
    // IMMEDIATE takes SQLite's write lock at once, so a wait for another process happens before
    // body has run, not halfway through it.
    if (auto error = writer_->executeScript("BEGIN IMMEDIATE"))
        return error;
    if (auto error = body(*writer_)) {
        writer_->executeScript("ROLLBACK");
        return error;
    }
    // A failed COMMIT, for instance on a deferred foreign-key violation, can leave the transaction
    // open; the next BEGIN on this connection would then fail, hence the ROLLBACK.
    if (auto error = writer_->executeScript("COMMIT")) {
        writer_->executeScript("ROLLBACK");
        return error;
    }
    return std::nullopt;
}

void DatabasePool::withWriter(const std::function<void(DatabaseConnection&)>& body)
{
    // Body must end any transaction it begins, because the BEGIN of a later write would fail
    // inside it.
    std::lock_guard lock(writerLock_);
    body(*writer_);
}

// Runs without readersLock_, so a slow open does not hold up other readers. The caller has already
// counted the new connection in openReaders_.
std::unique_ptr<DatabaseConnection> DatabasePool::openReader(DatabaseError& error)
{
    DatabaseConnection::Options options;
    options.readOnly = true;
    options.create = false;
    options.busyTimeoutMilliseconds = configuration_.busyTimeoutMilliseconds;
    auto reader = DatabaseConnection::open(path_, options, error);
    if (!reader)
        return nullptr;
    if (auto failure = prepareConnection(*reader, configuration_)) {
        error = *failure;
        return nullptr;
    }
    return reader;
}

std::optional<DatabaseError> DatabasePool::read(const std::function<void(DatabaseConnection&)>& body)
{
    // No transaction is begun on this path; holding writerLock_ keeps the pool's writes out while
    // body runs.
    if (single_) {
        std::lock_guard lock(writerLock_);
        body(*writer_);
        return std::nullopt;
    }
    std::unique_ptr<DatabaseConnection> reader;
    {
        std::unique_lock lock(readersLock_);
        // With maxReaders at 2, two overlapping reads raise openReaders_ to 2 and a third waits
        // here until a reader is pushed back.
        readerFree_.wait(lock,
                         [&] { return !idleReaders_.empty() || openReaders_ < configuration_.maxReaders; });
        if (!idleReaders_.empty()) {
            reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
        } else {
            // Claimed before the lock is released, so two threads cannot both take the last place
            // while the connection is still being opened.
            ++openReaders_;
        }
    }
    if (!reader) {
        DatabaseError error;
        reader = openReader(error);
        if (!reader) {
            std::lock_guard lock(readersLock_);
            // Gives the claimed place back and wakes one waiter, which may then try to open a
            // reader itself. Otherwise each failed open would lower the limit for good.
            --openReaders_;
            readerFree_.notify_one();
            return error;
        }
    }
    // A plain BEGIN is deferred: the snapshot is fixed by the first read in body, not here.
    std::optional<DatabaseError> failure = reader->executeScript("BEGIN");
    if (!failure) {
        body(*reader);
        // Ends the snapshot; an idle reader still holding it would keep the write-ahead log from
        // being reset.
        reader->executeScript("COMMIT");
    }
    {
        // The reader goes back even when BEGIN failed. openReaders_ stays as it is, since it
        // counts idle connections too.
        std::lock_guard lock(readersLock_);
        idleReaders_.push_back(std::move(reader));
    }
    readerFree_.notify_one();
    return failure;
}

std::optional<DatabaseError> DatabasePool::migrate(const std::vector<Migration>& migrations)
{
    return write([&](DatabaseConnection& connection) -> std::optional<DatabaseError> {
        if (auto error = connection.executeScript("CREATE TABLE IF NOT EXISTS migration_log (name TEXT "
                                                  "PRIMARY KEY NOT NULL, applied_at INTEGER)"))
            return error;
        for (const auto& migration : migrations) {
            // An absent value means either no row or an error, so lastError is consulted before
            // done.
            auto done = connection.fetchValue("SELECT 1 FROM migration_log WHERE name = ?", {migration.name});
            if (connection.lastError())
                return connection.lastError();
            if (done)
                continue;
            // Body runs inside the transaction of write, so it must not begin or commit one. With
            // "a" logged and a, b, c given, a is skipped and b and c run; if c fails, b is undone
            // as well.
            if (auto error = migration.body(connection))
                return error;
            if (auto error = connection.execute("INSERT INTO migration_log (name, applied_at) VALUES (?, "
                                                "CAST(strftime('%s','now') AS INTEGER))",
                                                {migration.name}))
                return error;
        }
        return std::nullopt;
    });
}

} // namespace quorvel::db
