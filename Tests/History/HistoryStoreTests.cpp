/*
 * Checks HistoryStore against real SQLite files in temporary folders and, where no file matters,
 * against in-memory stores. Most tests open a path, write a few rows or a named value, then read
 * them back through rowCount, meta or raw SQL, sometimes after reopening the file. A second group
 * prepares links, hard links and foreign owners around the path first, and checks both the answer
 * of open and that the other file or folder stayed as it was. open reports failure by an empty
 * pointer and a filled error, while write, rollUp and deleteAll return a value that is false on
 * success. Acting as a second user takes root, so two tests skip themselves without it and one
 * runs with a simpler setup.
 */
#include "HistoryTestSupport.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Sorted by name, so the result can be compared with a literal list. SQLite's own tables and
// migration_log are left out.
std::vector<std::string> names(HistoryStore& store, const char* type)
{
    std::vector<std::string> found;
    store.read([&](db::DatabaseConnection& c) {
        auto rows = c.fetchAll("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' "
                               "AND name != 'migration_log' ORDER BY name",
                               {type});
        // A failed query gives an empty list here, so the caller's comparison fails instead of
        // this loop reading a missing result.
        for (auto& row : rows.value_or(std::vector<db::DatabaseRow>{}))
            found.push_back(*row[0].text());
    });
    return found;
}

} // namespace

TEST(HistoryStore, NewFileGetsFolderSchemaAndIncrementalVacuumAndReopensWithoutMigrating)
{
    TempFolder folder;
    // Neither "deep" nor "er" exists yet, so opening has to create both levels.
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
        // In SQLite 2 means incremental. The mode has to be chosen before the first table is
        // created, since a later change takes effect only after a full VACUUM.
        store->read(
            [&](db::DatabaseConnection& c) { vacuum = c.fetchValue("PRAGMA auto_vacuum")->integer(); });
        EXPECT_EQ(vacuum, 2);
        ASSERT_FALSE(store->write({app("a")}, {minute("a", 60, 5)}, {}, {}, 100));
        // The mask drops the set-id and sticky bits, which a folder may inherit from its parent,
        // and leaves the nine permission bits to compare with 0700.
        EXPECT_EQ(std::filesystem::status(folder.path / "deep").permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
    }
    // The first store went out of scope above, so this one finds only what reached the file. The
    // single row shows that reopening kept the data.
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
    // A plain SQLite open creates a missing file, so a refused read-only opening must also leave
    // none behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path / "missing.sqlite"));
    auto path = (folder.path / "h.sqlite").string();
    // The returned pointer is a temporary released at the end of this statement, before the reader
    // opens the same file.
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
        // With an empty target the link points to theirs/missing, which is never made, so it
        // dangles.
        const auto target = folder.path / (*test.target ? test.target : "theirs/missing");
        if (*test.target) {
            std::ofstream(target) << "theirs";
            chmod(target.c_str(), 0644);
            // Without root the target stays the user's own, and the same refusal is still
            // expected.
            if (test.targetOfAnotherUser && geteuid() == 0) {
                ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
            }
        }
        // SQLite names its side files by adding -wal and -shm to the database name. In those two
        // cases history.sqlite itself does not exist, so the refusal has to come from looking at
        // the side names too.
        std::filesystem::create_symlink(target, folder.path / test.linkAt);
        db::DatabaseError error;
        EXPECT_FALSE(HistoryStore::open((folder.path / "support/history.sqlite").string(), error)) << test.name;
        EXPECT_NE(error.message.find("is a link"), std::string::npos) << test.name << ": " << error.message;
        if (*test.target) {
            struct stat info {};
            ASSERT_EQ(stat(target.c_str(), &info), 0);
            // Neither the mode nor the text of the target may change, even though opening was
            // refused.
            EXPECT_EQ(info.st_mode & 0777, 0644u) << test.name;
            std::ifstream in(target);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text, "theirs") << test.name;
        } else {
            // Creating the database through a dangling link would have made this file.
            EXPECT_FALSE(std::filesystem::exists(target)) << test.name;
        }
        // Here the path is the link itself, in the log and index cases too.
        EXPECT_FALSE(HistoryStore::openReadOnly((folder.path / test.linkAt).string(), error)) << test.name;
    }
}

