#pragma once
// One writer and a few readers on one SQLite file in write-ahead-log mode: writes are serialised on the
// writer, reads run beside them on reader connections, each seeing one consistent snapshot.

#include "Platform/Database/DatabaseConnection.hpp"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::db {

using ConnectionSetup = std::function<std::optional<DatabaseError>(DatabaseConnection&)>;

struct DatabaseConfiguration {
    // Reader connections opened on demand; a read waits while all are busy.
    int maxReaders = 2;
    // Runs on every connection as it opens (after the layer's own foreign-key setting). A failure fails the
    // opening of that connection.
    ConnectionSetup setup;
    int busyTimeoutMilliseconds = 5000;
};

// A named schema step that runs once per file; the names that ran are kept in the table `migration_log`.
struct Migration {
    std::string name;
    std::function<std::optional<DatabaseError>(DatabaseConnection&)> body;
};

class DatabasePool {
public:
    // The pool on a file, created when missing, in write-ahead-log mode. The setup runs on the writer before
    // write-ahead logging is switched on, so a pragma that must precede the first page (auto_vacuum) takes.
    static std::unique_ptr<DatabasePool> open(const std::string& path, DatabaseConfiguration configuration,
                                              DatabaseError& error);
    // One connection for everything: read-only on an existing file, or in memory when `path` is ":memory:".
    static std::unique_ptr<DatabasePool> openSingle(const std::string& path, bool readOnly,
                                                    DatabaseConfiguration configuration,
                                                    DatabaseError& error);

    // Runs `body` in one write transaction (BEGIN IMMEDIATE); commits when it returns none, else rolls back
    // and returns its error.
    std::optional<DatabaseError>
    write(const std::function<std::optional<DatabaseError>(DatabaseConnection&)>& body);
    // Runs `body` on the writer outside any transaction (statements that must not run inside one).
    void withWriter(const std::function<void(DatabaseConnection&)>& body);
    // Runs `body` on a reader inside one read transaction.
    std::optional<DatabaseError> read(const std::function<void(DatabaseConnection&)>& body);
    // Runs, in one write transaction, each migration that has not run on this file yet, in order; a failure
    // leaves the file as it was.
    std::optional<DatabaseError> migrate(const std::vector<Migration>& migrations);

    ~DatabasePool();

private:
    DatabasePool() = default;
    std::unique_ptr<DatabaseConnection> openReader(DatabaseError& error);

    std::string path_;
    DatabaseConfiguration configuration_;
    bool single_ = false;

    std::mutex writerLock_;
    std::unique_ptr<DatabaseConnection> writer_;

    std::mutex readersLock_;
    std::condition_variable readerFree_;
    std::vector<std::unique_ptr<DatabaseConnection>> idleReaders_;
    int openReaders_ = 0;
};

} // namespace quorvel::db
