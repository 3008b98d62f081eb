/*
 * Checks the wording and sorting behind the startup screen without any widgets: plain functions
 * take StartupItems and return names, lines, headers, sections and questions. Small builders make
 * the items in memory, with leftover and withApp adding to what item makes, so no result depends
 * on the machine's files. Most tests run a table of cases through the same calls, and SCOPED_TRACE
 * names the case that fails where a reason is given.
 */
#include "QuorvelApp/Screens/Startup/StartupScreenContent.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Scope = StartupItem::Scope;
using namespace startupScreen;

// Sets just the label, a path made from it and the scope. Display name, program and app stay at
// their defaults, so a test adds exactly the facts it is about.
StartupItem item(std::string label, Scope scope = Scope::userAgent)
{
    StartupItem made;
    made.label = label;
    made.plistPath = "/home/al/.config/autostart/" + label + ".desktop";
    made.scope = scope;
    return made;
}

StartupItem leftover(std::string label, std::string program, Scope scope = Scope::userAgent)
{
    StartupItem made = item(std::move(label), scope);
    made.programPath = std::move(program);
    // This flag is what makes an item a leftover. It is set by hand, so the program path is mere
    // text for the wording.
    made.programExists = false;
    return made;
}

// Takes the item by value and returns the changed copy, so the caller's item stays without an app
// and can serve in another case.
StartupItem withApp(StartupItem made, std::string app)
{
    made.appName = app;
    made.appPath = "/usr/share/applications/" + app + ".desktop";
    return made;
}

GuideEntry entry(std::string name, std::string program, std::string category)
{
    GuideEntry made;
    made.id = program;
    // The entry is matched by program name: "pipewire" matches an item that starts
    // /usr/bin/pipewire.
    made.match.names = {program};
    made.displayName = std::move(name);
    made.whatItDoes = "Keeps " + program + " going.";
    made.category = std::move(category);
    return made;
}

