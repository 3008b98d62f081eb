/*
 * Checks the plain-text report against fixed inputs. Small helpers build the machine, snapshot,
 * verdict, incidents and startup items, and `ReportBuilder::build` turns them into text for a
 * given moment and time zone. One test compares the full text; the others look for the parts that
 * options, absent data or the localization change. The last one goes a step back and checks how
 * `Past::read` picks incidents from a history store.
 */
#include "QuorvelCore/Report/ReportBuilder.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Passing the time in keeps weekdays and clock times in the expected text from depending on when
// the tests run.
constexpr double now = 1'797'327'000; // Tuesday 15 December 2026, 09:30 UTC

MachineInfo machine()
{
    MachineInfo info;
    info.modelName = "MacBook Pro";
    info.chip = "Apple M3 Pro";
    info.memoryBytes = 36ull << 30;
    info.coreCount = 10;
    return info;
}

FanSample fan(double rpm)
{
    FanSample sample;
    sample.rpm = rpm;
    return sample;
}

AppGroup app(std::string name, double share)
{
    AppGroup group;
    group.name = std::move(name);
    group.cpuShare = share;
    return group;
}

Snapshot busySnapshot()
{
    Snapshot s;
    s.system.cpu.total = 12.5;
    s.system.memory.used = static_cast<std::uint64_t>(20.06 * 1073741824.0);
    s.system.memory.total = 36ull << 30;
    s.system.memory.pressure = MemoryPressure::warning;
    s.system.heat.cpuCelsius = 61.4;
    // The report shows 2,100 rpm: the faster fan rounded to hundreds, not the average of about
    // 1,675.
    s.system.heat.fans = {fan(1200), fan(2149)};
    DiskSample disk;
    disk.total = 994'700'000'000ull;
    disk.free = 234'400'000'000ull;
    s.system.disk = disk;
    BatterySample battery;
    battery.percent = 84.5;
    battery.cycles = 312;
    battery.healthPercent = 91.6;
    s.system.battery = battery;
    NormalBusyItem indexing;
    indexing.title = "Indexing";
    s.normalBusy = {indexing};
    // The report names the first three in the order given, so D is left out despite its 50 %. 9.95
    // rounds up to 10 and loses its decimal, and a negative share is shown as 0.0 %.
    s.apps = {app("A", 8.24), app("B", 9.95), app("C", -1), app("D", 50)};
    return s;
}

Verdict needsALook()
{
    Verdict verdict;
    verdict.state = HealthState::needsLook;
    verdict.headline = "Safari is busy.";
    verdict.detail = "It has used a lot of CPU for ten minutes.";
    return verdict;
}

// `start` is in seconds since 1970 and `minutes` is the length. A `state` of 0 makes the report
// add "(normal)" after the title; the default of 1 does not.
Incident incident(double start, double minutes, std::string title, int state = 1)
{
    Incident i;
    i.start = start;
    i.end = start + minutes * 60;
    i.title = std::move(title);
    i.state = state;
    return i;
}

// Twelve items, of which the first seven point to programs that no longer exist. That is one more
// than the six names the report lists, so both the count and the cut are covered.
std::vector<StartupItem> startupItems()
{
    std::vector<StartupItem> items;
    for (int i = 0; i < 12; ++i) {
        StartupItem item;
        item.label = "item" + std::to_string(i);
        item.programPath = "/opt/item" + std::to_string(i);
        item.programExists = i >= 7;
        items.push_back(item);
    }
    return items;
}

