/*
 * Tests the SQLite pool on real files in temporary folders, and once in memory. A test opens a
 * pool, migrates it to a one-table schema, then writes and reads through callbacks that receive a
 * connection. Calls report failure through an optional error, so an empty result means success,
 * and ASSERT_FALSE on migrate or write checks that it worked. Values leave a read callback through
 * captured variables.
 */
#include "Platform/Database/DatabasePool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace quorvel::db;
namespace fs = std::filesystem;

namespace {

// Declared before the pool in the tests, so the pool closes its files before the folder is
// removed.
struct TempFolder {
    fs::path path;
    TempFolder()
    {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array.
        char pattern[] = "/tmp/quorvel-db-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
};

DatabaseConfiguration incrementalVacuum()
{
    DatabaseConfiguration config;
    config.setup = [](DatabaseConnection& c) -> std::optional<DatabaseError> {
        // The cache size belongs to a connection and not to the file, so it is set for readers
        // too. A negative value counts in KiB, here 1000.
        if (auto e = c.executeScript("PRAGMA cache_size = -1000"))
            return e;
        // This setting is stored in the file, which a read-only connection can't change. SQLite
        // takes it directly only before the first table exists, so setup has to run ahead of the
        // migrations.
        if (!c.isReadOnly())
            return c.executeScript("PRAGMA auto_vacuum = INCREMENTAL");
        return std::nullopt;
    };
    return config;
}

const std::vector<Migration> schema = {
    {"v1",
     [](DatabaseConnection& c) {
         return c.executeScript("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT)");
     }},
};

} // namespace

TEST(DatabasePool, NewFileHasIncrementalVacuumAndWriteAheadLog)
{
    TempFolder folder;
    DatabaseError error;
    auto pool = DatabasePool::open((folder.path / "a.sqlite").string(), incrementalVacuum(), error);
    ASSERT_TRUE(pool) << error.message;
    ASSERT_FALSE(pool->migrate(schema));
    std::optional<long long> vacuum, journal;
    std::optional<std::string> mode;
    pool->read([&](DatabaseConnection& c) {
        vacuum = c.fetchValue("PRAGMA auto_vacuum")->integer();
        mode = c.fetchValue("PRAGMA journal_mode")->text();
    });
    EXPECT_EQ(vacuum, 2); // incremental
    EXPECT_EQ(mode, "wal");
}

TEST(DatabasePool, MigrationsRunOnceAndKeepRows)
{
    TempFolder folder;
    auto path = (folder.path / "m.sqlite").string();
    DatabaseError error;
    int runs = 0;
    // Wraps the body of the shared schema's step to count how often it runs. Its name stays "v1",
    // the same at both openings.
    std::vector<Migration> counted = {{"v1", [&](DatabaseConnection& c) {
                                           ++runs;
                                           return schema[0].body(c);
                                       }}};
    {
        // This pool closes at the end of the block, so the second one must learn from the file
        // itself that v1 has been done.
        auto pool = DatabasePool::open(path, {}, error);
        ASSERT_FALSE(pool->migrate(counted));
        ASSERT_FALSE(pool->write(
            [](DatabaseConnection& c) { return c.execute("INSERT INTO item (name) VALUES (?)", {"kept"}); }));
    }
    auto pool = DatabasePool::open(path, {}, error);
    ASSERT_FALSE(pool->migrate(counted));
    EXPECT_EQ(runs, 1);
    std::optional<std::string> name;
    pool->read([&](DatabaseConnection& c) { name = c.fetchValue("SELECT name FROM item")->text(); });
    EXPECT_EQ(name, "kept");
}

TEST(DatabasePool, FailedWriteRollsBackAndValuesAreBound)
{
    DatabaseError error;
    // An in-memory database belongs to a single connection, so separate readers would not see its
    // tables.
    auto pool = DatabasePool::openSingle(":memory:", false, {}, error);
    ASSERT_TRUE(pool);
    ASSERT_FALSE(pool->migrate(schema));
    auto failure = pool->write([](DatabaseConnection& c) -> std::optional<DatabaseError> {
        // The text holds SQL, but as a bound value it is just a name, and this insert succeeds.
        // The next statement fails on a table that doesn't exist, and the count of 0 shows that
        // the first row was rolled back with it.
        if (auto e = c.execute("INSERT INTO item (name) VALUES (?)", {"x'); DROP TABLE item; --"}))
            return e;
        return c.execute("INSERT INTO missing VALUES (1)");
    });
    EXPECT_TRUE(failure);
    std::optional<long long> count;
    pool->read([&](DatabaseConnection& c) { count = c.fetchValue("SELECT COUNT(*) FROM item")->integer(); });
    EXPECT_EQ(count, 0);
    // Wrong argument counts are refused rather than bound short.
    pool->read([&](DatabaseConnection& c) { EXPECT_FALSE(c.fetchValue("SELECT ?")); });
}

TEST(DatabasePool, ReadOnlyOpeningOfAMissingFileFailsAndCreatesNothing)
{
    TempFolder folder;
    auto path = folder.path / "none.sqlite";
    DatabaseError error;
    EXPECT_FALSE(DatabasePool::openSingle(path.string(), true, {}, error));
    EXPECT_FALSE(fs::exists(path));
}

TEST(DatabasePool, ReadersAreNotBlockedByAnOpenWriteTransaction)
{
    TempFolder folder;
    DatabaseError error;
    auto pool = DatabasePool::open((folder.path / "r.sqlite").string(), {}, error);
    ASSERT_FALSE(pool->migrate(schema));
    // inside tells the test that the write transaction has its row, and release lets the writer
    // finish. The read happens between the two.
    std::atomic<bool> inside{false}, release{false};
    std::thread writer([&] {
        pool->write([&](DatabaseConnection& c) {
            c.execute("INSERT INTO item (name) VALUES ('pending')");
            // Set after the insert, so the reader starts while an uncommitted row exists.
            inside = true;
            while (!release)
                std::this_thread::yield();
            return std::optional<DatabaseError>();
        });
    });
    while (!inside)
        std::this_thread::yield();
    std::optional<long long> seen;
    auto failure = pool->read(
        [&](DatabaseConnection& c) { seen = c.fetchValue("SELECT COUNT(*) FROM item")->integer(); });
    // The writer is released and joined before the checks, since destroying a thread that is still
    // joinable ends the program.
    release = true;
    writer.join();
    EXPECT_FALSE(failure);
    EXPECT_EQ(seen, 0); // the uncommitted row is not visible, and the read did not wait for it
}
