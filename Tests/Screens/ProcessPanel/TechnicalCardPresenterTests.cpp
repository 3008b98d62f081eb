// The technical card's texts: parent, memory, clocks, start dates, the rows of where it came from, the command
// line, the estimate note, the subtitle and the action bar.

#include "QuorvelApp/Screens/ProcessPanel/TechnicalCardPresenter.hpp"

#include "Platform/Trust/FixtureSigningFacts.hpp"
#include "QuorvelCore/Localization/LinuxEnglish.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Builds process records, snapshots and details by hand and compares the strings that
// TechnicalCardPresenter makes of them. Scene holds the input of one card: a test changes its
// fields and calls text() again, which builds the card anew from the current values. Smaller
// pieces such as parent, memory and clock are also called directly. The origin test goes further
// and obtains its details from ProcessDetails::read and TrustReader over a temporary folder. The
// clock, calendar and time formats are fixed, so results don't depend on the machine's zone or
// language. The dash is the text expected where a value is unknown.
const std::string dash = "\u2013";

ProcessSample process(std::int32_t pid, std::int32_t ppid, std::string name)
{
    ProcessSample made;
    made.pid = pid;
    made.ppid = ppid;
    made.uid = 1000;
    made.startTime = 1'799'990'000'000'000;
    made.name = std::move(name);
    return made;
}

TimeTexts fakeTimes()
{
    // The letter shows which of the two formats the presenter chose and the number which moment it
    // passed on. The cast cuts fractions, so 1800000000.9 becomes "T1800000000".
    return {[](double seconds) { return "T" + std::to_string(static_cast<long long>(seconds)); },
            [](double seconds) { return "D" + std::to_string(static_cast<long long>(seconds)); }};
}

struct Scene {
    ProcessSample subject = process(300, 200, "worker");
    AppGroup group;
    Snapshot snapshot;
    std::optional<ProcessDetails> details;
    bool paused = false;
    FixedOffsetCalendar calendar{0};
    TimeTexts times = fakeTimes();
    // Noon UTC of a day.
    double now = 1'800'000'000 - 1'800'000'000 % 86400 + 43200;

    TechnicalCardText text() const
    {
        // A null pointer stands for details that have not arrived. Otherwise the pointer leads
        // into this scene's own optional, so it is good for this call as long as the scene is
        // unchanged.
        return TechnicalCardPresenter::make(
            {subject, group, details ? &*details : nullptr, snapshot, paused, "you", now, calendar, times});
    }
};

TEST(TechnicalCardPresenter, ParentIsNamedWhenKnownElseItsNumberElseADash)
{
    Scene scene;
    bool named = false;
    // The snapshot is still empty, so pid 200 cannot be looked up and its number has to do. The
    // flag tells the caller whether the main text is a name or not.
    EXPECT_EQ(TechnicalCardPresenter::parent(scene.subject, scene.snapshot, &named).main, "200");
    EXPECT_FALSE(named);

    AppGroup holder;
    holder.processes = {process(200, 1, "shell"), scene.subject};
    scene.snapshot.apps = {holder};
    const TechnicalCardText::Value parent = TechnicalCardPresenter::parent(scene.subject, scene.snapshot, &named);
    EXPECT_TRUE(named);
    EXPECT_EQ(parent.main, "shell");
    EXPECT_EQ(parent.suffix, " 200");

    // A parent pid of 0 means there is no parent to show. The flag is still true from the call
    // before, so this also checks that it is set back to false.
    scene.subject.ppid = 0;
    EXPECT_EQ(TechnicalCardPresenter::parent(scene.subject, scene.snapshot, &named).main, dash);
    EXPECT_FALSE(named);
}

