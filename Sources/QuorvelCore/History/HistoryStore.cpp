#include "QuorvelCore/History/HistoryStore.hpp"

#include "QuorvelCore/History/HistoryNumbers.hpp"
#include "QuorvelCore/History/HistorySchema.hpp"

#include "QuorvelShared/Identifiers.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

using db::DatabaseConnection;
using db::DatabaseError;

namespace {

std::vector<db::Migration> migrations()
{
    return {
        {"v1", [](DatabaseConnection& c) { return c.executeScript(historySchemaV1()); }},
        {"minute_total", [](DatabaseConnection& c) { return c.executeScript(minuteTotalSchema()); }},
    };
}

db::DatabaseConfiguration poolConfiguration()
{
    db::DatabaseConfiguration config;
    config.maxReaders = 2;
    config.setup = [](DatabaseConnection& c) -> std::optional<DatabaseError> {
        if (auto error = c.executeScript("PRAGMA cache_size = -1000"))
            return error;
        if (c.isReadOnly())
            return std::nullopt;
        // In write-ahead-log mode NORMAL syncs at checkpoints only: a killed app loses nothing it committed,
        // and only a power cut can lose the last few commits. A minute flush then never waits for the disk.
        if (auto error = c.executeScript("PRAGMA synchronous = NORMAL"))
            return error;
        // Checkpoints sync the file; left automatic, one in every few dozen minute flushes would pay for it.
        // The roll-up checkpoints instead, hourly, and the log is cut back to 8 MiB afterwards.
        if (auto error = c.executeScript("PRAGMA wal_autocheckpoint = 0; PRAGMA journal_size_limit = 8388608"))
            return error;
        // Must run before the first table exists, which the pool guarantees by setting up the writer first.
        return c.executeScript("PRAGMA auto_vacuum = INCREMENTAL");
    };
    return config;
}

// What became of checking one of the history's files.
struct FileCheck {
    // Why the file must not be used.
    std::optional<std::string> refused;
    // The file has other names (a hard link): it may be someone's other file, so it is never written or
    // narrowed, only set aside.
    bool linkedElsewhere = false;
};

// Opens `path` without following a link in its last component and checks that it is a regular file of this
// user with no other name, narrowed to 0600 through the descriptor. Nothing to say when there is nothing at
// `path` (and `create` is false).
FileCheck checkPrivateFile(const std::string& path, bool create)
{
    int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
    int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        if (errno == ENOENT && !create)
            return {};
        if (errno == ELOOP)
            return {path + " is a link"};
        return {path + ": " + std::strerror(errno)};
    }
    struct stat info {};
    FileCheck check;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        check.refused = path + " is not a regular file";
    else if (info.st_uid != ::geteuid())
        check.refused = path + " belongs to another user";
    else if (info.st_nlink > 1)
        check.linkedElsewhere = true;
    else if ((info.st_mode & 077) != 0)
        ::fchmod(fd, 0600);
    ::close(fd);
    return check;
}

// The history says what every app did: its file is the user's alone, and it is never reached through a link
// (one planted at the file or at its -wal or -shm would have SQLite write, or chmod, someone else's file).
// Creating the file here (SQLite would make it 0644) also gives the -wal and -shm files SQLite makes beside it
// the same mode.
FileCheck preparePrivateFile(const std::string& path)
{
    FileCheck main = checkPrivateFile(path, true);
    if (main.refused || main.linkedElsewhere)
        return main;
    for (const char* suffix : {"-wal", "-shm"}) {
        FileCheck companion = checkPrivateFile(path + suffix, false);
        if (companion.refused || companion.linkedElsewhere)
            return companion;
    }
    return {};
}