TEST(ReportBuilder, GoldenReport)
{
    ReportBuilder::Past past;
    past.days = 4;
    // 95 minutes is about 1.6 hours and is reported as 2.
    past.tightMemoryMinutes = 95;
    past.hottest = 88.5;
    // One incident starts exactly a day before `now` and one an hour before, so they carry
    // different weekdays, Mon 09:30 and Tue 08:30.
    past.incidents = {incident(now - 86400, 60, "Chrome ran hot"), incident(now - 3600, 40, "Backup ran", 0)};
    // Only the first three are printed, with hours to one decimal; 2.26 becomes 2.3.
    past.topApps = {{"Chrome", 2.26}, {"Xcode", 1.04}, {"Mail", 0.5}, {"Notes", 0.1}};
    // Filled in on purpose although the default options print none of it: the expected text below
    // would not match if a name or serial number slipped in.
    ReportBuilder::Personal personal{"Ann's Mac", "Home", "C02XYZ"};
    std::string report = ReportBuilder("en").build({}, machine(), "15.2", busySnapshot(), needsALook(), past,
                                                   startupItems(), personal, now, "Europe/London");
    EXPECT_EQ(report, "Quorvel report\n"
                      "MacBook Pro \u00B7 Apple M3 Pro \u00B7 36 GB \u00B7 macOS 15.2\n"
                      "Tuesday 15 December 2026, 09:30\n"
                      "\n"
                      "SUMMARY\n"
                      "Needs a look. Safari is busy.\n"
                      "It has used a lot of CPU for ten minutes.\n"
                      "\n"
                      "RIGHT NOW\n"
                      "CPU 13% \u00B7 Memory 20.1 of 36 GB, getting tight\n"
                      "61\u00B0 \u00B7 fans 2,100 rpm \u00B7 234 GB free of 995 GB\n"
                      "Indexing (normal)\n"
                      "Using the most: A 8.2%, B 10%, C 0.0%\n"
                      "\n"
                      "LAST 4 DAYS\n"
                      "Memory was tight for about 2 hours\n"
                      "Hottest: 89\u00B0\n"
                      "Mon 09:30: Chrome ran hot\n"
                      "Tue 08:30: Backup ran (normal)\n"
                      "Most CPU time: Chrome 2.3 h, Xcode 1.0 h, Mail 0.5 h\n"
                      "\n"
                      "STARTUP ITEMS\n"
                      "12 background items \u00B7 7 left over from deleted apps\n"
                      "(item0, item1, item2, item3, item4, item5)\n"
                      "\n"
                      "HARDWARE\n"
                      "10 cores \u00B7 Battery 85%, 92% health, 312 cycles");
}

TEST(ReportBuilder, OptionsAndMissingData)
{
    ReportBuilder builder("en");
    ReportBuilder::Personal personal{"Ann's Mac", "Home", "C02XYZ"};
    Snapshot quiet;
    quiet.system.memory.used = 800ull << 20;
    // Rounding to hundreds would make this 100 rpm, but so slow a fan is reported as off.
    quiet.system.heat.fans = {fan(99)};
    Verdict verdict = needsALook();
    // With no detail the summary must end after the headline, without an empty line in its place.
    verdict.detail.clear();

    std::string summary = builder.build(ReportBuilder::Options::summaryOnly(), machine(), "15.2", quiet,
                                        verdict, std::nullopt, std::nullopt, personal, now, "UTC");
    // Takes everything from the first blank line to the end, so a further section after the
    // summary would fail the comparison.
    EXPECT_EQ(summary.substr(summary.find("\n\n")), "\n\nSUMMARY\nNeeds a look. Safari is busy.");

    ReportBuilder::Options everything;
    everything.macName = everything.wifiName = everything.serialNumber = true;
    std::string report = builder.build(everything, machine(), "15.2", quiet, verdict, std::nullopt,
                                       std::nullopt, personal, now, "UTC");
    EXPECT_NE(report.find("\nMac name: Ann's Mac\nWi-Fi: Home\nSerial number: C02XYZ\n\nSUMMARY"),
              std::string::npos);
    // A used figure below a gigabyte keeps its own unit instead of reading as 800 GB.
    EXPECT_NE(report.find("\nCPU 0% \u00B7 Memory 800 MB of 36 GB, normal\nfans off\n"), std::string::npos);
    // `nullopt` means the data has not been read, which gets a different sentence from data that
    // was read and found empty. The default report below passes an empty `Past` and an empty list
    // to show the other side.
    EXPECT_NE(report.find("\nLAST 4 DAYS\nNo history yet\n"), std::string::npos);
    EXPECT_NE(report.find("\nSTARTUP ITEMS\nNot read yet\n"), std::string::npos);
    EXPECT_TRUE(report.ends_with("\nHARDWARE\n10 cores \u00B7 No battery"));

    std::string defaults = builder.build({}, machine(), "15.2", quiet, verdict, ReportBuilder::Past{},
                                         std::vector<StartupItem>{}, personal, now, "UTC");
    // The summary directly follows the header's blank line, so no personal line was added without
    // being asked for.
    EXPECT_EQ(defaults.substr(defaults.find("\n\n"), 10), "\n\nSUMMARY\n");
    EXPECT_NE(
        defaults.find("\nLAST 4 DAYS\nNever ran short of memory, as far as Quorvel has recorded\n\nSTARTUP"),
        std::string::npos);
    EXPECT_NE(defaults.find("\nSTARTUP ITEMS\n0 background items\n"), std::string::npos);

    std::string none =
        builder.build({false, false, false, false, false, false, false, false}, machine(), "15.2", quiet,
                      verdict, std::nullopt, std::nullopt, personal, now, "UTC");
    // Two line breaks mean three lines: the title, the machine and the date stay even with every
    // option off.
    EXPECT_EQ(std::count(none.begin(), none.end(), '\n'), 2);
}

