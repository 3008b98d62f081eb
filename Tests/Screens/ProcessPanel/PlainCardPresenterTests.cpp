// The plain-English card's texts: where a process belongs, the safe-to-quit rules, the busy section, the
// readings, "Runs from" and when Quit is offered.

#include "QuorvelApp/Screens/ProcessPanel/PlainCardPresenter.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A quiet process of an ordinary user: the CPU figure of 1 is under the idle limit, and uid 1000
// keeps it away from the rules for root. The start time varies with the pid, so two processes made
// here differ in both.
ProcessSample process(std::int32_t pid, std::uint32_t uid = 1000)
{
    ProcessSample made;
    made.pid = pid;
    made.uid = uid;
    made.startTime = 1'700'000'000'000'000 + static_cast<std::uint64_t>(pid);
    made.name = "worker";
    made.cpuOfOneCore = 1;
    return made;
}

AppGroup row(AppGroup::Kind kind, std::optional<std::int32_t> mainPID, std::string name = "Editor")
{
    AppGroup made;
    // The id has to be built before the name is moved from on the next line.
    made.id = "app:" + name;
    made.name = std::move(name);
    made.kind = kind;
    made.mainPID = mainPID;
    return made;
}

// A complete guide entry whose default effect and advice join to "It closes. Save first." Tests
// change those two to see how the answer is put together; the other texts are fixed and are
// expected word for word further down.
GuideEntry entry(SafeToQuit safe, std::string quitEffect = "It closes.", std::string advice = "Save first.")
{
    GuideEntry made;
    made.id = "worker";
    made.displayName = "Worker";
    made.belongsTo = "Editor";
    made.headline = "Does the work.";
    made.whatItDoes = "It works.";
    made.whyBusy = {"Big files", "Many tabs"};
    made.safeToQuit = safe;
    made.quitEffect = std::move(quitEffect);
    made.advice = std::move(advice);
    return made;
}

// Everything the presenter needs for one card, with defaults that describe a process inside an
// app: the subject is 42 and the row's main process is 7, so the subject is not the app itself.
// Tests change a field and ask again.
struct Scene {
    ProcessSample subject = process(42);
    AppGroup group = row(AppGroup::Kind::app, 7);
    Snapshot snapshot;
    std::optional<TrustInfo> trust;
    bool whole = false;

    // Files the entry under the subject's current id, replacing an earlier one. Without this call
    // the snapshot has no guide entry, which is what the fallback tests rely on.
    void guide(const GuideEntry& made) { snapshot.guide[subject.id()] = GuideMatch{made, GuideMatch::Via::name, {}}; }
    PlainCardText text() const
    {
        // The card is made anew on each call, so a text taken earlier does not follow later
        // changes to the scene.
        return PlainCardPresenter::make({subject, group, whole, trust, snapshot, "/home/al"});
    }
};

// Only the kind is set; a test that needs other facts, such as an odd location, adds them itself.
TrustInfo trust(TrustInfo::Kind kind)
{
    TrustInfo made;
    made.kind = kind;
    return made;
}