TEST(TechnicalCardPresenter, MemoryMarksTheResidentSizeAsAnEstimate)
{
    ProcessSample subject = process(1, 0, "x");
    // A peak without a current size shows nothing: the peak is just a suffix to a figure, not a
    // replacement for one.
    subject.peakFootprint = 400ull << 20;
    EXPECT_EQ(TechnicalCardPresenter::memory(subject), (TechnicalCardText::Value{dash, ""}));
    // A shift by 20 multiplies by 1,048,576, so 300 << 20 bytes read as "300 MB" and a megabyte
    // here is 1024 times 1024 bytes.
    subject.rssApprox = 300ull << 20;
    EXPECT_EQ(TechnicalCardPresenter::memory(subject), (TechnicalCardText::Value{"\u2248300 MB", " \u00b7 peak 400 MB"}));
    subject.peakFootprint.reset();
    EXPECT_EQ(TechnicalCardPresenter::memory(subject), (TechnicalCardText::Value{"\u2248300 MB", ""}));
    // Once the footprint is known it takes the place of the resident size, and the approximation
    // sign goes away.
    subject.footprint = 200ull << 20;
    EXPECT_EQ(TechnicalCardPresenter::memory(subject).main, "200 MB");
}

TEST(TechnicalCardPresenter, ClockReadsMinutesBelowAnHourAndHoursFromThen)
{
    // Seconds are cut, not rounded: 59.9 stays at 0:59 and 3599.9 at 59:59. Hours run on past a
    // day, so 360000 seconds are 100 hours. Negative, NaN and infinite values give the dash.
    const std::pair<double, std::string> cases[] = {
        {0.4, "0:00"},         {59.9, "0:59"},          {3599.9, "59:59"},   {3600, "1:00:00"},
        {86399, "23:59:59"},   {360000, "100:00:00"},   {-1, dash},          {std::nan(""), dash},
        {INFINITY, dash},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(TechnicalCardPresenter::clock(seconds), expected) << seconds;
}

TEST(TechnicalCardPresenter, StartedSaysTodayYesterdayOrTheDate)
{
    Scene scene;
    // The scene's now is 1800014400: 1800000000 lies 28800 seconds into its UTC day, and half a
    // day is added to that day's start. Taking the 43200 seconds off again gives midnight,
    // 1799971200.
    const double midnight = scene.now - 43200;
    EXPECT_EQ(TechnicalCardPresenter::startedText(midnight + 60, scene.now, scene.calendar, scene.times),
              "Today T" + std::to_string(static_cast<long long>(midnight + 60)));
    // The calendar day decides, not the time passed: two minutes separate this start from the one
    // above, yet the word changes from today to yesterday.
    EXPECT_EQ(TechnicalCardPresenter::startedText(midnight - 60, scene.now, scene.calendar, scene.times),
              "Yesterday T" + std::to_string(static_cast<long long>(midnight - 60)));
    // The last minute of the day before yesterday, about 36 hours before now, is the nearest start
    // that gets the date format.
    const double twoDaysAgo = midnight - 86400 - 60;
    EXPECT_EQ(TechnicalCardPresenter::startedText(twoDaysAgo, scene.now, scene.calendar, scene.times),
              "D" + std::to_string(static_cast<long long>(twoDaysAgo)));
}

// What Linux knows of where a program came from, for a packaged file, an unpackaged one and a Flatpak, read
// the way the panel reads them (signing facts, then the process's details); the plain card's line for the same
// facts never says otherwise.
TEST(TechnicalCardPresenter, OriginRowsSayWhatLinuxKnows)
{
    testing::TemporaryFolder folder;
    const std::string unpackaged = folder.write("home/ann/bin/tool", "#!/bin/sh\n", true);
    const std::string packaged = folder.write("usr/bin/ls", "ls\n", true);
    SigningFacts coreutils;
    coreutils.identifier = "coreutils";
    coreutils.uniqueHash = "dpkg:coreutils";
    coreutils.teamID = "Debian";
    coreutils.leafSubject = "Debian";
    // Facts exist for the packaged path alone. The other program paths have no entry, which is how
    // the test produces programs no package claims.
    const FixtureSigningFacts facts({{packaged, coreutils}});
    // Process 301 runs in a Flatpak; the others run on the host.
    folder.write("proc/301/root/.flatpak-info", "[Application]\nname=org.mozilla.firefox\n");

    struct Case {
        const char* what;
        std::string path;
        // The answer of the checksum check: true for a match, false for a difference, empty when
        // there is no answer.
        std::optional<bool> matches;
        std::string package, origin, checksums;
        Tone tone;
        std::string sandbox, plainLine;
    };
    // The first three cases differ in the checksum answer alone, so package and origin must not
    // depend on it. An empty answer reads "Not checked" where a package or Flatpak is known, but
    // "No package to check against" where there is none.
    const Case cases[] = {
        {"packaged, unchanged", packaged, true, "coreutils", "Debian", "Match the package", Tone::ok, "None",
         "Installed from Debian"},
        {"packaged, changed", packaged, false, "coreutils", "Debian", "Don't match the package", Tone::warn, "None",
         "Installed from Debian"},
        {"packaged, not read", packaged, std::nullopt, "coreutils", "Debian", "Not checked", Tone::mute, "None",
         "Installed from Debian"},
        {"unpackaged", unpackaged, std::nullopt, "None", "Not from a package",
         "No package to check against", Tone::mute, "None", "Not from a package"},
        {"a Flatpak", "/app/bin/firefox", std::nullopt, "org.mozilla.firefox", "Flatpak", "Not checked", Tone::mute,
         "Flatpak", "Installed from Flatpak"},
    };
    // Sets the Linux wording, which is shared by the whole process. The empty set of translations
    // after the loop clears it again, so it doesn't carry over into other tests.
    LinuxEnglish::use();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessDetails::Sources sources;
        // Points the read at the folder's own proc tree, so it finds the Flatpak file written
        // above and not the processes of the machine running the test.
        sources.procRoot = folder.path("proc");
        sources.trust = [&](const std::string& path) { return TrustReader::read(path, facts); };
        sources.signatureValidity = [&](std::int32_t, const std::string&) { return c.matches; };
        Scene scene;
        scene.subject.path = c.path;
        // The pid decides the sandbox row: 301 has a .flatpak-info under its root, 300 has no such
        // file and reads "None".
        scene.subject.pid = c.path.starts_with("/app/") ? 301 : 300;
        scene.details = ProcessDetails::read(scene.subject, sources);
        const TechnicalCardText text = scene.text();
        EXPECT_TRUE(text.originKnown);
        EXPECT_EQ(text.package, c.package);
        EXPECT_EQ(text.origin, c.origin);
        EXPECT_EQ(text.checksums.text, c.checksums);
        EXPECT_EQ(text.checksums.tone, c.tone);
        // The help text goes with the warning: it must be there for changed files and empty in the
        // other cases.
        EXPECT_EQ(text.checksums.help.empty(), c.tone != Tone::warn);
        EXPECT_EQ(text.sandbox, c.sandbox);
        TrustInfo plain = scene.details->trust;
        plain.oddLocation = false; // the test's folder is a temporary one
        EXPECT_EQ(plain.line(), c.plainLine);
    }
    StringCatalogue::setTranslations({});

    // A program nothing could be read of.
    EXPECT_EQ(TechnicalCardPresenter::package(TrustInfo::unknown), "Couldn't be read");
    EXPECT_EQ(TechnicalCardPresenter::origin(TrustInfo::unknown), dash);
    // Even a positive checksum answer gives the dash here, as there is no known package it could
    // refer to.
    EXPECT_EQ(TechnicalCardPresenter::checksums(TrustInfo::unknown, true).text, dash);
}