TEST(HistoryStore, OpensThroughTheLinksOfAHomeKeptElsewhere)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        // Made below the temporary folder: links (name → target) and the path of the history file.
        std::vector<std::pair<const char*, const char*>> links;
        const char* history;
        const char* realFile;
    };
    const Case cases[] = {
        {"the home reached through a link", {{"home", "disk/home"}}, "home/.local/share/Quorvel/history.sqlite",
         "disk/home/.local/share/Quorvel/history.sqlite"},
        {"the data folder a link to another of the user's folders",
         {{"home/.local/share", "../data"}},
         "home/.local/share/Quorvel/history.sqlite",
         "home/data/Quorvel/history.sqlite"},
        {"both, the data folder's link absolute",
         {{"home", "disk/home"}, {"disk/home/.local/share", "@/disk/data"}},
         "home/.local/share/Quorvel/history.sqlite",
         "disk/data/Quorvel/history.sqlite"},
    };
    for (const Case& test : cases) {
        TempFolder folder;
        // Every case gets all four folders, whether it uses them or not.
        for (const char* made : {"disk/home/.local", "disk/data", "home/.local", "home/data"})
            fs::create_directories(folder.path / made);
        for (auto [link, target] : test.links) {
            // A link can't be created where a folder stands. For the first case this removes the
            // real home with its .local and data.
            fs::remove_all(folder.path / link);
            std::string to = target;
            // A leading @ marks an absolute target: "@/disk/data" loses two characters and becomes
            // disk/data below the temporary folder. Keeping the slash would make the path absolute
            // and discard the folder when joined. Other targets are resolved from the link's own
            // folder, so ../data at home/.local/share means home/data.
            fs::create_directory_symlink(to[0] == '@' ? (folder.path / to.substr(2)).string() : to,
                                         folder.path / link);
        }
        db::DatabaseError error;
        {
            auto store = HistoryStore::open((folder.path / test.history).string(), error);
            ASSERT_TRUE(store) << test.name << ": " << error.message;
            EXPECT_FALSE(store->write({app("a")}, {minute("a", 60, 5)}, {}, {}, 100)) << test.name;
        }
        // symlink_status doesn't follow a final link, so the database must be a regular file at
        // the real location.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.path / test.realFile))) << test.name;
        auto reader = HistoryStore::openReadOnly((folder.path / test.history).string(), error);
        ASSERT_TRUE(reader) << test.name << ": " << error.message;
        EXPECT_EQ(reader->rowCount(HistoryTable::sampleMinute), 1) << test.name;
    }
}