TEST(PlainCardPresenter, BelongsFollowsTheRowKindAndTheMainProcess)
{
    struct Case {
        AppGroup::Kind kind;
        std::optional<std::int32_t> mainPID;
        std::string expected;
    };
    // The row's kind is decided before the main process is looked at: pid 42 is the main process
    // in the macOS and unknown rows too, yet only the app row turns that into "the app itself". An
    // app row without a main process still makes its processes part of the app.
    const Case cases[] = {
        {AppGroup::Kind::macOS, 42, "part of macOS"},
        {AppGroup::Kind::subsystem, std::nullopt, "part of macOS"},
        {AppGroup::Kind::app, std::nullopt, "part of Editor"},
        {AppGroup::Kind::app, 7, "part of Editor"},
        {AppGroup::Kind::unknown, 42, "runs on its own"},
        {AppGroup::Kind::app, 42, "the app itself"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainCardPresenter::belongs(process(42), row(c.kind, c.mainPID)), c.expected)
            << static_cast<int>(c.kind);
}

// The order of the rules is what this table fixes. A guide entry wins over everything, even for a
// whole app or a root process. Next comes a whole app, then a part of an app that does not run as
// root. What remains is "Not sure.", with a text that depends on the row, the user and the trust
// facts.
TEST(PlainCardPresenter, SafeAnswerTakesTheFirstRuleThatApplies)
{
    struct Case {
        const char* what;
        AppGroup::Kind kind;
        bool whole;
        std::optional<SafeToQuit> guide;
        std::uint32_t uid;
        std::optional<TrustInfo::Kind> trust;
        // No kind stands for "Not sure."; the quit rules further down treat it as a reason not to
        // offer Quit.
        std::optional<SafeToQuit> expectedKind;
        std::string word;
        std::string text;
    };
    const std::string entryText = "It closes. Save first.";
    // Among the unsure answers, "Quit it only if you know what it is." needs three things
    // together: an unknown row, a user other than root, and a trust that is not apple. Trust that
    // has not arrived yet counts like unsigned. If one of the three fails, the text is "Leave it
    // running."
    const Case cases[] = {
        {"whole app without a guide", AppGroup::Kind::app, true, std::nullopt, 1000, std::nullopt,
         SafeToQuit::saveFirst, "Save first.", "Quitting closes Editor, and it can ask about unsaved work."},
        {"whole app with a guide", AppGroup::Kind::app, true, SafeToQuit::yes, 1000, std::nullopt, SafeToQuit::yes,
         "Yes.", entryText},
        {"guide yes", AppGroup::Kind::unknown, false, SafeToQuit::yes, 0, std::nullopt, SafeToQuit::yes, "Yes.",
         entryText},
        {"guide save first", AppGroup::Kind::app, false, SafeToQuit::saveFirst, 1000, std::nullopt,
         SafeToQuit::saveFirst, "Save first.", entryText},
        {"guide restarts", AppGroup::Kind::macOS, false, SafeToQuit::restarts, 0, std::nullopt, SafeToQuit::restarts,
         "No.", entryText},
        {"guide no", AppGroup::Kind::app, false, SafeToQuit::no, 1000, std::nullopt, SafeToQuit::no,
         "Don't quit it.", entryText},
        {"part of an app", AppGroup::Kind::app, false, std::nullopt, 1000, std::nullopt, SafeToQuit::saveFirst,
         "Save first.", "This quits part of Editor. Save your work in Editor first."},
        {"part of an app, as root", AppGroup::Kind::app, false, std::nullopt, 0, std::nullopt, std::nullopt,
         "Not sure.", "Leave it running."},
        {"lone program, unsigned", AppGroup::Kind::unknown, false, std::nullopt, 1000, TrustInfo::Kind::unsigned_,
         std::nullopt, "Not sure.", "Quit it only if you know what it is."},
        {"lone program, trust not known", AppGroup::Kind::unknown, false, std::nullopt, 1000, std::nullopt,
         std::nullopt, "Not sure.", "Quit it only if you know what it is."},
        {"lone program of the system's maker", AppGroup::Kind::unknown, false, std::nullopt, 1000,
         TrustInfo::Kind::apple, std::nullopt, "Not sure.", "Leave it running."},
        {"lone program as root", AppGroup::Kind::unknown, false, std::nullopt, 0, TrustInfo::Kind::unsigned_,
         std::nullopt, "Not sure.", "Leave it running."},
        {"system process", AppGroup::Kind::macOS, false, std::nullopt, 1000, std::nullopt, std::nullopt,
         "Not sure.", "Leave it running."},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.subject.uid = c.uid;
        scene.group.kind = c.kind;
        scene.whole = c.whole;
        // Both optionals are skipped when empty, so a case without a guide really reaches the
        // later rules instead of meeting an entry with blank texts.
        if (c.guide)
            scene.guide(entry(*c.guide));
        if (c.trust)
            scene.trust = trust(*c.trust);
        const PlainCardText::SafeAnswer answer = scene.text().safe;
        EXPECT_EQ(answer.kind, c.expectedKind) << c.what;
        EXPECT_EQ(answer.word, c.word) << c.what;
        EXPECT_EQ(answer.text, c.text) << c.what;
    }
}

TEST(PlainCardPresenter, EntryTextsLeaveOutEmptyParts)
{
    Scene scene;
    // The space between effect and advice appears only when both are there, so an empty effect
    // must not leave one at the front. With both empty the text is empty, and no fallback wording
    // takes its place.
    scene.guide(entry(SafeToQuit::yes, "", "Quit it any time."));
    EXPECT_EQ(scene.text().safe.text, "Quit it any time.");
    scene.guide(entry(SafeToQuit::yes, "", ""));
    EXPECT_EQ(scene.text().safe.text, "");
}

TEST(PlainCardPresenter, BusySectionExplainsNormalWorkOrListsTheReasons)
{
    Scene scene;
    scene.guide(entry(SafeToQuit::yes));
    scene.subject.cpuOfOneCore = 40;
    // A known activity that lists this process explains the load, so the card shows the activity
    // and its progress instead of the guide's reasons. The lead is put together from the title,
    // the CPU sentence and the trailing text, each closed with a full stop.
    NormalBusyItem item;
    item.title = "Indexing your files";
    item.trailing = "About half done";
    item.progress = 0.5;
    item.processes = {scene.subject.id()};
    scene.snapshot.normalBusy = {item};

    PlainCardText::BusySection busy = scene.text().busy;
    EXPECT_EQ(busy.title, "Why it's busy now");
    EXPECT_EQ(busy.lead, "Indexing your files. It's using 40% of a CPU core right now. About half done.");
    EXPECT_EQ(busy.progress, 0.5);
    EXPECT_TRUE(busy.reasons.empty());

    // The activity is still in the snapshot, but at 10% the process counts as quiet, and quiet is
    // decided first: the progress goes away and the guide's reasons come back.
    scene.subject.cpuOfOneCore = 10;
    busy = scene.text().busy;
    EXPECT_EQ(busy.title, "When it gets busy");
    EXPECT_EQ(busy.lead, "It's quiet right now. It usually gets busy when:");
    EXPECT_FALSE(busy.progress);
    EXPECT_EQ(busy.reasons, (std::vector<std::string>{"Big files", "Many tabs"}));

    // Without an activity, a busy process gets the guide's reasons under its CPU figure. Together
    // with the step before, this puts the limit for busy above 10 and at most at 25.
    scene.snapshot.normalBusy.clear();
    scene.subject.cpuOfOneCore = 25;
    busy = scene.text().busy;
    EXPECT_EQ(busy.lead, "It's using 25% of a CPU core right now. The usual reasons:");
    EXPECT_EQ(busy.reasons.size(), 2u);

    // A process that just started has no CPU figure and counts as quiet; a whole row uses the row's figure.
    scene.subject.cpuOfOneCore.reset();
    EXPECT_EQ(scene.text().busy.title, "When it gets busy");
    // The subject still has no figure here, so the busy title can only come from the row's 180.
    scene.whole = true;
    scene.group.cpuOfOneCore = 180;
    EXPECT_EQ(scene.text().busy.title, "Why it's busy now");
}

TEST(PlainCardPresenter, ReadingsOfARowAndOfAProcess)
{
    Scene scene;
    // A row shows its share of the whole Mac with one decimal, 4.26 becoming 4.3, then its memory
    // and its process count. 1536 << 20 bytes are 1.5 GB, the sign in front marks an approximate
    // sum, and a count of one takes the singular "process".
    scene.group.cpuShare = 4.26;
    scene.group.memory = 1536ull << 20;
    scene.group.memoryIsApproximate = true;
    scene.group.processes = {scene.subject};
    scene.whole = true;
    using Reading = PlainCardText::Reading;
    EXPECT_EQ(scene.text().readings, (std::vector<Reading>{{"4.3", "%", "of your whole Mac", false},
                                                           {"\u22481.5", "GB", "memory", false},
                                                           {"1", "", "process", false}}));

    // A single process is measured against one core and rounded to a whole number, 12.5 becoming
    // 13. Without a footprint the approximate resident size stands in, marked as such, and a peak
    // of 0 is left out.
    scene.whole = false;
    scene.subject.cpuOfOneCore = 12.5;
    scene.subject.rssApprox = 300ull << 20;
    scene.subject.peakFootprint = 0;
    EXPECT_EQ(scene.text().readings,
              (std::vector<Reading>{{"13", "%", "of one core", false}, {"\u2248300", "MB", "memory", false}}));

    // An exact footprint takes precedence over the approximate size, which is still set to 300 MB,
    // and drops the sign. A missing CPU figure keeps its place as a dash.
    scene.subject.footprint = 200ull << 20;
    scene.subject.peakFootprint = 400ull << 20;
    scene.subject.cpuOfOneCore.reset();
    EXPECT_EQ(scene.text().readings, (std::vector<Reading>{{"\u2013", "%", "of one core", false},
                                                           {"200", "MB", "memory", false},
                                                           {"400", "MB", "at its peak", true}}));

    // Memory readings vanish when there is nothing to show, so the one that remains is the CPU
    // dash.
    scene.subject.footprint.reset();
    scene.subject.rssApprox.reset();
    scene.subject.peakFootprint.reset();
    EXPECT_EQ(scene.text().readings.size(), 1u);
}

TEST(PlainCardPresenter, RunsFromShortensTheHomeFolderOnlyAtAFolderBoundary)
{
    struct Case {
        std::string path;
        std::string home;
        std::string expected;
    };
    // The character after the home folder has to be a slash or the end of the path, or
    // "/home/alice" would turn into "~ice". A slash at the end of the home folder makes no
    // difference. A home of "/" or an empty one shortens nothing, since every absolute path would
    // otherwise match.
    const Case cases[] = {
        {"/home/al/bin/tool", "/home/al", "~/bin/tool"},
        {"/home/alice/bin/tool", "/home/al", "/home/alice/bin/tool"},
        {"/home/al/bin/tool", "/home/al/", "~/bin/tool"},
        {"/home/al", "/home/al", "~"},
        {"/usr/bin/tool", "/home/al", "/usr/bin/tool"},
        {"/usr/bin/tool", "/", "/usr/bin/tool"},
        {"/usr/bin/tool", "", "/usr/bin/tool"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainCardPresenter::shortenedHome(c.path, c.home), c.expected) << c.path << " " << c.home;
}

TEST(PlainCardPresenter, WithoutAGuideEntryTellsWhatItCan)
{
    // With neither a guide nor trust facts the card still fills every field: the process name
    // serves as title, and the trust line and first fact say that checking is under way.
    Scene scene;
    scene.group = row(AppGroup::Kind::unknown, 42, "render");
    scene.subject.path = "/home/al/Downloads/render";
    PlainCardText text = scene.text();
    EXPECT_FALSE(text.hasGuide);
    EXPECT_EQ(text.title, "worker");
    EXPECT_EQ(text.headline, "We don't have a plain-English description of this one yet.");
    EXPECT_EQ(text.trustText, "Checking who made it\u2026");
    EXPECT_EQ(text.trustTone, Tone::mute);
    // The facts come in a fixed order: who made it, what it belongs to, where it runs from, what
    // it is doing now.
    ASSERT_EQ(text.facts.size(), 4u);
    EXPECT_EQ(text.facts[0].value, "Checking\u2026");
    EXPECT_EQ(text.facts[1].value, "render");
    EXPECT_EQ(text.facts[2].value, "~/Downloads/render (an unusual place for a program)");
    EXPECT_EQ(text.facts[3].value, "Idle");

    scene.subject.cpuOfOneCore = 57.4;
    // Without a path the "Runs from" fact is dropped, not left blank, so the activity moves from
    // index 3 to 2 in the checks below.
    scene.subject.path.reset();
    scene.trust = trust(TrustInfo::Kind::unsigned_);
    text = scene.text();
    ASSERT_EQ(text.facts.size(), 3u);
    EXPECT_EQ(text.facts[0].value, scene.trust->line());
    EXPECT_EQ(text.facts[2].value, "Using 57% of a CPU core");
    scene.subject.cpuOfOneCore = 3.0; // idle is below 3 %
    EXPECT_EQ(scene.text().facts[2].value, "Using 3% of a CPU core");
    scene.subject.cpuOfOneCore = 2.9;
    EXPECT_EQ(scene.text().facts[2].value, "Idle");
    // No figure is different from a low one: it reads "Just started", not "Idle".
    scene.subject.cpuOfOneCore.reset();
    EXPECT_EQ(scene.text().facts[2].value, "Just started");

    // For a macOS row the fact names the system, not the row, which is still called "render".
    scene.group.kind = AppGroup::Kind::macOS;
    EXPECT_EQ(scene.text().facts[1].value, "macOS");
}

TEST(PlainCardPresenter, HeaderUsesTheGuideAndTheTrustFacts)
{
    Scene scene;
    scene.guide(entry(SafeToQuit::yes));
    scene.trust = trust(TrustInfo::Kind::apple);
    PlainCardText text = scene.text();
    EXPECT_EQ(text.title, "Worker");
    EXPECT_EQ(text.headline, "Does the work.");
    EXPECT_EQ(text.trustTone, Tone::ok);
    // The title of a whole row is the row's own name, even though the subject's guide entry would
    // offer "Worker".
    scene.whole = true;
    EXPECT_EQ(scene.text().title, "Editor");

    scene.trust = trust(TrustInfo::Kind::unsigned_);
    // Unsigned alone stays neutral; it is the odd location that raises the tone to a warning.
    scene.trust->oddLocation = true;
    EXPECT_EQ(scene.text().trustTone, Tone::warn);
    scene.trust->oddLocation = false;
    EXPECT_EQ(scene.text().trustTone, Tone::mute);
}

// A single process needs a libproc record and an answer of yes or save first; its row does not
// matter, so even a macOS row without a main process passes. A whole row must also be an app with
// a main process.
TEST(PlainCardPresenter, QuitIsOfferedOnlyWhereItCanWork)
{
    struct Case {
        const char* what;
        ProcessSample::Source source;
        std::optional<SafeToQuit> safe;
        bool whole;
        AppGroup::Kind kind;
        std::optional<std::int32_t> mainPID;
        bool offered;
    };
    const Case cases[] = {
        {"own process, yes", ProcessSample::Source::libproc, SafeToQuit::yes, false, AppGroup::Kind::macOS,
         std::nullopt, true},
        {"own process, save first", ProcessSample::Source::libproc, SafeToQuit::saveFirst, false,
         AppGroup::Kind::app, 7, true},
        {"ps record", ProcessSample::Source::ps, SafeToQuit::yes, false, AppGroup::Kind::app, 7, false},
        {"helper record", ProcessSample::Source::helper, SafeToQuit::yes, false, AppGroup::Kind::app, 7, false},
        {"restarts", ProcessSample::Source::libproc, SafeToQuit::restarts, false, AppGroup::Kind::app, 7, false},
        {"not sure", ProcessSample::Source::libproc, std::nullopt, false, AppGroup::Kind::app, 7, false},
        {"whole app", ProcessSample::Source::libproc, SafeToQuit::yes, true, AppGroup::Kind::app, 7, true},
        {"whole app without a main process", ProcessSample::Source::libproc, SafeToQuit::yes, true,
         AppGroup::Kind::app, std::nullopt, false},
        {"whole system row", ProcessSample::Source::libproc, SafeToQuit::yes, true, AppGroup::Kind::subsystem, 7,
         false},
    };
    for (const Case& c : cases) {
        ProcessSample subject = process(42);
        subject.source = c.source;
        EXPECT_EQ(PlainCardPresenter::offersQuit(subject, row(c.kind, c.mainPID), c.whole, c.safe), c.offered)
            << c.what;
    }

    // These titles follow from the safe answer: with no guide, a whole app and a part of an app
    // both get "Save first.", which allows Quit. As root the part becomes "Not sure.", and the
    // title is absent altogether.
    Scene scene;
    scene.whole = true;
    EXPECT_EQ(scene.text().quitTitle, "Quit Editor");
    scene.whole = false;
    EXPECT_EQ(scene.text().quitTitle, "Quit");
    scene.subject.uid = 0;
    EXPECT_FALSE(scene.text().quitTitle);
}

} // namespace
} // namespace quorvel
