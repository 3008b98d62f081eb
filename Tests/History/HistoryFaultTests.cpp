// The history file when things go wrong: damaged pages, a folder the reader may not write, a file others
// could read.
#include "HistoryTestSupport.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// A file of a few hundred pages holding an hour of 30 apps, closed cleanly (its -wal folded in and removed).
void writeAnHour(const std::string& path)
{
    db::DatabaseError error;
    auto store = HistoryStore::open(path, error);
    ASSERT_TRUE(store) << error.message;
    std::vector<AppRecord> apps;
    std::vector<MinuteSample> minutes;
    for (int i = 0; i < 30; ++i)
        apps.push_back(app("app" + std::to_string(i)));
    for (std::int64_t t = 1'800'000'000; t < 1'800'003'600; t += 60)
        for (const auto& a : apps)
            minutes.push_back(minute(a.key, t, 1'000'000));
    ASSERT_FALSE(store->write(apps, minutes, {}, {systemMinute(1'800'000'000)}, 1'800'000'000));
}

void overwrite(const std::string& path, off_t offset, std::size_t length, char byte)
{
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    std::string junk(length, byte);
    ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), offset), ssize_t(junk.size()));
    ::close(fd);
}

std::vector<std::string> damagedCopies(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("history.sqlite.damaged-"))
            names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

TEST(HistoryFaults, DamagedFileIsFoundAtOpenMovedAsideAndReplaced)
{
    struct Case {
        const char* name;
        // Where the damage goes, as a fraction of the file, and how long it is.
        double at;
        std::size_t length;
    };
    for (const Case& c : {Case{"pages in the middle", 0.5, 3 * 4096}, Case{"the header", 0, 100}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = (folder.path / "history.sqlite").string();
        writeAnHour(path);
        ASSERT_FALSE(fs::exists(path + "-wal"));
        const auto size = fs::file_size(path);
        overwrite(path, off_t(double(size) * c.at) / 4096 * 4096, c.length, '\x5a');

        std::vector<std::string> lines;
        db::DatabaseError error;
        auto store = HistoryStore::open(path, error, [&](const std::string& line) { lines.push_back(line); });
        ASSERT_TRUE(store) << error.message;
        // A fresh, working file in its place; the damaged one kept beside it under a new name.
        EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute), 0);
        EXPECT_FALSE(store->write({app("a")}, {minute("a", 60, 5)}, {}, {}, 100));
        EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute), 1);
        auto copies = damagedCopies(folder.path);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(fs::file_size(folder.path / copies[0]), size);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("Quorvel: the history database was damaged"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(copies[0]), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
    }
}

TEST(HistoryFaults, SoundFileIsLeftWhereItIs)
{
    TempFolder folder;
    const std::string path = (folder.path / "history.sqlite").string();
    writeAnHour(path);
    std::vector<std::string> lines;
    db::DatabaseError error;
    auto store = HistoryStore::open(path, error, [&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(store);
    EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute), 60 * 30);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(damagedCopies(folder.path).empty());
}

TEST(HistoryFaults, FileAndItsCompanionsArePrivateInAPrivateFolder)
{
    struct Case {
        const char* name;
        bool folderExists;
        bool fileExists;
    };
    for (const Case& c :
         {Case{"fresh support folder", false, false}, Case{"existing 0755 folder", true, false},
          Case{"existing 0755 folder and 0644 file", true, true}}) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const fs::path support = root.path / "share" / "Quorvel";
        const std::string path = (support / "history.sqlite").string();
        if (c.folderExists) {
            fs::create_directories(support);
            ::chmod(support.c_str(), 0755);
        }
        if (c.fileExists) {
            writeAnHour(path);
            ::chmod(path.c_str(), 0644);
            ::chmod(support.c_str(), 0755);
        }
        db::DatabaseError error;
        auto store = HistoryStore::open(path, error);
        ASSERT_TRUE(store) << error.message;
        ASSERT_FALSE(store->write({app("a")}, {minute("a", 60, 5)}, {}, {systemMinute(60)}, 100));
        store->meta("installed_at"); // a reader opens, so the shared-memory file exists
        EXPECT_EQ(modeOf(support), 0700u);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            ASSERT_TRUE(fs::exists(path + suffix)) << suffix;
            EXPECT_EQ(modeOf(path + suffix), 0600u) << suffix;
        }
    }
}

// A reader that may not create the -shm beside a write-ahead-log file could open it but never read it; it is
// told so at once. Runs in a child that, under root, becomes nobody, since root may write anywhere.
TEST(HistoryFaults, ReadOnlyOpeningOfAFileInAnUnwritableFolderIsUnavailable)
{
    TempFolder folder;
    const std::string path = (folder.path / "history.sqlite").string();
    writeAnHour(path);
    fs::remove(path + "-shm");
    ASSERT_FALSE(fs::exists(path + "-wal"));
    ::chmod(path.c_str(), 0644);
    ::chmod(folder.path.c_str(), 0555);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            _exit(3);
        db::DatabaseError error;
        auto store = HistoryStore::openReadOnly(path, error);
        if (store)
            _exit(store->rowCount(HistoryTable::sampleMinute) == 0 ? 1 : 2);
        _exit(error.message.empty() ? 4 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(folder.path.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    // 1: opened and answered empty; 2: read the file after all (fine too, but not what this machine does).
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
