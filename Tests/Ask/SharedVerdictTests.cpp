/*
 * Follows a verdict record from its making out of a verdict and a snapshot, through JSON, to a
 * file that is written, read back and removed. Reading takes a predicate on the stored pid, so
 * most tests decide for themselves whether the writer counts as running, while the last test asks
 * about real child processes. Files live in a temporary folder made for each test. The link test
 * also redirects the base folders for the whole process and has to undo that before it ends.
 */
#include "QuorvelCore/Ask/SharedVerdict.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

// Fills the fields that the record takes over: the primary finding's groupName becomes the
// subject, its safetyNote is copied, and each further finding is reduced to its shortText.
Verdict busyVerdict()
{
    Verdict verdict;
    verdict.state = HealthState::actNow;
    verdict.headline = "Firefox is slowing your computer down.";
    verdict.detail = "It has used most of your processor for 4 minutes.";
    Finding primary;
    primary.groupName = "Firefox";
    primary.safetyNote = "Save your work first.";
    verdict.primary = primary;
    Finding other;
    other.shortText = "Running warm";
    verdict.others.push_back(other);
    return verdict;
}

Snapshot snapshotAt(double at)
{
    Snapshot snapshot;
    snapshot.at = at;
    // The second argument, the title, is what reaches the record's normalBusy list; the id "build"
    // does not.
    snapshot.normalBusy.emplace_back("build", "Building a project", "", std::nullopt, "exe:/usr/bin/make",
                                     std::nullopt, std::set<ProcessKey>{}, 0, 100, "");
    return snapshot;
}