bool isDamage(const DatabaseError& error)
{
    const int primary = error.code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Why the file at the pool's path is damaged, or nothing when it is sound (or could not be checked, which is
// no proof of damage). Runs once per launch, when the store opens.
std::optional<std::string> damage(db::DatabasePool& pool)
{
    std::optional<std::string> found;
    pool.withWriter([&](DatabaseConnection& c) {
        auto verdict = c.fetchValue("PRAGMA quick_check");
        if (auto error = c.lastError()) {
            if (isDamage(*error))
                found = error->message;
        } else if (verdict && verdict->text() != "ok") {
            found = verdict->text().value_or("damaged pages");
        }
    });
    // The check's report spans lines; the log takes one.
    if (found)
        std::replace(found->begin(), found->end(), '\n', ' ');
    return found;
}

std::string utcStamp(double now)
{
    time_t whole = static_cast<time_t>(now);
    tm utc{};
    gmtime_r(&whole, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Moves the file and its -wal and -shm aside under one new name (`why`, "damaged" or "linked", and the time),
// so a fresh file can start and the old one stays for whoever wants to rescue it. The companions must go too:
// SQLite would read a left-behind -wal into the new file. A rename changes no other name of a file.
std::optional<std::string> moveAside(const std::string& path, const char* why, double now)
{
    const std::string stem = path + "." + why + "-" + utcStamp(now);
    std::string aside = stem;
    for (int n = 2; ::access(aside.c_str(), F_OK) == 0; ++n)
        aside = stem + "-" + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) != 0)
        return std::nullopt;
    for (const char* suffix : {"-wal", "-shm"})
        ::rename((path + suffix).c_str(), (aside + suffix).c_str());
    return aside;
}

void logToStandardError(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

HistoryStore::HistoryStore(std::unique_ptr<db::DatabasePool> pool, std::optional<std::string> url)
    : writer_(std::move(pool)), url_(std::move(url))
{
}

namespace {

// The file at `path` with its folder resolved (see Identifiers::resolveOwnFolder); the reason when not.
std::optional<std::string> realFile(const std::string& path, DatabaseError& error)
{
    std::filesystem::path given(path);
    std::string whyNot;
    std::optional<std::filesystem::path> folder =
        Identifiers::resolveOwnFolder(std::filesystem::absolute(given).parent_path(), &whyNot);
    if (!folder) {
        error = {SQLITE_CANTOPEN, "the history folder can't be used: " + whyNot};
        return std::nullopt;
    }
    return (*folder / given.filename()).string();
}

// Prepares the history's files at `real`: a file with another name is set aside first (logged), never
// narrowed or written.
bool prepareFiles(const std::string& real, DatabaseError& error, const HistoryLog& log)
{
    FileCheck check = preparePrivateFile(real);
    if (check.linkedElsewhere) {
        auto aside = moveAside(real, "linked", double(std::time(nullptr)));
        if (!aside) {
            error = {SQLITE_CANTOPEN, "the history file has another name and couldn't be moved aside: " +
                                          std::string(std::strerror(errno))};
            return false;
        }
        log("Quorvel: the history file had another name (a hard link); moved it to " + *aside +
            " and started a new one");
        check = preparePrivateFile(real);
    }
    if (check.refused || check.linkedElsewhere) {
        error = {SQLITE_CANTOPEN, "the history file can't be used: " + check.refused.value_or(real)};
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<HistoryStore> HistoryStore::open(const std::string& path, DatabaseError& error,
                                                 HistoryLog log)
{
    if (!log)
        log = logToStandardError;
    std::string whyNot;
    // Nothing is made where a link that must not be followed leads (into another user's folder).
    const std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(path)).parent_path();
    if (!Identifiers::followOwnLinks(folder, &whyNot) ||
        !Identifiers::ensurePrivateDirectory(std::filesystem::path(path).parent_path(), &whyNot)) {
        error = {SQLITE_CANTOPEN, "the history folder can't be used: " + whyNot};
        return nullptr;
    }
    // SQLite refuses a link anywhere on the path; the links the user may have (a home reached through a link,
    // ~/.local/share kept elsewhere) are followed here, and SQLite opens the real file.
    std::optional<std::string> real = realFile(path, error);
    if (!real || !prepareFiles(*real, error, log))
        return nullptr;
    auto pool = db::DatabasePool::open(*real, poolConfiguration(), error);
    std::optional<std::string> damaged;
    if (!pool && isDamage(error))
        damaged = error.message;
    else if (pool)
        damaged = damage(*pool);
    if (damaged) {
        pool.reset();
        auto aside = moveAside(*real, "damaged", double(std::time(nullptr)));
        if (!aside) {
            error = {SQLITE_CANTOPEN, "the history database is damaged and couldn't be moved aside: " +
                                          std::string(std::strerror(errno))};
            return nullptr;
        }
        log("Quorvel: the history database was damaged (" + *damaged + "); moved it to " + *aside +
            " and started a new one");
        if (!prepareFiles(*real, error, log))
            return nullptr;
        pool = db::DatabasePool::open(*real, poolConfiguration(), error);
    }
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
    if (::lstat(path.c_str(), &info) != 0) {
        error = {SQLITE_CANTOPEN, std::strerror(ENOENT)};
        return nullptr;
    }
    // Reading changes nothing, so any folder will do; the file itself is still never a link.
    std::error_code unresolved;
    const std::filesystem::path given(path);
    const std::filesystem::path folder = std::filesystem::canonical(std::filesystem::absolute(given).parent_path(),
                                                                    unresolved);
    const std::string real = unresolved ? path : (folder / given.filename()).string();
    db::DatabaseConfiguration config;
    config.busyTimeoutMilliseconds = 2000;
    auto pool = db::DatabasePool::openSingle(real, true, config, error);
    if (!pool)
        return nullptr;
    // SQLite opens lazily. A write-ahead-log file whose -shm is missing cannot be read by someone who may not
    // create it in the folder; every query would then answer empty, as if nothing had happened. Read once now
    // so that such a file is reported unavailable instead.
    std::optional<DatabaseError> unreadable;
    pool->read([&](DatabaseConnection& c) {
        c.fetchValue("SELECT COUNT(*) FROM sqlite_master");
        unreadable = c.lastError();
    });
    if (unreadable) {
        error = *unreadable;
        return nullptr;
    }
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
        return c.execute("DELETE FROM minute_total");
    });
}

} // namespace quorvel
