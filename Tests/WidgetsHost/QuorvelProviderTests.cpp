// The timeline: how many entries, dated when, with which snapshot and icons, for each state of the shared
// folder; the group lookup from the property list; and the gallery's preview entry.

#include "QuorvelProvider.hpp"

#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelWidgetShared/WidgetLayout.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

// Only the date differs from the placeholder, so the age of the snapshot is the one thing a case
// varies.
WidgetSnapshot snapshotAt(double at)
{
    WidgetSnapshot snapshot = WidgetSnapshot::placeholder();
    snapshot.at = at;
    return snapshot;
}

TEST(QuorvelProvider, TimelineTable)
{
    FakeClock clock;
    // The clock is not advanced in this test, so the dates can be compared exactly, without a
    // tolerance.
    const double now = clock.now();
    struct Case {
        const char* name;
        std::function<void(const TemporaryFolder&)> prepare;
        // When false, the provider gets no folder at all, even though prepare has written a good
        // snapshot there.
        bool hasFolder;
        std::vector<double> laterAt; // when the numbers' time shows, then when the notice does
        // Whether the first entry carries a snapshot, which is not the same as showing it: a stale
        // one is still carried, and the entry's date turns it into the notice.
        bool snapshot;
    };
    // The inner lambda copies the date because it runs after this call has returned. It gives back
    // nothing, as ASSERT_TRUE needs a void function.
    const auto written = [](double at) {
        return [at](const TemporaryFolder& home) { ASSERT_TRUE(snapshotAt(at).write(home.path("shared"))); };
    };
    // Times follow from the snapshot's date: the age appears at +301 s and the notice at +601 s,
    // and a change already past gets no entry. Written at now - 450, the first falls at now - 149
    // and is dropped, the second at now + 151 and stays. At now - 600.5 the snapshot is already
    // stale, so the first entry is the notice and no later one follows, although +601 s would
    // still lie half a second ahead.
    const Case cases[] = {
        {"fresh", written(now), true, {now + 301, now + 601}, true},
        {"exactly 300 s old", written(now - 300), true, {now + 1, now + 301}, true},
        {"past the refresh", written(now - 450), true, {now + 151}, true},
        {"exactly 600 s old", written(now - 600), true, {now + 1}, true},
        {"stale by half a second", written(now - 600.5), true, {}, true},
        {"dated in the future", written(now + 30), true, {now + 30 + 301, now + 30 + 601}, true},
        {"no file", [](const TemporaryFolder&) {}, true, {}, false},
        {"undecodable file", [](const TemporaryFolder& home) { home.write("shared/widget.json", "{not json"); }, true,
         {}, false},
        {"a link in the file's place",
         [&](const TemporaryFolder& home) {
             // The link leads to a snapshot that is valid and fresh, so only the link itself can
             // be the reason it is not read.
             ASSERT_TRUE(snapshotAt(now).write(home.path("elsewhere")));
             home.link("shared/widget.json", home.path("elsewhere/widget.json"));
         },
         true, {}, false},
        {"a FIFO in the file's place, never waited on",
         [](const TemporaryFolder& home) { ASSERT_EQ(mkfifo(home.path("shared/widget.json").c_str(), 0600), 0); },
         true, {}, false},
        {"no info key, so no folder", written(now), false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder home;
        // Made before prepare runs, since mkfifo does not create the folder it puts its file in.
        std::filesystem::create_directories(home.path("shared"));
        c.prepare(home);
        const std::optional<std::filesystem::path> folder =
            c.hasFolder ? std::optional<std::filesystem::path>(home.path("shared")) : std::nullopt;
        const QuorvelTimeline timeline = QuorvelProvider::timeline(folder, clock);

        ASSERT_EQ(timeline.entries.size(), 1 + c.laterAt.size());
        // The reload is counted from the clock and not from the snapshot's date, so it is the same
        // for every case, even with no folder.
        EXPECT_EQ(timeline.reloadAfter, now + 300);
        const QuorvelEntry& first = timeline.entries[0];
        EXPECT_EQ(first.date, now);
        EXPECT_EQ(first.snapshot.has_value(), c.snapshot);
        if (c.hasFolder)
            EXPECT_EQ(first.iconFolder, std::filesystem::path(home.path("shared/icons")));
        else
            EXPECT_EQ(first.iconFolder, std::nullopt);
        // Later entries repeat the first one's snapshot and icons. Only the date moves on, and
        // WidgetLayout decides from it what is drawn.
        for (std::size_t i = 0; i < c.laterAt.size(); ++i) {
            const QuorvelEntry& later = timeline.entries[i + 1];
            EXPECT_EQ(later.date, c.laterAt[i]);
            EXPECT_EQ(later.snapshot, first.snapshot);
            EXPECT_EQ(later.iconFolder, first.iconFolder);
            const bool last = i + 1 == c.laterAt.size();
            EXPECT_EQ(WidgetLayout::showsContent(later.snapshot, later.date), !last) << "the last entry is the notice";
            if (!last) {
                // The snapshot can be dereferenced here because an entry before the last exists
                // only in cases that have a snapshot.
                EXPECT_TRUE(WidgetLayout::ageText(*later.snapshot, later.date, "UTC")) << "numbers with their time";
            }
        }
        // What the widgets draw first: content only for a snapshot that is there and fresh.
        EXPECT_EQ(WidgetLayout::showsContent(first.snapshot, first.date), !c.laterAt.empty());
    }
}

TEST(QuorvelProvider, EntryShownAndNextChange)
{
    QuorvelTimeline timeline;
    // Built by hand, without a provider, to test the two lookups alone. entryAt picks the latest
    // entry whose date has been reached, so 499 still gives the one at 100 and 500 gives the next.
    timeline.entries = {{100, std::nullopt, std::nullopt}, {500, std::nullopt, std::nullopt}};
    timeline.reloadAfter = 400;
    EXPECT_EQ(timeline.entryAt(50).date, 100) << "before the first entry, the first";
    EXPECT_EQ(timeline.entryAt(499).date, 100);
    EXPECT_EQ(timeline.entryAt(500).date, 500);
    // nextChange is the earlier of the next entry's date and the reload: the smaller of 500 and
    // 400 here, and of 500 and 800 below.
    EXPECT_EQ(timeline.nextChange(100), 400) << "the reload comes before the second entry";
    timeline.reloadAfter = 800;
    EXPECT_EQ(timeline.nextChange(100), 500);
    // No entry follows the one at 500, so only the reload is left to wait for.
    EXPECT_EQ(timeline.nextChange(500), 800);
}

// Points the app's base folders into a temporary folder for each test. The override outlives the
// fixture object unless it is taken back, so TearDown has to clear it or later tests would look in
// a deleted folder.
class SharedGroup : public ::testing::Test {
protected:
    void SetUp() override
    {
        Identifiers::overrideBaseFolders(Identifiers::BaseFolders{home.path("data"), home.path("config")});
    }
    void TearDown() override { Identifiers::overrideBaseFolders(std::nullopt); }

    // Writes a small property list with the given XML put in before the end of its dictionary, and
    // returns its path. The file name is the same each time, so a list has to be read before the
    // next call.
    std::string info(const std::string& value) const
    {
        return home.write("QuorvelWidgets.plist",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>CFBundleIdentifier</key><string>app.vennicot.Quorvel.widgets</string>" +
                              value + "</dict></plist>");
    }
    TemporaryFolder home;
    const std::string team = "TEAM123456";
};

TEST_F(SharedGroup, FolderFromTheInfoKey)
{
    const std::filesystem::path shared = home.path("data/Quorvel/shared");
    // The group is derived from the team, which is why folder() can check one against the other
    // below.
    const std::string ours = WidgetSnapshot::group(team);

    const std::optional<std::string> group =
        QuorvelProvider::groupFromInfo(info("<key>QuorvelAppGroup</key><string>" + ours + "</string>"));
    EXPECT_EQ(group, ours);
    EXPECT_EQ(QuorvelProvider::folder(group, team), shared) << "a folder the app has not made yet still counts";
    EXPECT_EQ(QuorvelProvider::folder(group, std::nullopt), std::nullopt) << "a build without a team";
    // A group made for another team does not match this one's, so it gives no folder.
    EXPECT_EQ(QuorvelProvider::folder(WidgetSnapshot::group("OTHERTEAM1"), team), std::nullopt);

    EXPECT_EQ(QuorvelProvider::groupFromInfo(info("")), std::nullopt) << "no key";
    EXPECT_EQ(QuorvelProvider::groupFromInfo(info("<key>QuorvelAppGroup</key><integer>7</integer>")), std::nullopt)
        << "not a text";
    EXPECT_EQ(QuorvelProvider::groupFromInfo(home.path("missing.plist")), std::nullopt);

    // A shared folder that is a link is not read through.
    std::filesystem::create_directories(home.path("data/Quorvel"));
    // This part comes last because the checks above need the shared folder to be absent, and here
    // a link takes its place.
    std::filesystem::create_directories(home.path("planted"));
    home.link("data/Quorvel/shared", home.path("planted"));
    EXPECT_EQ(QuorvelProvider::folder(group, team), std::nullopt);
}

TEST(QuorvelProvider, PreviewShowsThePlaceholderWhateverTheFolderHolds)
{
    TemporaryFolder home;
    FakeClock clock;
    // A live snapshot is put in the folder first, so that the preview has something real it must
    // not pick up.
    ASSERT_TRUE(snapshotAt(clock.now()).write(home.path("shared")));
    const QuorvelEntry preview = QuorvelProvider::snapshotEntry(true, std::filesystem::path(home.path("shared")), clock);
    EXPECT_EQ(preview.snapshot, WidgetSnapshot::placeholder());
    EXPECT_EQ(preview.iconFolder, std::nullopt);
    // The placeholder is dated by the clock for the preview, whatever time its own snapshot holds.
    EXPECT_EQ(preview.date, clock.now());
    // The same folder and clock with the flag off give the folder's icons, so the missing icons
    // above come from the flag alone.
    const QuorvelEntry live = QuorvelProvider::snapshotEntry(false, std::filesystem::path(home.path("shared")), clock);
    EXPECT_EQ(live.iconFolder, std::filesystem::path(home.path("shared/icons")));
}

} // namespace
} // namespace quorvel
