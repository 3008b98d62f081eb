/*
 * Drives the settings store, and the launch argument parser beside it, mostly against real files
 * in a temporary folder. A test usually prepares the file, opens a store on it, reads or sets
 * values and then judges the result from outside: by parsing the file, listing the folder, opening
 * a second store or reading what went to stderr. The second store matters because the first can
 * hold values that never reached the disk. Stderr is captured around the calls whose messages
 * count, so moving a call across the start or end of a capture changes what the test proves.
 */
#include "Platform/Settings/LaunchArguments.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "SettingsTestFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <sys/stat.h>

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

// Keeps only the permission bits, so a file of mode 0100600 gives 0600. If stat fails, the zeroed
// struct gives 0, which matches none of the modes expected here. stat follows links, so a link
// gives the mode of its target.
mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

} // namespace

TEST(SettingsStore, WritesAPrivateJsonFileAtomicallyAndReadsItBack)
{
    SettingsTestFolder folder;
    // Neither config nor Quorvel exists yet, so the first set has to create the folders before it
    // can write the file.
    fs::path file = folder.root / "config" / "Quorvel" / "settings.json";
    SettingsStore store(file);
    EXPECT_FALSE(store.has("checkEvery"));

    ASSERT_TRUE(store.set("checkEvery", 5));
    ASSERT_TRUE(store.set("alertRules", json::Value::array({{{"id", "cpu.app"}, {"enabled", true}}})));
    ASSERT_TRUE(store.set("flag.nettop", false));
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    // Counts the entries of the folder: 1 means the settings file alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left beside the settings";

    auto onDisk = json::parse(SettingsTestFolder::readText(file));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ((*onDisk)["checkEvery"], 5);
    EXPECT_EQ((*onDisk)["flag.nettop"], false);

    SettingsStore reopened(file); // the companion tool opening the app's settings
    EXPECT_EQ(reopened.number("checkEvery"), 5.0);
    EXPECT_EQ(reopened.object("alertRules"), store.object("alertRules"));
    EXPECT_FALSE(reopened.boolValue("flag.nettop"));

    EXPECT_TRUE(store.remove("checkEvery"));
    EXPECT_FALSE(store.has("checkEvery"));
    // A new store knows only what is on disk, so this shows that the removal was saved and not
    // just applied in memory.
    EXPECT_FALSE(SettingsStore(file).has("checkEvery"));
}

TEST(SettingsStore, RefusesNonFiniteNumbersAndKeepsValuesWhenTheFileCannotBeWritten)
{
    SettingsTestFolder folder;
    SettingsStore store(folder.root / "settings.json");
    // JSON has no way to write NaN or infinity. The second call hides the infinity inside an
    // array, so checking only the outermost value would not be enough.
    EXPECT_FALSE(store.set("storage.appsBytes", std::nan("")));
    EXPECT_FALSE(store.set("list", json::Value::array({1.0, INFINITY})));
    EXPECT_FALSE(store.has("storage.appsBytes"));
    EXPECT_FALSE(store.has("list"));

    // A plain file in the place of the parent folder makes the save fail for every user, where
    // permission bits would not stop root.
    SettingsTestFolder::writeText(folder.root / "blocker", "a file where the folder should be");
    SettingsStore unwritable(folder.root / "blocker" / "settings.json");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(unwritable.set("onboarded", true));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("Quorvel: couldn't save settings to ", 0), 0u) << log;
    // One failed save must log exactly one line, so its single newline is counted.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    // The failed set returned false, yet the value stays readable in this store, so false means
    // not saved rather than not applied.
    EXPECT_EQ(unwritable.boolean("onboarded"), true) << "kept for this run";
}

