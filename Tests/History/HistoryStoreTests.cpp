#include "HistoryTestSupport.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

std::vector<std::string> names(HistoryStore& store, const char* type)
{
    std::vector<std::string> found;
    store.read([&](db::DatabaseConnection& c) {
        auto rows = c.fetchAll("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' "
                               "AND name != 'migration_log' ORDER BY name",
                               {type});
        for (auto& row : rows.value_or(std::vector<db::DatabaseRow>{}))
            found.push_back(*row[0].text());
    });
    return found;
}

} // namespace

TEST(HistoryStore, NewFileGetsFolderSchemaAndIncrementalVacuumAndReopensWithoutMigrating)
{
    TempFolder folder;
    auto path = (folder.path / "deep" / "er" / "history.sqlite").string();
    db::DatabaseError error;
    {
        auto store = HistoryStore::open(path, error);
        ASSERT_TRUE(store) << error.message;
        EXPECT_EQ(names(*store, "table"),
                  (std::vector<std::string>{"alert_log", "app", "fix", "incident", "meta", "minute_total",
                                            "sample_day", "sample_hour", "sample_minute", "system_hour",
                                            "system_minute"}));
        EXPECT_EQ(names(*store, "index"),
                  (std::vector<std::string>{"incident_start", "sample_hour_t", "sample_minute_t"}));
        std::optional<long long> vacuum;
        store->read(
            [&](db::DatabaseConnection& c) { vacuum = c.fetchValue("PRAGMA auto_vacuum")->integer(); });
        EXPECT_EQ(vacuum, 2);
        ASSERT_FALSE(store->write({app("a")}, {minute("a", 60, 5)}, {}, {}, 100));
        EXPECT_EQ(std::filesystem::status(folder.path / "deep").permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
    }
    auto again = HistoryStore::open(path, error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rowCount(HistoryTable::sampleMinute), 1);
    EXPECT_GT(again->sizeBytes(), 0u);
}

TEST(HistoryStore, ReadOnlyOpeningNeedsAnExistingFile)
{
    TempFolder folder;
    db::DatabaseError error;
    EXPECT_FALSE(HistoryStore::openReadOnly((folder.path / "missing.sqlite").string(), error));
    EXPECT_FALSE(std::filesystem::exists(folder.path / "missing.sqlite"));
    auto path = (folder.path / "h.sqlite").string();
    HistoryStore::open(path, error)->setMeta("k", "v");
    auto reader = HistoryStore::openReadOnly(path, error);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->meta("k"), "v");
    reader->setMeta("k", "changed"); // dropped: the file is read-only
    EXPECT_EQ(reader->meta("k"), "v");
}

TEST(HistoryStore, NeverWritesThroughALinkInTheSupportFolder)
{
    struct Case {
        const char* name;
        const char* linkAt;        // below the folder
        const char* target;        // below the folder; empty: none is made
        bool targetOfAnotherUser;  // chowned to nobody (needs root)
    };
    const Case cases[] = {
        {"the file, to another user's file", "support/history.sqlite", "theirs/history.sqlite", true},
        {"the file, to a missing file", "support/history.sqlite", "", false},
        {"the write-ahead log", "support/history.sqlite-wal", "theirs/log", true},
        {"the shared memory index", "support/history.sqlite-shm", "theirs/index", true},
    };
    for (const Case& test : cases) {
        TempFolder folder;
        std::filesystem::create_directories(folder.path / "support");
        std::filesystem::create_directories(folder.path / "theirs");
        const auto target = folder.path / (*test.target ? test.target : "theirs/missing");
        if (*test.target) {
            std::ofstream(target) << "theirs";
            chmod(target.c_str(), 0644);
            if (test.targetOfAnotherUser && geteuid() == 0) {
                ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
            }
        }
        std::filesystem::create_symlink(target, folder.path / test.linkAt);
        db::DatabaseError error;
        EXPECT_FALSE(HistoryStore::open((folder.path / "support/history.sqlite").string(), error)) << test.name;
        EXPECT_NE(error.message.find("is a link"), std::string::npos) << test.name << ": " << error.message;
        if (*test.target) {
            struct stat info {};
            ASSERT_EQ(stat(target.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0644u) << test.name;
            std::ifstream in(target);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text, "theirs") << test.name;
        } else {
            EXPECT_FALSE(std::filesystem::exists(target)) << test.name;
        }
        EXPECT_FALSE(HistoryStore::openReadOnly((folder.path / test.linkAt).string(), error)) << test.name;
    }
}

TEST(HistoryStore, AFileOfAnotherUserIsNotUsed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file away";
    TempFolder folder;
    auto path = (folder.path / "history.sqlite").string();
    std::ofstream(path) << "";
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    db::DatabaseError error;
    EXPECT_FALSE(HistoryStore::open(path, error));
    EXPECT_NE(error.message.find("belongs to another user"), std::string::npos) << error.message;
}

TEST(HistoryStore, InstalledAtStoresTheFirstDefaultOnly)
{
    auto store = memoryStore();
    EXPECT_DOUBLE_EQ(store->installedAt(1000.75), 1000.75);
    EXPECT_EQ(store->meta("installed_at"), "1000");
    EXPECT_DOUBLE_EQ(store->installedAt(5000), 1000);
    store->setMeta("installed_at", "soon");
    EXPECT_DOUBLE_EQ(store->installedAt(7000.5), 7000.5);
    EXPECT_EQ(store->meta("installed_at"), "7000");
    EXPECT_EQ(store->sizeBytes(), 0u);
}

TEST(HistoryStore, DeleteAllEmptiesHistoryButKeepsNamedValues)
{
    auto store = memoryStore();
    store->setMeta("installed_at", "5");
    Incident incident;
    incident.rule = "cpu";
    incident.title = "t";
    ASSERT_FALSE(store->write({app("a")}, {minute("a", 60, 1)}, {incident}, {systemMinute(60)}, 100));
    ASSERT_FALSE(store->rollUp(7200));
    ASSERT_FALSE(store->deleteAll());
    for (auto table : {HistoryTable::app, HistoryTable::sampleMinute, HistoryTable::sampleHour,
                       HistoryTable::systemMinute, HistoryTable::systemHour, HistoryTable::incident})
        EXPECT_EQ(store->rowCount(table), 0) << sqlName(table);
    EXPECT_EQ(store->meta("installed_at"), "5");
    EXPECT_TRUE(store->meta("last_rollup_hour"));
}

TEST(HistoryStore, RowCountFiltersBySource)
{
    auto store = memoryStore();
    ASSERT_FALSE(store->write(
        {app("a")}, {minute("a", 60, 1, 0), minute("a", 120, 1, 1), minute("a", 180, 1, 1)}, {}, {}, 100));
    EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute, 1), 2);
    EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute), 3);
}