TEST(StartupScreenContent, NamesAndWhatLines)
{
    // The two entries differ in category. The audio one supplies a name and a line, while the
    // developer one must be passed over for both.
    const ProcessGuide guide({entry("Sound Server", "pipewire", "audio"), entry("Build Daemon", "gradled", "developer")});
    StartupItem chat = withApp(item("org.example.Chat"), "Chat");
    chat.displayName = "Chat";
    StartupItem guided = item("pipewire.service", Scope::systemAgent);
    guided.programPath = "/usr/bin/pipewire";
    StartupItem developer = item("gradled.service");
    developer.programPath = "/usr/bin/gradled";
    StartupItem daemon = item("tool.service", Scope::systemDaemon);
    daemon.programPath = "/usr/local/bin/tool";
    // A copy that differs in scope alone, so the missing "runs as the system" can come from
    // nothing else.
    StartupItem agent = daemon;
    agent.scope = Scope::systemAgent;
    struct Case {
        const char* why;
        StartupItem item;
        std::string name;
        std::string what;
    };
    // In these cases an item's own name comes first, then the guide, then the app with "helper"
    // added, and last the bare label. Where the name comes from an app or a display name, the
    // label follows after the dot so the item can still be told apart. A guide line stands without
    // it.
    const std::vector<Case> cases = {
        {"an entry's Name, not its file id", chat, "Chat", "Belongs to Chat \u00B7 org.example.Chat"},
        {"the guide names what it knows", guided, "Sound Server", "Keeps pipewire going."},
        {"a developer tool is never named by the guide", withApp(developer, "Gradle"), "Gradle helper",
         "Belongs to Gradle \u00B7 gradled.service"},
        {"no app, no guide", developer, "gradled.service", "Starts gradled"},
        {"a daemon runs as the system", daemon, "tool.service", "Starts tool \u00B7 runs as the system"},
        {"an agent for every user", agent, "tool.service", "Starts tool"},
        {"nothing known, for every user", item("bare", Scope::systemAgent), "bare", "Installed for every user"},
        {"nothing known, for you", item("bare"), "bare", "In your account"},
        {"a vanished app bundle names its helper", leftover("com.example.agent", "/Applications/Gone.app/Contents/MacOS/Gone"),
         "Gone helper", "Starts Gone \u00B7 com.example.agent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(name(c.item, &guide), c.name);
        EXPECT_EQ(what(c.item, &guide), c.what);
    }
}

TEST(StartupScreenContent, LeftoverReasonsShortenHomeOnlyAtAPathBoundary)
{
    struct Case {
        StartupItem item;
        std::string reason;
    };
    // A program inside an .app folder is described by the app's name, any other by its path.
    const std::vector<Case> cases = {
        {leftover("a", "/Applications/Example.app/Contents/MacOS/helper"),
         "Example isn't on this Mac any more, but this still tries to start with it."},
        {leftover("b", "/home/al/bin/tool"), "It would start ~/bin/tool, which is no longer on this Mac."},
        // Another user's folder that merely begins with the same letters keeps its full path.
        {leftover("c", "/home/alice/bin/tool"), "It would start /home/alice/bin/tool, which is no longer on this Mac."},
        {leftover("d", "/opt/gone"), "It would start /opt/gone, which is no longer on this Mac."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leftoverReason(c.item, "/home/al"), c.reason);
    // The slash at the end of the home folder is ignored, so the folder itself becomes a lone
    // tilde.
    EXPECT_EQ(withTilde("/home/al", "/home/al/"), "~");
    // A home of "/" begins every absolute path, and an empty one begins any text. Neither may
    // shorten anything.
    EXPECT_EQ(withTilde("/etc/x", "/"), "/etc/x");
    EXPECT_EQ(withTilde("/home/al/x", ""), "/home/al/x");
}

TEST(StartupScreenContent, SearchSplitsAndCounts)
{
    StartupItem mine = withApp(item("org.example.sync"), "Dropbox");
    StartupItem gone = leftover("gone", "/home/al/bin/gone");
    StartupItem goneForAll = leftover("gone-too", "/opt/gone", Scope::systemDaemon);
    StartupItem machine = item("ssh.service", Scope::systemDaemon);
    // One item of the user's own, one leftover in each scope and one for the machine. The three
    // sections share out these four without overlap: 2 leftovers, 1 yours, 1 system.
    const std::vector<StartupItem> items = {mine, gone, goneForAll, machine};

    EXPECT_EQ(shown(items, " \t ").size(), 4u); // only spaces: everything
    // Case is ignored. The label, org.example.sync, doesn't hold the word, so the match has to
    // come from the app name.
    EXPECT_EQ(shown(items, "dropBOX").size(), 1u); // the app name is searched
    EXPECT_TRUE(shown(items, "Dropbox helper").empty()); // the shown name is not
    EXPECT_EQ(leftovers(items).size(), 2u);
    EXPECT_EQ(yours(items).size(), 1u);
    EXPECT_EQ(system(items).size(), 1u);
    // A search that hides the leftovers leaves the header counting all of them.
    EXPECT_TRUE(leftovers(shown(items, "ssh")).empty());
    EXPECT_EQ(header(items, true).status, "2 to tidy up");
    // These counts go by scope and include leftovers: mine and gone are for you, goneForAll and
    // machine for every user.
    EXPECT_EQ(subtitle(items, true), "4 background items \u00B7 2 for you, 2 for every user");
    // Only the user's own leftovers are removed together, and only two or more of them.
    EXPECT_TRUE(removableLeftovers(leftovers(items)).empty());
    EXPECT_EQ(removableLeftovers({gone, leftover("gone2", "/x")}).size(), 2u);
}

TEST(StartupScreenContent, HeaderStates)
{
    struct Case {
        const char* why;
        std::vector<StartupItem> items;
        bool loaded;
        PartHeaderContent header;
        std::string subtitle;
    };
    // Shared by all the states. With leftovers present it follows the sentence about removing them
    // and isn't replaced by it.
    const std::string detail = "macOS lists these by developer name, so Quorvel shows the app each one belongs to.";
    // The first two cases both have an empty list, and the loaded flag alone separates "still
    // reading" from "nothing found". In the leftover cases the total includes the leftovers, and
    // the verbs follow each count: "1 is left over", "2 are left over".
    const std::vector<Case> cases = {
        {"before the first read", {}, false,
         {"Checking", Tone::mute, "Looking at what starts with your Mac.", detail},
         "Reading what starts with your Mac\u2026"},
        {"nothing at all", {}, true, {"Tidy", Tone::ok, "0 background items start with your Mac.", detail},
         "0 background items \u00B7 0 for you, 0 for every user"},
        {"one item", {item("a")}, true, {"Tidy", Tone::ok, "1 background item starts with your Mac.", detail},
         "1 background items \u00B7 1 for you, 0 for every user"},
        {"one leftover", {item("a"), leftover("b", "/gone")}, true,
         {"1 to tidy up", Tone::warn,
          "2 background items start with your Mac. 1 is left over from a deleted app.",
          "Removing the leftovers is safe, because the programs they would start are gone. " + detail},
         "2 background items \u00B7 2 for you, 0 for every user"},
        {"two leftovers", {leftover("a", "/gone"), leftover("b", "/gone")}, true,
         {"2 to tidy up", Tone::warn, "2 background items start with your Mac. 2 are left over from deleted apps.",
          "Removing the leftovers is safe, because the programs they would start are gone. " + detail},
         "2 background items \u00B7 2 for you, 0 for every user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(header(c.items, c.loaded), c.header);
        EXPECT_EQ(subtitle(c.items, c.loaded), c.subtitle);
    }
    EXPECT_EQ(leftoverTitle(1), "Left over from a deleted app");
    EXPECT_EQ(leftoverTitle(2), "Left over from deleted apps");
    EXPECT_EQ(emptySectionText(false), "Reading\u2026");
    EXPECT_EQ(emptySectionText(true), "Nothing here.");
}

TEST(StartupScreenContent, ShowAllThreshold)
{
    EXPECT_EQ(sectionRows(6, 6), (SectionRows{6, 0}));
    // The pair is rows shown and rows held back: 7 with a limit of 6 gives 6 and 1. A list exactly
    // at the limit isn't folded, and nullopt lifts the limit.
    EXPECT_EQ(sectionRows(7, 6), (SectionRows{6, 1}));
    EXPECT_EQ(sectionRows(7, std::nullopt), (SectionRows{7, 0}));
    EXPECT_EQ(sectionRows(0, 6), (SectionRows{0, 0}));
}

TEST(StartupScreenContent, Questions)
{
    EXPECT_EQ(switchQuestion(false, "Chat").title, "Stop Chat starting with your Mac?");
    EXPECT_EQ(switchQuestion(false, "Chat").button, "Switch Off");
    EXPECT_EQ(switchQuestion(true, "Chat").title, "Let Chat start with your Mac again?");
    EXPECT_FALSE(switchQuestion(true, "Chat").destructive);
    // No guide is passed, so the name falls back to the item's label. One item is named in the
    // title, several are counted.
    EXPECT_EQ(removeQuestion({leftover("gone", "/x")}, nullptr).title, "Remove gone?");
    EXPECT_EQ(removeQuestion({leftover("a", "/x"), leftover("b", "/y")}, nullptr).title, "Remove 2 leftovers?");
    EXPECT_EQ(removeResult(true), "Moved to the Trash");
    EXPECT_EQ(removeResult(false), "Some couldn't be moved. Show them in Finder to remove them.");
}

} // namespace
} // namespace quorvel