TEST(SharedVerdict, BuildsFromVerdictAndSnapshot)
{
    SharedVerdict record = SharedVerdict::from(busyVerdict(), snapshotAt(1'800'000'000.25));
    EXPECT_EQ(record.pid, getpid());
    // A quarter of a second is exact in a double of this size, so plain equality works and would
    // show up any rounding to whole seconds.
    EXPECT_EQ(record.at, 1'800'000'000.25);
    EXPECT_EQ(record.state, HealthState::actNow);
    EXPECT_EQ(record.word, word(HealthState::actNow));
    EXPECT_EQ(record.subject, "Firefox");
    EXPECT_EQ(record.safetyNote, "Save your work first.");
    EXPECT_EQ(record.others, std::vector<std::string>{"Running warm"});
    EXPECT_EQ(record.normalBusy, std::vector<std::string>{"Building a project"});
}

TEST(SharedVerdict, WithoutPrimaryFindingLeavesOptionalKeysOut)
{
    Verdict calm;
    calm.headline = "All good.";
    json::Value object = SharedVerdict::from(calm, snapshotAt(1)).toJson();
    // Keys without a value are left out altogether, not written as null, so a reader has to test
    // for their presence.
    EXPECT_FALSE(object.contains("safetyNote"));
    EXPECT_FALSE(object.contains("subject"));
    // The state is stored as a number, and a Verdict left at its default gives 0.
    EXPECT_EQ(object["state"], 0);
}

TEST(SharedVerdict, SaysTheSameThingIgnoringPidAndTime)
{
    SharedVerdict first = SharedVerdict::from(busyVerdict(), snapshotAt(10));
    SharedVerdict later = first;
    later.pid = 99;
    later.at = 500;
    EXPECT_TRUE(first.says(later));
    // With no earlier record to compare against, the answer is "different".
    EXPECT_FALSE(first.says(std::nullopt));

    struct Change {
        const char* name;
        std::function<void(SharedVerdict&)> apply;
    };
    // Each case changes one field of a fresh copy, so a failure names the single field that says()
    // overlooked.
    std::vector<Change> changes = {
        {"headline", [](SharedVerdict& r) { r.headline = "Other"; }},
        {"detail", [](SharedVerdict& r) { r.detail = "Other"; }},
        {"state", [](SharedVerdict& r) { r.state = HealthState::needsLook; }},
        {"further finding", [](SharedVerdict& r) { r.others.push_back("More"); }},
        {"normal-busy title", [](SharedVerdict& r) { r.normalBusy = {"Indexing"}; }},
    };
    for (const Change& change : changes) {
        SharedVerdict changed = first;
        change.apply(changed);
        EXPECT_FALSE(first.says(changed)) << change.name;
    }
}

TEST(SharedVerdict, WritesPrivatelyAndReadsBackWhileTheAppRuns)
{
    TemporaryFolder folder;
    // The Quorvel folder does not exist yet: write() has to create it, and the modes checked below
    // cover both the folder and the file.
    std::filesystem::path file = std::filesystem::path(folder.path()) / "Quorvel" / "now.json";
    SharedVerdict record = SharedVerdict::from(busyVerdict(), snapshotAt(1'800'000'000.125));
    record.write(file);

    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions: read and write for
    // the owner, nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    auto read = SharedVerdict::read(file, [](std::int32_t) { return true; });
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, record);
    // The file is still intact here; the predicate's answer alone turns the record away, so a
    // verdict left behind by an ended app is not taken as current.
    EXPECT_FALSE(SharedVerdict::read(file, [](std::int32_t) { return false; }));
}

TEST(SharedVerdict, NeitherWrittenNorReadThroughALink)
{
    TemporaryFolder folder;
    std::filesystem::create_directories(folder.path("data"));
    std::filesystem::create_directories(folder.path("elsewhere"));
    Identifiers::overrideBaseFolders(Identifiers::BaseFolders{folder.path("data"), folder.path("config")});
    folder.link("data/Quorvel", folder.path("elsewhere")); // the support folder is a link
    SharedVerdict record = SharedVerdict::from(busyVerdict(), snapshotAt(1'800'000'000));
    // defaultURL() resolves below the overridden data folder, so the override must be in place
    // before this call. The path then leads through the linked folder, and nothing may arrive at
    // the link's target.
    record.write(SharedVerdict::defaultURL());
    Identifiers::overrideBaseFolders(std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(folder.path("elsewhere/now.json")));

    // Written through the real folder so that the next link has a valid target; an empty result
    // then points to the link, not to an absent file.
    record.write(folder.path("elsewhere/now.json"));
    folder.link("now.json", folder.path("elsewhere/now.json"));
    EXPECT_FALSE(SharedVerdict::read(folder.path("now.json"), [](std::int32_t) { return true; }));
}

TEST(SharedVerdict, UnreadableFilesGiveNothing)
{
    TemporaryFolder folder;
    // Accepts any pid, so each rejection below has to come from the file and not from the process
    // check.
    auto always = [](std::int32_t) { return true; };
    EXPECT_FALSE(SharedVerdict::read(folder.path("missing.json"), always));
    EXPECT_FALSE(SharedVerdict::read(folder.write("text.json", "not json"), always));
    EXPECT_FALSE(SharedVerdict::read(
        folder.write("noword.json",
                     R"({"pid":5,"at":1,"state":0,"headline":"h","detail":"d","others":[],"normalBusy":[]})"),
        always));
    // The same object as the good one at the end except for state 7, which is no known state. The
    // good one also lacks subject and safetyNote, which shows that those two may be absent.
    EXPECT_FALSE(SharedVerdict::read(
        folder.write("badstate.json",
                     R"({"pid":5,"at":1,"state":7,"word":"w","headline":"h","detail":"d","others":[],"normalBusy":[]})"),
        always));
    EXPECT_TRUE(SharedVerdict::read(
        folder.write("good.json",
                     R"({"pid":5,"at":1,"state":1,"word":"w","headline":"h","detail":"d","others":[],"normalBusy":[]})"),
        always));
}

TEST(SharedVerdict, RemovingAMissingFileDoesNothing)
{
    TemporaryFolder folder;
    SharedVerdict::remove(folder.path("none.json"));
    std::string file = folder.write("now.json", "{}");
    SharedVerdict::remove(file);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A copy of `sleep` inside an app bundle tree runs "the app"; the same binary elsewhere does not.
pid_t spawnSleep(const std::string& path)
{
    pid_t pid = 0;
    // The list must end in a null pointer. The sleep of 30 seconds outlasts the checks, and if an
    // assertion returns early the children still end by themselves.
    const char* argv[] = {path.c_str(), "30", nullptr};
    // posix_spawn takes pointers to non-const characters although it leaves the strings alone,
    // hence the cast.
    posix_spawn(&pid, path.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ);
    return pid;
}

TEST(SharedVerdict, RecognisesTheAppByItsExecutable)
{
    TemporaryFolder folder;
    std::filesystem::path bundled = std::filesystem::path(folder.path()) / "X.app/Contents/MacOS/Quorvel";
    std::filesystem::path elsewhere = std::filesystem::path(folder.path()) / "bin/Quorvel2";
    for (const auto& target : {bundled, elsewhere}) {
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file("/bin/sleep", target);
        chmod(target.c_str(), 0755);
    }
    pid_t app = spawnSleep(bundled);
    pid_t other = spawnSleep(elsewhere);
    ASSERT_GT(app, 0);
    ASSERT_GT(other, 0);
    EXPECT_TRUE(SharedVerdict::isQuorvel(app));
    EXPECT_FALSE(SharedVerdict::isQuorvel(other));
    // Neither 0, which is no ordinary process id, nor 1, the system's first process, may pass for
    // the app.
    EXPECT_FALSE(SharedVerdict::isQuorvel(0));
    EXPECT_FALSE(SharedVerdict::isQuorvel(1));
    for (pid_t child : {app, other}) {
        // Killing is not enough: waitpid collects the exit status, without which the children
        // would stay as zombies for the rest of the test run.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

} // namespace
} // namespace quorvel