TEST(SettingsStore, AFileThatIsNotAJsonObjectReadsAsEmpty)
{
    SettingsTestFolder folder;
    // "[1,2]" and "42" are valid JSON but not objects, so parsing without an error is not enough
    // for a file to be accepted.
    for (const char* text : {"", "not json", "[1,2]", "42", "{\"a\":"}) {
        SettingsTestFolder::writeText(folder.root / "settings.json", text);
        // The capture starts before the store is built, so the message is caught whether it comes
        // from opening the file or from the first read.
        testing::internal::CaptureStderr();
        SettingsStore store(folder.root / "settings.json");
        EXPECT_FALSE(store.has("a")) << text;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("isn't a readable JSON object"),
                  std::string::npos);
    }
}

TEST(LaunchArguments, TakesEachQvKeyWithTheArgumentAfterIt)
{
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::string, std::less<>> settings;
    };
    // The argument after a key is its value even when it begins with a dash, as "-5" does, or is
    // empty. The last of repeated keys wins, and a key at the very end has no value and is
    // dropped. A bare "-qv.", another prefix or a missing dash yields nothing.
    const Case cases[] = {
        {{}, {}},
        {{"-qv.screen", "heat"}, {{"qv.screen", "heat"}}},
        {{"--mcp", "-qv.popover", "YES", "file.txt"}, {{"qv.popover", "YES"}}},
        {{"-qv.select", "-5"}, {{"qv.select", "-5"}}},
        {{"-qv.screen", "cpu", "-qv.screen", "heat"}, {{"qv.screen", "heat"}}},
        {{"-qv.screen"}, {}},
        {{"-qv.", "x", "-flag.nettop", "NO", "qv.screen", "cpu"}, {}},
        {{"-qv.ask", "why | what", "-qv.report", ""}, {{"qv.ask", "why | what"}, {"qv.report", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LaunchArguments::parse(c.arguments), c.settings) << testing::PrintToString(c.arguments);

    // The overload for main's arguments gets the program path in front. at() throws when the key
    // is missing, which fails the test.
    const char* argv[] = {"/opt/Quorvel", "-qv.mode", "dark"};
    EXPECT_EQ(LaunchArguments::parse(3, argv).at("qv.mode"), "dark");
}

TEST(SettingsStore, LaunchArgumentsReadFirstAndAreNeverWritten)
{
    SettingsTestFolder folder;
    fs::path file = folder.root / "settings.json";
    // The file holds a boolean and a number under the same keys that the launch arguments set as
    // text, so each read below shows by its type which of the two answered.
    SettingsTestFolder::writeText(file, R"({"qv.popover": false, "qv.interval": 3})");
    SettingsStore store(file);
    store.setLaunchArguments({"-qv.popover", "YES", "-qv.interval", "5"});

    EXPECT_TRUE(store.boolValue("qv.popover"));
    EXPECT_EQ(store.string("qv.popover"), "YES");
    EXPECT_EQ(store.number("qv.interval"), std::nullopt) << "launch values are text";
    EXPECT_EQ(store.string("qv.interval"), "5");

    // Saving an unrelated key writes the file again. The launch values "YES" and "5" must not slip
    // in with it, so false and 3 have to survive.
    ASSERT_TRUE(store.set("settings.tab", "alerts"));
    auto onDisk = json::parse(SettingsTestFolder::readText(file));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ((*onDisk)["qv.popover"], false);
    EXPECT_EQ((*onDisk)["qv.interval"], 3);
    EXPECT_EQ((*onDisk)["settings.tab"], "alerts");
}

TEST(SettingsStore, ObserversHearChangesMadeHereAndByOtherPrograms)
{
    SettingsTestFolder folder;
    fs::path file = folder.root / "settings.json";
    SettingsStore app(file);
    SettingsStore other(file);
    std::vector<std::string> heard;
    // The callback fills heard by reference, and each step below clears the list first so that
    // only its own notices are counted.
    auto id = app.addObserver([&](const std::string& key) { heard.push_back(key); });

    app.set("checkEvery", 5);
    app.set("checkEvery", 5); // unchanged: nothing to tell
    EXPECT_EQ(heard, std::vector<std::string>{"checkEvery"});

    other.set("integrations.mcp", true);
    other.remove("checkEvery");
    // Cleared after the other store's writes and before the read, so what is heard next comes from
    // the read itself, which notices the changed file and reports both the added and the removed
    // key.
    heard.clear();
    EXPECT_TRUE(app.boolValue("integrations.mcp")) << "another program's write is read without a restart";
    // Sorted because the order of the two notices is not part of what is promised.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"checkEvery", "integrations.mcp"}));
    EXPECT_FALSE(app.has("checkEvery"));

    app.removeObserver(id);
    heard.clear();
    app.set("onboarded", true);
    EXPECT_TRUE(heard.empty());
}

namespace {

// directory_iterator gives names in no fixed order, so they are sorted. Tests rely on that when
// they compare the whole list or pick an entry by its index.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A damaged file used to read as empty, and the next set replaced it with one key: every other setting lost.
// Now the copy is kept whole and what a lenient reading of it still finds (past a byte-order mark, comments,
// text after the object, the last of repeated keys) stays in force, written back as a sound file.
TEST(SettingsStore, ADamagedFileIsSetAsideAndWhatCanBeReadOfItIsKept)
{
    struct Case {
        const char* name;
        std::string text;
        // Also tells whether the log must say "recovered": that word is expected exactly when this
        // holds a value.
        std::optional<std::int64_t> checkEvery; // what the store reads afterwards
        std::optional<std::int64_t> keep;
    };
    // The text with a NUL is given its length, 34 = 17 + 1 + 16, because a string built from the
    // literal alone would end at the NUL. The long one is 16 MiB of x plus 8 bytes of JSON around
    // it. Where a key comes twice the later value is kept, so checkEvery reads 2 and not 5.
    const Case cases[] = {
        {"truncated", R"({"checkEvery": 5, "alertRules": [{"id": "cpu.ap)", std::nullopt, std::nullopt},
        {"not an object", "[1, 2]", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt, std::nullopt},
        {"over the limit", "{\"a\":\"" + std::string(16 * 1024 * 1024, 'x') + "\"}", std::nullopt, std::nullopt},
        // Not strict JSON: the bytes after a NUL used to vanish at the next write, a key twice kept only one.
        {"a NUL and bytes after it", std::string("{\"checkEvery\": 5}\0{\"user.keep\": 1}", 34), 5, std::nullopt},
        {"a byte-order mark", "\xEF\xBB\xBF{\"checkEvery\": 5, \"user.keep\": 1}", 5, 1},
        {"a key twice", R"({"checkEvery": 5, "user.keep": 1, "checkEvery": 2})", 2, 1},
        {"comments", "// edited by hand\n{\n  \"checkEvery\": 5, // was 3\n  \"user.keep\": 1 // \"x\": 2\n}\n", 5, 1},
        {"text after the object", "{\"checkEvery\": 5, \"user.keep\": 1, \"u\": \"http://a//b\"}\n}oops", 5, 1},
        {"a key that is not UTF-8", "{\"check\xff\": 5}", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsTestFolder folder;
        fs::path file = folder.root / "settings.json";
        SettingsTestFolder::writeText(file, c.text);
        SettingsStore store(file);
        // The store is already open here, so the messages checked below have to come from set, the
        // first call that would overwrite the damaged file.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.set("onboarded", true));
        std::string log = testing::internal::GetCapturedStderr();
        auto names = namesIn(folder.root);
        // Stops the test unless there are two files, because names[1] is read next.
        // "settings.json" sorts before the longer "settings.json.damaged-", so the copy is the
        // second entry.
        ASSERT_EQ(names.size(), 2u);
        ASSERT_EQ(names[1].rfind("settings.json.damaged-", 0), 0u);
        EXPECT_EQ(SettingsTestFolder::readText(folder.root / names[1]), c.text) << "kept whole";
        EXPECT_NE(log.find("kept it as " + (folder.root / names[1]).string()), std::string::npos) << log;
        EXPECT_EQ(log.find("recovered") != std::string::npos, c.checkEvery.has_value()) << log;
        SettingsStore reopened(file);
        EXPECT_EQ(reopened.boolean("onboarded"), true);
        EXPECT_EQ(reopened.integer("checkEvery"), c.checkEvery);
        EXPECT_EQ(reopened.integer("user.keep"), c.keep);
        // The strict parser must accept the new file, even where the old text was readable only
        // leniently.
        EXPECT_TRUE(json::parse(SettingsTestFolder::readText(file))) << "written back strictly";
    }
}

TEST(SettingsStore, AFIFOInPlaceOfTheFileNeitherHangsNorIsWrittenThrough)
{
    SettingsTestFolder folder;
    fs::path file = folder.root / "settings.json";
    // No program opens the other end of this FIFO, so an ordinary blocking open for reading would
    // wait forever and hang the test here.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    SettingsStore store(file);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.has("a"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not a regular file"), std::string::npos);
    EXPECT_TRUE(store.set("a", 1));
    // set has to put a new file in the place of the FIFO. Opening the path and writing into it
    // would leave it a FIFO.
    EXPECT_TRUE(fs::is_regular_file(file));
}

// Too many open files (or a moment without permission) used to read as empty and the next set overwrote the
// file with one key.
TEST(SettingsStore, WritesWaitForAGoodReadAfterATransientError)
{
    SettingsTestFolder folder;
    fs::path file = folder.root / "settings.json";
    SettingsTestFolder::writeText(file, R"({"checkEvery": 5, "flag.nettop": false})");
    SettingsStore store(file);

    rlimit saved {};
    getrlimit(RLIMIT_NOFILE, &saved);
    int lowestFree = dup(0);
    close(lowestFree);
    testing::internal::CaptureStderr(); // opens its own file first
    // dup returns the lowest free descriptor, so after the close that number is the next one to be
    // handed out. It is measured again because the capture now holds a descriptor of its own.
    lowestFree = dup(0);
    close(lowestFree);
    rlimit starved = saved;
    // The limit is one above the highest number allowed: if the lowest free descriptor is 7, a
    // limit of 7 permits 0 to 6, which are all taken. Only the soft limit is lowered, so the
    // process may raise it again.
    starved.rlim_cur = static_cast<rlim_t>(lowestFree); // every open now fails with EMFILE
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &starved), 0);
    // Both results go into variables and are checked only after the limit is restored, because
    // reading the log and the settings file back needs free descriptors.
    bool savedWhileStarved = store.set("onboarded", true);
    bool readWhileStarved = store.boolean("onboarded").value_or(false);
    setrlimit(RLIMIT_NOFILE, &saved);
    std::string log = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(savedWhileStarved);
    EXPECT_TRUE(readWhileStarved) << "kept for this run";
    EXPECT_NE(log.find(std::strerror(EMFILE)), std::string::npos) << log;
    // The exact text is compared, so even a rewrite with the same values would be noticed.
    EXPECT_EQ(SettingsTestFolder::readText(file), R"({"checkEvery": 5, "flag.nettop": false})");

    EXPECT_EQ(store.number("checkEvery"), 5.0); // the next good read writes the waiting change
    auto onDisk = json::parse(SettingsTestFolder::readText(file));
    ASSERT_TRUE(onDisk);
    // The old keys and the waiting one must all be there: the change is merged into what the file
    // holds and does not replace it.
    EXPECT_EQ(*onDisk, (json::Value{{"checkEvery", 5}, {"flag.nettop", false}, {"onboarded", true}}));
}

TEST(SettingsStore, TemporaryFilesLeftByAKilledWriteAreRemovedAtOpen)
{
    SettingsTestFolder folder;
    fs::path file = folder.root / "settings.json";
    // Only the first of these three is both named after this settings file and old. The second is
    // fresh and could belong to another program that is saving right now, and the third belongs to
    // a different file.
    SettingsTestFolder::writeText(folder.root / ".settings.json.0A1B2C3D", std::string(1 << 20, 'x'));
    SettingsTestFolder::writeText(folder.root / ".settings.json.99AA88BB", "a write in progress");
    SettingsTestFolder::writeText(folder.root / ".other.json.0A1B2C3D", "not ours");
    // The first entry is the access time, which UTIME_OMIT leaves as it is. The second sets the
    // modification time back by 3600 seconds, one hour.
    timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, (folder.root / ".settings.json.0A1B2C3D").c_str(), old, 0);
    SettingsStore store(file);
    // settings.json is not in the list because opening a store does not create the file.
    EXPECT_EQ(namesIn(folder.root), (std::vector<std::string>{".other.json.0A1B2C3D", ".settings.json.99AA88BB"}));
}

// One number beyond the range of a double set the whole file aside and reset every setting.
TEST(SettingsStore, ANumberBeyondADoubleCostsOnlyItsOwnKey)
{
    SettingsTestFolder folder;
    fs::path file = folder.root / "settings.json";
    // A double ends near 1.8e308, so 1e999, -1e999 and 1e400 are all out of range. The last sits
    // inside an object and an array, to cover nested values too.
    SettingsTestFolder::writeText(
        file, R"({"integrations.mcp": true, "checkEvery": 1e999, "later": -1e999, "deep": {"x": [1e400]}, "user.keep": "mine"})");
    SettingsStore store(file);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store.boolValue("integrations.mcp"));
    EXPECT_EQ(store.string("user.keep"), "mine");
    for (const char* key : {"checkEvery", "later"}) {
        EXPECT_EQ(store.number(key), std::nullopt) << key;
        EXPECT_EQ(store.integer(key), std::nullopt) << key;
        EXPECT_EQ(store.boolean(key), std::nullopt) << key;
        EXPECT_FALSE(store.boolValue(key)) << key;
    }
    EXPECT_TRUE(store.set("onboarded", true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(namesIn(folder.root).size(), 1u) << "nothing set aside";
    const std::string written = SettingsTestFolder::readText(file);
    // The numbers must come back with their original spelling although no double can hold them, so
    // a save must not pass them through one.
    for (const char* kept : {"\"checkEvery\": 1e999", "\"later\": -1e999", "1e400", "\"user.keep\": \"mine\""})
        EXPECT_NE(written.find(kept), std::string::npos) << written;
    EXPECT_EQ(SettingsStore(file).boolean("onboarded"), true);
}

// A settings file that is a symbolic link is replaced by a regular file at the first write, never written
// through (a planted link must not point our writes elsewhere); one line says so and names the link.
TEST(SettingsStore, ALinkInPlaceOfTheFileIsReplacedWithOneLogLine)
{
    SettingsTestFolder folder;
    fs::path file = folder.root / "settings.json";
    fs::path target = folder.root / "dotfiles-settings.json";
    SettingsTestFolder::writeText(target, R"({"checkEvery": 5})");
    fs::create_symlink(target, file);
    SettingsStore store(file);
    EXPECT_EQ(store.number("checkEvery"), 5.0) << "read through the link";
    testing::internal::CaptureStderr();
    // Only the first of the two saves meets the link. It leaves a regular file behind, so the
    // second has nothing to report and the count below stays at one line.
    EXPECT_TRUE(store.set("onboarded", true));
    EXPECT_TRUE(store.set("alertSound", false));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(file.string() + " is a link to " + target.string()), std::string::npos) << log;
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(SettingsTestFolder::readText(target), R"({"checkEvery": 5})");
    // The value was read through the link, so it has to be carried into the new file, while the
    // old target keeps its text.
    EXPECT_EQ(SettingsStore(file).number("checkEvery"), 5.0);
    EXPECT_EQ(modeOf(file), 0600u);
}