TEST(TechnicalCardPresenter, BeforeTheDetailsArriveOnlyTheRecordIsShown)
{
    Scene scene;
    scene.subject.path = "/usr/bin/worker";
    TechnicalCardText text = scene.text();
    // With no details the origin is not known yet, which differs from details that arrived and
    // found nothing. The start time, open files and connections come from the details too, so they
    // show the dash.
    EXPECT_FALSE(text.originKnown);
    EXPECT_EQ(text.started, dash);
    EXPECT_EQ(text.openFiles, dash);
    EXPECT_EQ(text.connections, dash);
    // The path stands in for the command line until the details arrive. When the record has no
    // path either, a sentence says so.
    EXPECT_EQ(text.commandLine, "/usr/bin/worker");
    EXPECT_EQ(text.subtitle, "");
    scene.subject.path.reset();
    EXPECT_EQ(scene.text().commandLine, "Not available for this process.");

    ProcessDetails details;
    // The two lines differ so that the test can tell them apart: the card has to show the masked
    // one, without the password.
    details.commandLine = "worker --password hunter2";
    details.shownCommandLine = "worker --password ***";
    details.openFiles = 12;
    // Zero is a known count and reads "0"; the dash is kept for a missing one.
    details.networkConnections = 0;
    details.started = scene.now - 600;
    scene.details = details;
    text = scene.text();
    EXPECT_TRUE(text.originKnown);
    EXPECT_EQ(text.commandLine, "worker --password ***");
    EXPECT_EQ(text.openFiles, "12");
    EXPECT_EQ(text.connections, "0");
    EXPECT_EQ(text.started, "Today T" + std::to_string(static_cast<long long>(scene.now - 600)));
    EXPECT_EQ(text.subtitle, "running 10 minutes");
}

