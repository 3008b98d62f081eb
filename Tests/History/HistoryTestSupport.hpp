/*
 * Shared helpers for the history tests: they make in-memory stores, rows with just the fields a
 * test cares about, and SQLite files built from fixture scripts, along with a folder that lives as
 * long as the test.
 */
#pragma once

#include "QuorvelCore/History/HistoryStore.hpp"
#include "Support/TestPaths.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdlib.h>

namespace quorvel::testing {

// A private folder removed when the test ends.
struct TempFolder {
    std::filesystem::path path;
    TempFolder()
    {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/quorvel-history-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

inline std::unique_ptr<HistoryStore> memoryStore()
{
    db::DatabaseError error;
    return HistoryStore::inMemory(error);
}

// cpuNS is in nanoseconds, so 30'000'000'000 is 30 s of CPU. The importer writes its rows with
// source 1.
inline MinuteSample minute(std::string key, std::int64_t t, std::int64_t cpuNS, int source = 0)
{
    MinuteSample sample;
    sample.appKey = std::move(key);
    sample.t = t;
    sample.cpuNS = cpuNS;
    sample.source = source;
    return sample;
}

inline SystemMinute systemMinute(std::int64_t t)
{
    SystemMinute row;
    row.t = t;
    return row;
}

inline AppRecord app(std::string key, std::string name = "App",
                     std::optional<std::string> path = std::nullopt)
{
    return AppRecord{std::move(key), std::move(name), "app", std::move(path)};
}

// A SQLite file at `path` built from a checked-in script under Tests/Fixtures/History.
inline void loadFixture(const std::string& fixture, const std::filesystem::path& path)
{
    std::ifstream file(std::string(QUORVEL_FIXTURES_DIR) + "/History/" + fixture);
    std::stringstream script;
    script << file.rdbuf();
    db::DatabaseError error;
    auto connection = db::DatabaseConnection::open(path.string(), {}, error);
    // The two checks read opposite ways: a failed open gives a false connection, a failed script a
    // true error.
    if (!connection || connection->executeScript(script.str()))
        throw std::runtime_error("fixture " + fixture + " did not load");
}

} // namespace quorvel::testing