TEST(HistoryStore, OnlyTheUsersOwnLinksToTheirOwnFoldersAreFollowed)
{
    namespace fs = std::filesystem;
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    // Any two different ids other than root's will do; no accounts need to exist for them.
    const uid_t user = 4242, other = 4243;
    struct Case {
        const char* name;
        const char* target; // of the link home/.local/share
        uid_t linkOwner;
        const char* outcome; // "opened", or part of the refusal
    };
    // Targets count from home/.local, so ../../theirs is the folder beside home.
    const Case cases[] = {
        {"the user's link to a folder of theirs", "../data", user, "opened"},
        {"the user's link to another user's folder anyone may write in", "../../theirs", user,
         "is a link to a folder of another user"},
        {"another user's link to the user's folder", "../data", other, "is a link of another user"},
    };
    for (const Case& test : cases) {
        TempFolder folder;
        // The child gives up root and must still be able to pass through this folder.
        chmod(folder.path.c_str(), 0755);
        fs::create_directories(folder.path / "home/.local");
        fs::create_directories(folder.path / "home/data");
        fs::create_directories(folder.path / "theirs");
        for (const char* mine : {"home", "home/.local", "home/data"})
            ASSERT_EQ(chown((folder.path / mine).c_str(), user, user), 0);
        ASSERT_EQ(chown((folder.path / "theirs").c_str(), other, other), 0);
        // Open to everyone, so that a refusal must come from the ownership check and not from a
        // failed write.
        chmod((folder.path / "theirs").c_str(), 0777);
        const fs::path share = folder.path / "home/.local/share";
        fs::create_directory_symlink(test.target, share);
        // lchown changes the link itself; chown would follow it and give away the target folder.
        ASSERT_EQ(lchown(share.c_str(), test.linkOwner, test.linkOwner), 0);
        const std::string history = (share / "Quorvel/history.sqlite").string();

        // The user opens their history in a child of their own.
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        // Giving up root can't be undone, so it happens in a child and the test process keeps its
        // rights for the next case.
        pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            std::string said = "opened";
            // The group goes first, because after setuid the process may no longer change it.
            if (setgid(user) != 0 || setuid(user) != 0) {
                said = "couldn't become the user";
            } else {
                db::DatabaseError error;
                if (!HistoryStore::open(history, error))
                    said = error.message;
            }
            [[maybe_unused]] auto wrote = ::write(report[1], said.data(), said.size());
            // Leaves without running the test framework's exit handlers a second time in the
            // copied process.
            _exit(0);
        }
        // The read loop ends only when every write end is closed, this copy included.
        close(report[1]);
        std::string said;
        char buffer[512];
        for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<std::size_t>(n));
        close(report[0]);
        waitpid(child, nullptr, 0);
        EXPECT_NE(said.find(test.outcome), std::string::npos) << test.name << ": " << said;
        // Nothing may be created in the other user's folder, whatever the outcome.
        EXPECT_EQ(fs::exists(folder.path / "theirs/Quorvel"), false) << test.name;
    }
}

TEST(HistoryStore, AHardLinkedFileIsSetAsideAndTheOtherFileKeepsItsMode)
{
    TempFolder folder;
    const auto other = folder.path / "notes.txt";
    std::ofstream(other) << "mine";
    chmod(other.c_str(), 0644);
    std::filesystem::create_directories(folder.path / "support");
    const auto path = folder.path / "support/history.sqlite";
    // Both names now share one inode, so a chmod or write through the history path would reach
    // notes.txt.
    std::filesystem::create_hard_link(other, path);
    std::vector<std::string> lines;
    db::DatabaseError error;
    auto store = HistoryStore::open(path.string(), error, [&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(store) << error.message;
    EXPECT_FALSE(store->write({app("a")}, {minute("a", 60, 5)}, {}, {}, 100));
    struct stat info {};
    ASSERT_EQ(stat(other.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    std::ifstream in(other);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "mine");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("had another name (a hard link); moved it to " + path.string() + ".linked-"),
              std::string::npos)
        << lines[0];
    // The path now holds a new file with a single name, no longer the inode shared with notes.txt.
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 1u);
}

TEST(HistoryStore, AFileOfAnotherUserIsNotUsed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file away";
    TempFolder folder;
    auto path = (folder.path / "history.sqlite").string();
    // SQLite accepts an empty file as a new database, and root may open it whatever its owner, so
    // only the ownership check can refuse it.
    std::ofstream(path) << "";
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    db::DatabaseError error;
    EXPECT_FALSE(HistoryStore::open(path, error));
    EXPECT_NE(error.message.find("belongs to another user"), std::string::npos) << error.message;
}

TEST(HistoryStore, InstalledAtStoresTheFirstDefaultOnly)
{
    auto store = memoryStore();
    // The first call returns the default with its fraction but stores whole seconds, so the later
    // call with 5000 gets 1000 back.
    EXPECT_DOUBLE_EQ(store->installedAt(1000.75), 1000.75);
    EXPECT_EQ(store->meta("installed_at"), "1000");
    EXPECT_DOUBLE_EQ(store->installedAt(5000), 1000);
    // A stored value that is no number counts as absent: the new default 7000.5 is returned and
    // 7000 replaces the text.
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
    // Minute 60 lies in the hour that starts at 0, which is over by 7200. Rolling up before the
    // deletion lets the test cover the hour tables as well.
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
    // The last argument of minute is the source: one row has 0 and two have 1. Leaving the filter
    // out counts all three.
    EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute, 1), 2);
    EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute), 3);
}
