#include "QuorvelCore/History/HistoryStore.hpp"

#include "QuorvelCore/History/HistoryNumbers.hpp"
#include "QuorvelCore/History/HistorySchema.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>

namespace quorvel {

using db::DatabaseConnection;
using db::DatabaseError;

namespace {

std::vector<db::Migration> migrations()
{
    return {{"v1", [](DatabaseConnection& c) { return c.executeScript(historySchemaV1()); }}};
}

db::DatabaseConfiguration poolConfiguration()
{
    db::DatabaseConfiguration config;
    config.maxReaders = 2;
    config.setup = [](DatabaseConnection& c) -> std::optional<DatabaseError> {
        if (auto error = c.executeScript("PRAGMA cache_size = -1000"))
            return error;
        // Must run before the first table exists, which the pool guarantees by setting up the writer first.
        if (!c.isReadOnly())
            return c.executeScript("PRAGMA auto_vacuum = INCREMENTAL");
        return std::nullopt;
    };
    return config;
}

// Creates the missing folders of `folder`, private to the user: history says what every app did.
bool makeFolders(const std::filesystem::path& folder)
{
    if (folder.empty())
        return true;
    std::error_code ignored;
    if (std::filesystem::is_directory(folder, ignored))
        return true;
    if (!makeFolders(folder.parent_path()))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

HistoryStore::HistoryStore(std::unique_ptr<db::DatabasePool> pool, std::optional<std::string> url)
    : writer_(std::move(pool)), url_(std::move(url))
{
}

std::unique_ptr<HistoryStore> HistoryStore::open(const std::string& path, DatabaseError& error)
{
    if (!makeFolders(std::filesystem::path(path).parent_path())) {
        error = {SQLITE_CANTOPEN, std::string("couldn't create the folder: ") + std::strerror(errno)};
        return nullptr;
    }
    auto pool = db::DatabasePool::open(path, poolConfiguration(), error);
    if (!pool)
        return nullptr;
    if (auto failure = pool->migrate(migrations())) {
        error = *failure;
        return nullptr;
    }
    return std::unique_ptr<HistoryStore>(new HistoryStore(std::move(pool), path));
}

std::unique_ptr<HistoryStore> HistoryStore::openReadOnly(const std::string& path, DatabaseError& error)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = {SQLITE_CANTOPEN, std::strerror(ENOENT)};
        return nullptr;
    }
    db::DatabaseConfiguration config;
    config.busyTimeoutMilliseconds = 2000;
    auto pool = db::DatabasePool::openSingle(path, true, config, error);
    if (!pool)
        return nullptr;
    return std::unique_ptr<HistoryStore>(new HistoryStore(std::move(pool), path));
}

std::unique_ptr<HistoryStore> HistoryStore::inMemory(DatabaseError& error)
{
    auto pool = db::DatabasePool::openSingle(":memory:", false, {}, error);
    if (!pool)
        return nullptr;
    if (auto failure = pool->migrate(migrations())) {
        error = *failure;
        return nullptr;
    }
    return std::unique_ptr<HistoryStore>(new HistoryStore(std::move(pool), std::nullopt));
}

void HistoryStore::read(const std::function<void(DatabaseConnection&)>& body) const
{
    writer_->read(body);
}

std::optional<std::string> HistoryStore::meta(std::string_view key) const
{
    std::optional<std::string> value;
    read([&](DatabaseConnection& c) {
        if (auto found = c.fetchValue("SELECT value FROM meta WHERE key = ?", {key}))
            value = found->text();
    });
    return value;
}

void HistoryStore::setMeta(std::string_view key, std::string_view value)
{
    writer_->write([&](DatabaseConnection& c) {
        return c.execute("INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
                         "excluded.value",
                         {key, value});
    });
}

namespace {

std::optional<double> decimalSeconds(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text->c_str(), &end);
    if (!end || *end != '\0' || errno != 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> HistoryStore::metaSeconds(std::string_view key) const
{
    return decimalSeconds(meta(key));
}

double HistoryStore::installedAt(double defaultDate)
{
    bool readFailed = false;
    std::optional<std::string> stored;
    auto failure = writer_->read([&](DatabaseConnection& c) {
        auto found = c.fetchValue("SELECT value FROM meta WHERE key = ?", {"installed_at"});
        readFailed = c.lastError().has_value();
        if (found)
            stored = found->text();
    });
    if (failure || readFailed)
        return defaultDate;
    if (auto seconds = decimalSeconds(stored))
        return *seconds;
    setMeta("installed_at", wholeNumberText(defaultDate));
    return defaultDate;
}

long long HistoryStore::rowCount(HistoryTable table, std::optional<int> source) const
{
    std::string sql = "SELECT COUNT(*) FROM \"" + std::string(sqlName(table)) + "\"";
    db::DatabaseArguments arguments;
    if (source) {
        sql += " WHERE source = ?";
        arguments.push_back(*source);
    }
    long long count = 0;
    read([&](DatabaseConnection& c) {
        if (auto value = c.fetchValue(sql, arguments))
            count = value->integer().value_or(0);
    });
    return count;
}

std::uint64_t HistoryStore::sizeBytes() const
{
    if (!url_)
        return 0;
    std::uint64_t total = 0;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat info {};
        if (::stat((*url_ + suffix).c_str(), &info) == 0)
            total += static_cast<std::uint64_t>(info.st_size);
    }
    return total;
}

std::optional<DatabaseError> HistoryStore::deleteAll()
{
    static constexpr HistoryTable order[] = {
        HistoryTable::sampleMinute, HistoryTable::sampleHour, HistoryTable::sampleDay,
        HistoryTable::systemMinute, HistoryTable::systemHour, HistoryTable::incident,
        HistoryTable::fix,          HistoryTable::alertLog,   HistoryTable::app,
    };
    return writer_->write([&](DatabaseConnection& c) -> std::optional<DatabaseError> {
        for (auto table : order)
            if (auto error = c.execute("DELETE FROM \"" + std::string(sqlName(table)) + "\""))
                return error;
        return std::nullopt;
    });
}

} // namespace quorvel
