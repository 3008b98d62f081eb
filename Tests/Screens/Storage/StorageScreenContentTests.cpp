/*
 * Checks the functions that turn disk samples, size breakdowns, app groups and cached settings
 * into the texts, figures and rows of the storage screen. Each test builds its input by hand,
 * calls the functions directly and compares the result, so no screen, model or clock takes part.
 * Many cases sit right at a threshold or one unit beside it, because that is where a changed
 * comparison shows. Parts of the bar are added up against the disk's total, so space that is lost
 * or counted twice is noticed.
 */
#include "QuorvelApp/Screens/Storage/StorageScreenContent.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Readers/DiskReader.hpp"
#include "QuorvelCore/Storage/StorageReader.hpp"

#include <gtest/gtest.h>

namespace quorvel::storageScreen {
namespace {

constexpr std::uint64_t GB = 1'000'000'000;

Snapshot withDisk(std::uint64_t total, std::uint64_t free)
{
    Snapshot snapshot;
    snapshot.system.disk = DiskSample{total, free};
    return snapshot;
}

// Id and name are the same text, so a NormalBusyItem can point at "Backup" by id while the
// header's sentence shows the same word.
AppGroup writer(std::string id, double bps)
{
    AppGroup group;
    group.id = id;
    group.name = id;
    group.diskWriteBps = bps;
    return group;
}

TEST(StorageScreenContent, StatusClimbsTheLadderOfFreeSpace)
{
    struct Case {
        const char* what;
        std::optional<DiskSample> disk;
        const char* status;
        Tone tone;
        const char* title;
    };
    // Share is free divided by total: 5 GB of 1000 GB is 0.005 and almost full, while 5 GB of 100
    // GB is 0.05 and one step better. Few free bytes hold the status down even at a good share, as
    // 14'999'999'999 of 29'999'999'998 is exactly half. A total of 0 allows no share, so those
    // rows are judged by free bytes alone.
    const std::vector<Case> cases = {
        {"no sample", std::nullopt, "Checking", Tone::mute, "Reading your disk."},
        {"under 5 GB", DiskSample{100 * GB, 4'999'999'999}, "Almost full", Tone::bad, "Your disk is almost full."},
        {"5 GB but share 0.005", DiskSample{1000 * GB, 5 * GB}, "Almost full", Tone::bad, "Your disk is almost full."},
        {"exactly 5 GB at share 0.05", DiskSample{100 * GB, 5 * GB}, "Getting full", Tone::warn,
         "Your disk is getting full."},
        {"no total, exactly 5 GB", DiskSample{0, 5 * GB}, "Getting full", Tone::warn, "Your disk is getting full."},
        {"under 15 GB at half", DiskSample{29'999'999'998, 14'999'999'999}, "Getting full", Tone::warn,
         "Your disk is getting full."},
        {"15 GB at share 0.04", DiskSample{375 * GB, 15 * GB}, "Getting full", Tone::warn, "Your disk is getting full."},
        {"share 0.10", DiskSample{200 * GB, 20 * GB}, "Enough space", Tone::ok, "You have enough space for now."},
        {"share exactly 0.15", DiskSample{200 * GB, 30 * GB}, "Plenty of space", Tone::ok, "You have plenty of space."},
        {"no total, 20 GB", DiskSample{0, 20 * GB}, "Plenty of space", Tone::ok, "You have plenty of space."},
        {"no total, 10 GB", DiskSample{0, 10 * GB}, "Getting full", Tone::warn, "Your disk is getting full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Snapshot snapshot;
        snapshot.system.disk = c.disk;
        const PartHeaderContent content = header(snapshot);
        EXPECT_EQ(content.status, c.status);
        EXPECT_EQ(content.tone, c.tone);
        EXPECT_EQ(content.title, c.title);
    }
    EXPECT_EQ(header(Snapshot{}).detail, "This takes a moment.");
}

TEST(StorageScreenContent, DetailNamesAFastWriterOrWarnsOfLittleRoom)
{
    const std::string room = "macOS needs room to work, so apps may slow down or stop saving when it runs out.";
    struct Case {
        const char* what;
        std::uint64_t free;
        double topRate;
        bool normal;
        std::string ends;
    };
    // A rate of 5'000'000 bytes per second is enough to be named and 4'999'999 is not. At 10 GB
    // free the sentence about room ends the text unless a writer is named; at 80 GB free it is
    // left off. The comparison covers the end of the text, so its opening is not checked here.
    const std::vector<Case> cases = {
        {"little room, no writer", 10 * GB, 0, false, "is free of " + Format::disk(100 * GB) + ". " + room},
        {"plenty of room", 80 * GB, 0, false, "is free of " + Format::disk(100 * GB) + "."},
        {"writer at exactly 5 MB/s", 10 * GB, 5'000'000, false, ". Backup is writing a lot right now."},
        {"writer just under", 10 * GB, 4'999'999, false, Format::disk(100 * GB) + ". " + room},
        {"a normal busy writer", 80 * GB, 9'000'000, true,
         ". Backup is writing a lot right now, which is normal and stops on its own."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Snapshot snapshot = withDisk(100 * GB, c.free);
        // A rate of 0 stands for no apps at all. Otherwise Slow, at 60'000, is busy enough for the
        // list of writers but far below 5 MB/s, so it must not be named.
        if (c.topRate > 0)
            snapshot.apps = {writer("Backup", c.topRate), writer("Slow", 60'000)};
        if (c.normal) {
            NormalBusyItem item;
            item.groupID = "Backup";
            snapshot.normalBusy.push_back(item);
        }
        const std::string detail = header(snapshot).detail;
        // Has to stop the test: with a shorter text the unsigned subtraction below would wrap to a
        // huge position and substr would throw.
        ASSERT_GE(detail.size(), c.ends.size());
        EXPECT_EQ(detail.substr(detail.size() - c.ends.size()), c.ends);
    }
}

TEST(StorageScreenContent, WritersFromFiftyKilobytesFastestFirst)
{
    // 49'999 falls one byte per second short and is left out. b and d tie at 50'000 and keep the
    // order in which they came in, so equal rows do not swap places.
    const std::vector<AppGroup> apps = {writer("a", 49'999), writer("b", 50'000), writer("c", 80'000),
                                        writer("d", 50'000), writer("e", 1'000'000)};
    std::vector<std::string> ids;
    for (const AppGroup* group : topWriters(apps))
        ids.push_back(group->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"e", "c", "b", "d"}));
}

std::vector<std::string> names(const std::vector<Category>& entries)
{
    std::vector<std::string> out;
    for (const Category& entry : entries)
        out.push_back(entry.name);
    return out;
}

TEST(StorageScreenContent, CategoriesAddUpAndShowClearableOnce)
{
    // 20 + 10 + 30 + 40 GB already make the total of 100 GB. The 500'000'000 clearable bytes are
    // not a further part but lie inside the 40 GB of free space.
    StorageBreakdown parts{100 * GB, 20 * GB, 10 * GB, 30 * GB, 500'000'000, 40 * GB, 0};
    std::vector<Category> at = categories(parts, std::nullopt);
    EXPECT_EQ(names(at), (std::vector<std::string>{"macOS", "Apps", "Your files and data", "Free"}));
    EXPECT_EQ(at.back().bytes, 40 * GB - 500'000'000); // the clearable bytes leave Free even when not shown
    // The text still quotes all 40 GB of free space, although the segment is drawn from 39.5 GB.
    EXPECT_EQ(at.back().text, Format::disk(40 * GB));

    parts.clearable = 500'000'001;
    at = categories(parts, std::nullopt);
    EXPECT_EQ(names(at), (std::vector<std::string>{"macOS", "Apps", "Your files and data", "macOS can clear", "Free"}));

    // Clearable as large as free: Free is empty rather than the free space drawn a second time.
    parts.clearable = 40 * GB;
    at = categories(parts, std::nullopt);
    EXPECT_EQ(at.back().bytes, 0u);
    EXPECT_EQ(at.back().text, Format::disk(40 * GB));

    // An app size that is not yet known keeps its row, with 0 bytes and a waiting text, so the
    // other rows stay in place.
    parts.apps.reset();
    EXPECT_EQ(categories(parts, std::nullopt)[1], (Category{"Apps", 0, CategoryColour::apps, "measuring\u2026"}));

    // More free than total cannot be true of a disk: 100 − 120 is held at 0 used bytes instead of
    // wrapping to an enormous unsigned number.
    at = categories(std::nullopt, DiskSample{100 * GB, 120 * GB});
    EXPECT_EQ(names(at), (std::vector<std::string>{"Used", "Free"}));
    EXPECT_EQ(at[0].bytes, 0u);
    EXPECT_TRUE(categories(std::nullopt, std::nullopt).empty());
}

// An ext4 root as statvfs gives it (4 KiB blocks): df reads Size, Used = blocks − free blocks, Avail = the
// available blocks; the free blocks beyond those are root's reserve.
TEST(StorageScreenContent, UsedIsDfsUsedAndTheRootReserveIsItsOwnPart)
{
    struct Case {
        const char* what;
        std::uint64_t blocks, freeBlocks, availableBlocks;
        std::uint64_t dfUsed, reserved;
    };
    // In the last row 1'000'000 − 50'000 blocks are used and none of the 50'000 free ones is
    // available, so all of those are reserve. The ull suffix matters: 6'348'000 × 4096 is about 26
    // billion, more than a 32-bit int can hold.
    const Case cases[] = {
        // 271 GB with 26 GB used: 13.5 GB reserved (5 %), 231 GB available.
        {"5 % reserve", 66'162'000, 59'814'000, 56'506'000, 6'348'000ull * 4096, 3'308'000ull * 4096},
        {"no reserve", 10'000'000, 4'000'000, 4'000'000, 6'000'000ull * 4096, 0},
        {"full to the reserve", 1'000'000, 50'000, 0, 950'000ull * 4096, 50'000ull * 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<DiskSample> disk = DiskReader::fromBlocks(c.blocks, c.freeBlocks, c.availableBlocks, 4096);
        ASSERT_TRUE(disk);
        EXPECT_EQ(disk->used(), c.dfUsed);
        EXPECT_EQ(disk->reserved, c.reserved);
        EXPECT_EQ(usedLine(disk), Format::disk(c.dfUsed) + " used of " + Format::disk(c.blocks * 4096));

        // The bar from the disk sample alone, and from the breakdown of the same figures.
        const std::vector<Category> sampled = categories(std::nullopt, disk);
        // The same available figure is passed twice, which leaves nothing for macOS to clear, so
        // no such row appears in the names below. The casts are needed because braces refuse to
        // narrow an unsigned value to a signed one.
        StorageBreakdown breakdown = StorageReader::breakdown(
            {c.blocks * 4096, std::int64_t(c.availableBlocks * 4096), std::int64_t(c.availableBlocks * 4096)},
            c.dfUsed, 2 * GB, 1 * GB);
        const std::vector<Category> parts = categories(breakdown, disk);
        // The reserve must not be booked as system files. In the first case 26 GB used split into
        // 2 GB system, 1 GB apps and about 23 GB of files, with the 13.5 GB reserve beside them.
        EXPECT_EQ(breakdown.macOS, 2 * GB);
        std::uint64_t sampledSum = 0, partsSum = 0;
        for (const Category& entry : sampled)
            sampledSum += entry.bytes;
        for (const Category& entry : parts)
            partsSum += entry.bytes;
        EXPECT_EQ(sampledSum, c.blocks * 4096);
        EXPECT_EQ(partsSum, c.blocks * 4096);
        const Category reserve{"Reserved", c.reserved, CategoryColour::reserved, Format::disk(c.reserved)};
        if (c.reserved > 0) {
            EXPECT_EQ(names(sampled), (std::vector<std::string>{"Used", "Reserved", "Free"}));
            EXPECT_EQ(sampled[1], reserve);
            EXPECT_EQ(names(parts),
                      (std::vector<std::string>{"macOS", "Apps", "Your files and data", "Reserved", "Free"}));
            EXPECT_EQ(parts[3], reserve);
        } else {
            EXPECT_EQ(names(sampled), (std::vector<std::string>{"Used", "Free"}));
        }
    }
    // Block counts that contradict each other never wrap around.
    const std::optional<DiskSample> odd = DiskReader::fromBlocks(100, 200, 300, 4096);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->used(), 0u);
    EXPECT_EQ(odd->reserved, 0u);
    EXPECT_FALSE(DiskReader::fromBlocks(0, 0, 0, 4096));
}

TEST(StorageScreenContent, WrittenDaysLabelFromAHundredMegabytes)
{
    EXPECT_EQ(writtenCaption({}), std::nullopt);
    // Seven days, oldest first and 86400 seconds apart: one byte under 100 MB, then 100 to 500 MB
    // in steps, then 0 for the last, which counts as today.
    std::vector<DayBytes> days;
    for (int i = 0; i < 6; ++i)
        days.push_back({1'800'000'000.0 + i * 86400, i == 0 ? 99'999'999.0 : 100'000'000.0 * i});
    days.push_back({1'800'000'000.0 + 6 * 86400, 0});
    EXPECT_EQ(writtenCaption(days), Format::disk(0) + " written today");
    const std::vector<DayColumn> columns = dayColumns(days);
    ASSERT_EQ(columns.size(), 7u);
    EXPECT_EQ(columns[0].value, "");
    EXPECT_EQ(columns[1].value, Format::disk(100'000'000));
    // The day with the most bytes, 500 MB, reaches 70. A day with none still gets 3, so its place
    // in the row stays visible.
    EXPECT_DOUBLE_EQ(columns[5].barHeight, 70);
    EXPECT_DOUBLE_EQ(columns[6].barHeight, 3);
    EXPECT_TRUE(columns[6].isToday);
    EXPECT_EQ(columns[6].value, "");
    EXPECT_FALSE(columns[5].isToday);
}

TEST(StorageScreenContent, CacheIsUsedForADayAndOnlyWhenSound)
{
    struct Case {
        const char* what;
        std::optional<json::Value> bytes;
        std::optional<std::uint64_t> read;
    };
    // A cached size has to be a non-negative number below 2^63. Text and Booleans are not
    // converted, so "12345" and true are refused although either could be read as a number. A
    // refused size gives no value, which leads to a new measurement.
    const std::vector<Case> cases = {
        {"whole bytes", json::Value(12'345.0), 12'345},
        {"absent", std::nullopt, std::nullopt},
        {"text", json::Value("12345"), std::nullopt},
        {"negative", json::Value(-1.0), std::nullopt},
        {"2^63", json::Value(9223372036854775808.0), std::nullopt},
        {"huge", json::Value(1e30), std::nullopt},
        {"Boolean", json::Value(true), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cachedBytes(c.bytes), c.read);
    }
    const double at = 1'800'000'000;
    SizeCache cache = readCache(json::Value(5.0), json::Value(7.0), json::Value(at));
    EXPECT_FALSE(needsMeasuring(cache, at + 86'400));
    EXPECT_TRUE(needsMeasuring(cache, at + 86'401));
    // The age is 0 here and in the next line, so the refused or missing size is the sole cause.
    EXPECT_TRUE(needsMeasuring(readCache(json::Value(-5.0), json::Value(7.0), json::Value(at)), at));
    EXPECT_TRUE(needsMeasuring(readCache(json::Value(5.0), std::nullopt, json::Value(at)), at));
    // No time: read as 1970, so measured again.
    EXPECT_TRUE(needsMeasuring(readCache(json::Value(5.0), json::Value(7.0), std::nullopt), at));
}

TEST(StorageScreenContent, DiskTextsByNumberOfHolders)
{
    struct Case {
        std::vector<std::string> names;
        std::string warning, button, title, text;
    };
    // The wording changes at one, two and three holders. The warning names two at most and sums up
    // the rest as others, while the question names everyone, since each of them is about to be
    // quit.
    const std::vector<Case> cases = {
        {{"Preview"}, "Can't eject: Preview has files open", "Quit Preview and Eject",
         "Quit Preview and eject Stick?", "Save your work in Preview first. They close, and then the disk is ejected."},
        {{"Preview", "Files"}, "Can't eject: " + Format::list({"Preview", "Files"}) + " have files open",
         "Quit Both and Eject", "Quit Preview and Files and eject Stick?",
         "Save your work in Preview and Files first. They close, and then the disk is ejected."},
        {{"Preview", "Files", "GIMP"}, "Can't eject: " + Format::list({"Preview", "Files"}) + " and others have files open",
         "Quit Them and Eject", "Quit Preview and Files and GIMP and eject Stick?",
         "Save your work in Preview and Files and GIMP first. They close, and then the disk is ejected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        EXPECT_EQ(holdersWarning(c.names), c.warning);
        EXPECT_EQ(quitAndEjectTitle(c.names), c.button);
        const Confirmation question = quitConfirmation(c.names, "Stick");
        EXPECT_EQ(question.title, c.title);
        EXPECT_EQ(question.text, c.text);
        EXPECT_EQ(question.button, "Quit and Eject");
    }
    VolumeInfo stick{"Stick", "/media/ada/Stick", 64 * GB, 10 * GB, false, true, false};
    const std::string sizes = Format::disk(10 * GB) + " free of " + Format::disk(64 * GB);
    EXPECT_EQ(volumeDescription(stick), "External \u00B7 " + sizes);
    stick.isInternal = true;
    EXPECT_EQ(volumeDescription(stick), "Built in \u00B7 " + sizes);
    EXPECT_EQ(subtitle(nullptr), "Reading your disks\u2026");
    EXPECT_EQ(subtitle(&stick), "Stick \u00B7 " + Format::disk(64 * GB));
}

TEST(StorageScreenContent, HoldersAreTheAppsWithAProcessInTheList)
{
    auto group = [](std::string id, AppGroup::Kind kind, std::int32_t pid) {
        AppGroup made;
        made.id = id;
        made.kind = kind;
        ProcessSample process;
        process.pid = pid;
        made.processes = {process};
        return made;
    };
    const std::vector<AppGroup> apps = {group("service", AppGroup::Kind::macOS, 10), group("a", AppGroup::Kind::app, 11),
                                        group("b", AppGroup::Kind::app, 12), group("c", AppGroup::Kind::app, 13)};
    std::vector<std::string> ids;
    // 10 is in the list, but its group is of kind macOS and is not offered for quitting; 12
    // belongs to b and is not in the list. The result follows the order of apps, not that of the
    // ids, where 13 comes first.
    for (const AppGroup& holder : holderGroups(apps, {13, 10, 11}))
        ids.push_back(holder.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "c"}));
}

} // namespace
} // namespace quorvel::storageScreen