TEST(TechnicalCardPresenter, SubtitleNamesTheGuideEntryTheRunningTimeAndThePause)
{
    Scene scene;
    GuideEntry entry;
    // The entry's name equals the process's own, so repeating it would tell the reader nothing and
    // the subtitle names what it belongs to. With "Editor Worker" below, the entry's own name is
    // used. No details are set, so neither subtitle has a running time.
    entry.displayName = "worker";
    entry.belongsTo = "Editor";
    scene.snapshot.guide[scene.subject.id()] = GuideMatch{entry, GuideMatch::Via::name, {}};
    scene.paused = true;
    EXPECT_EQ(scene.text().subtitle, "Editor \u00b7 paused");
    entry.displayName = "Editor Worker";
    scene.snapshot.guide[scene.subject.id()] = GuideMatch{entry, GuideMatch::Via::name, {}};
    scene.paused = false;
    EXPECT_EQ(scene.text().subtitle, "Editor Worker");
}

TEST(TechnicalCardPresenter, EstimateNoteAndActionsDependOnWhereTheNumbersCameFrom)
{
    struct Case {
        ProcessSample::Source source;
        bool note;
        bool actions;
    };
    // Note and actions are separate rules and not opposites of each other: figures from the helper
    // carry no estimate note, yet the actions stay off.
    const Case cases[] = {
        {ProcessSample::Source::libproc, false, true},
        {ProcessSample::Source::ps, true, false},
        {ProcessSample::Source::helper, false, false},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.subject.source = c.source;
        const TechnicalCardText text = scene.text();
        EXPECT_EQ(text.estimateNote.has_value(), c.note) << static_cast<int>(c.source);
        EXPECT_EQ(text.actionsEnabled, c.actions) << static_cast<int>(c.source);
    }
}

TEST(TechnicalCardPresenter, RowsShowTheRecordsFigures)
{
    Scene scene;
    TechnicalCardText text = scene.text();
    // A fresh record has none of these figures, and a missing one must show the dash and not a
    // zero.
    EXPECT_EQ(text.cpu, dash);
    EXPECT_EQ(text.threads, dash);
    EXPECT_EQ(text.energy, dash);
    EXPECT_EQ(text.cpuTime, dash);
    EXPECT_EQ(text.suspendTitle, "Suspend");

    // Figures are rounded to one decimal, so 12.34 becomes 12.3 and 1.26 becomes 1.3. The 75
    // seconds of CPU time go through the clock format and give 1:15.
    scene.subject.cpuOfOneCore = 12.34;
    scene.subject.threads = 7;
    scene.subject.watts = 1.26;
    scene.subject.cpuSeconds = 75;
    scene.paused = true;
    text = scene.text();
    EXPECT_EQ(text.pid, "300");
    EXPECT_EQ(text.user, "you");
    EXPECT_EQ(text.cpu, "12.3 of one core");
    EXPECT_EQ(text.threads, "7");
    EXPECT_EQ(text.energy, "1.3 W");
    EXPECT_EQ(text.cpuTime, "1:15");
    EXPECT_EQ(text.suspendTitle, "Resume");
}

} // namespace
} // namespace quorvel