TEST(ReportBuilder, TheComputersNameOnlyWhenTicked)
{
    // A virtual machine: no firmware or device-tree model, a host name and a pretty name its owner chose.
    testing::TemporaryFolder tree;
    // The host name differs from the pretty name, so the checks below can tell which of the two
    // leaked into the report.
    tree.write("proc/sys/kernel/hostname", "annas-vm\n");
    tree.write("etc/machine-info", "PRETTY_HOSTNAME=\"Anna's VM\"\n");
    tree.write("proc/cpuinfo", "processor\t: 0\nmodel name\t: AMD EPYC 7763 64-Core Processor\n");
    const MachineInfo vm = MachineInfo::read(tree.path());
    // The owner's chosen name is supplied in both rounds, so the option alone decides whether it
    // appears.
    const ReportBuilder::Personal personal{"Anna's VM", std::nullopt, std::nullopt};
    ReportBuilder builder("en");

    for (bool ticked : {false, true}) {
        ReportBuilder::Options options;
        options.macName = ticked;
        const std::string report = builder.build(options, vm, "12", Snapshot{}, needsALook(), std::nullopt,
                                                 std::nullopt, personal, now, "UTC");
        EXPECT_EQ(report.find("annas-vm"), std::string::npos) << report;
        // With no model to read, the machine line begins with the plain word "Mac" and does not
        // borrow the host name.
        EXPECT_EQ(report.substr(0, report.find(" \u00B7 ")), "Quorvel report\nMac");
        EXPECT_EQ(report.find("Anna's VM") != std::string::npos, ticked) << report;
        EXPECT_EQ(report.find("\nMac name: Anna's VM\n") != std::string::npos, ticked) << report;
    }
}

TEST(ReportBuilder, DatesFollowTheLocalization)
{
    // An empty snapshot is enough here, since the date stands in the header, above the sections.
    Snapshot quiet;
    std::string british =
        ReportBuilder("en-GB").build(ReportBuilder::Options::summaryOnly(), machine(), "15", quiet,
                                     needsALook(), std::nullopt, std::nullopt, {}, now, "UTC");
    std::string german =
        ReportBuilder("de").build(ReportBuilder::Options::summaryOnly(), machine(), "15", quiet, needsALook(),
                                  std::nullopt, std::nullopt, {}, now, "UTC");
    // Only exactly "en" has the fixed form; other localizations take the locale's own order.
    EXPECT_NE(british.find("\nTuesday, 15 December 2026 at 09:30\n"), std::string::npos) << british;
    EXPECT_NE(german.find("\nDienstag, 15. Dezember 2026 um 09:30\n"), std::string::npos) << german;
}

TEST(ReportBuilder, PastKeepsTheThreeLongestIncidents)
{
    db::DatabaseError error;
    auto store = HistoryStore::inMemory(error);
    ASSERT_TRUE(store);
    std::vector<Incident> incidents;
    // The longest is 60 minutes, at index 4. The two of 40 minutes tie, and the earlier one, index
    // 1, comes first; 10 and 5 drop out.
    int minutes[] = {10, 40, 40, 5, 60};
    for (int i = 0; i < 5; ++i) {
        // Starts are two hours apart and the longest lasts one, so none overlap. They all fall
        // within the last day, well inside the four days read back.
        Incident item = incident(now - 86400 + i * 7200, minutes[i], "Incident " + std::to_string(i));
        item.rule = "cpuCulprit";
        incidents.push_back(item);
    }
    store->write({}, {}, incidents, {}, now);
    ReportBuilder::Past past = ReportBuilder::Past::read(*store, 4, now);
    ASSERT_EQ(past.incidents.size(), 3u);
    EXPECT_EQ(past.incidents[0].title, "Incident 4");
    EXPECT_EQ(past.incidents[1].title, "Incident 1");
    EXPECT_EQ(past.incidents[2].title, "Incident 2");
    EXPECT_EQ(past.days, 4);
    // No samples were written, so there are no tight minutes and no highest temperature; the
    // latter is empty rather than 0.
    EXPECT_EQ(past.tightMemoryMinutes, 0);
    EXPECT_FALSE(past.hottest);
}

} // namespace
} // namespace quorvel
