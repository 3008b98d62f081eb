/*
 * Checks the reading and changing of startup items in three formats: desktop autostart entries,
 * systemd units and launchd property lists. The read tests go over a fixture machine, a folder
 * tree with its own root and home, or over files written into a temporary folder. The change tests
 * work on a private copy of that machine with scripts in place of systemctl and launchctl; the
 * scripts log their arguments, so a test sees what was run and that a refused change ran nothing.
 * One test reads the real machine and changes nothing.
 */
#include "Platform/Systemd/UnitDomain.hpp"
#include "QuorvelCore/Startup/StartupItemsReader.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel {
namespace {

using testing::TemporaryFolder;
using Scope = StartupItem::Scope;

// The tests that change something copy this tree first, since the read tests share it and count on
// its exact content.
const std::string kMachine = std::string(QUORVEL_FIXTURES_DIR) + "/Startup/machine";
const std::string kFakeLaunchctl = std::string(QUORVEL_FIXTURES_DIR) + "/Startup/fake-launchctl";

// Places the home folder and the Trash below the root, so a reader built from this looks for the
// user's items in the given tree. No tool path is set here; a test that needs launchctl or
// systemctl sets it before it builds the reader.
StartupItemsReader::Environment fixtureEnvironment(const std::string& root)
{
    StartupItemsReader::Environment environment;
    environment.root = root;
    environment.home = root + "/home/user";
    environment.uid = 501;
    environment.trashFolder = root + "/home/user/.local/share/Trash";
    environment.toolTimeoutSeconds = 5;
    return environment;
}

// Matches label and scope together, because one label may stand in two scopes: tracker-extra and
// pipewire.service are each both a user and a machine item. The result points into the vector
// passed in, so when that vector is the direct result of a read call, the pointer may be used only
// until the expression ends.
const StartupItem* find(const std::vector<StartupItem>& items, const std::string& label, Scope scope)
{
    auto found = std::find_if(items.begin(), items.end(), [&](const StartupItem& item) {
        return item.label == label && item.scope == scope;
    });
    return found == items.end() ? nullptr : &*found;
}

TEST(StartupItemsReader, ReadsEveryKindFolderByFolderInNameOrder)
{
    StartupItemsReader reader(fixtureEnvironment(kMachine));
    auto items = reader.read(reader.folders(), std::nullopt,
                             StartupItemsReader::desktopAppLookup(kMachine, kMachine + "/home/user"));
    std::vector<std::pair<std::string, Scope>> order;
    for (const auto& item : items)
        order.emplace_back(item.label, item.scope);
    // The user's folders come before the machine's, and a label found in both is listed twice.
    // Within a folder the file name decides by character code: pipewire-pulse.service precedes
    // pipewire.service because a hyphen (0x2D) sorts below a dot (0x2E).
    std::vector<std::pair<std::string, Scope>> expected = {
        {"notes-sync", Scope::userAgent},        {"org.example.Chat", Scope::userAgent},
        {"tracker-extra", Scope::userAgent},     {"backup.service", Scope::userAgent},
        {"cleanup.service", Scope::userAgent},   {"pipewire-pulse.service", Scope::userAgent},
        {"pipewire.service", Scope::userAgent},  {"syncthing.service", Scope::userAgent},
        {"com.example.agent", Scope::userAgent}, {"print-applet", Scope::systemAgent},
        {"tracker-extra", Scope::systemAgent},   {"pipewire.service", Scope::systemAgent},
        {"apport.service", Scope::systemDaemon}, {"local-backup.service", Scope::systemDaemon},
        {"ssh.service", Scope::systemDaemon},    {"com.example.daemon", Scope::systemDaemon},
    };
    EXPECT_EQ(order, expected); // README.txt, agent.PLIST and the malformed broken.plist are skipped
}

TEST(StartupItemsReader, ItemFactsPerKind)
{
    StartupItemsReader reader(fixtureEnvironment(kMachine));
    // No set of switched-off labels is passed, so the expected states come from the files:
    // com.example.agent is on here, but off in the test whose fake launchctl reports it.
    auto items = reader.read(reader.folders(), std::nullopt,
                             StartupItemsReader::desktopAppLookup(kMachine, kMachine + "/home/user"));
    struct Case {
        std::string label;
        Scope scope;
        std::optional<std::string> programPath;
        // Program paths are checked on the real file system, not below the fixture root. That is
        // why the expected value for a path such as /usr/sbin/sshd is computed with exists, while
        // the paths expected to be leftovers must not exist on the machine running the tests.
        bool leftover;
        std::optional<std::string> appName;
        bool disabled;
        bool runsAtLoad;
    };
    const std::vector<Case> cases = {
        // Autostart entries: X-GNOME-Autostart-enabled=false and Hidden=true switch off; a bare command name
        // is
        // never a leftover; the entry's id finds the installed app.
        {"notes-sync", Scope::userAgent, "/opt/notes/bin/notes-sync", true, std::nullopt, true, true},
        {"org.example.Chat", Scope::userAgent, std::nullopt, false, "Chat", false, true},
        {"print-applet", Scope::systemAgent, std::nullopt, false, std::nullopt, false, true},
        // The user's switched-off copy of a machine entry switches the machine entry off too.
        {"tracker-extra", Scope::systemAgent, "/usr/bin/tracker-extra",
         !std::filesystem::exists("/usr/bin/tracker-extra"), std::nullopt, true, true},
        // Units: linked from a wants folder = on and started at login; installable but unlinked = off; masked
        // = off.
        {"backup.service", Scope::userAgent, "/bin/sh", false, std::nullopt, false, true},
        {"cleanup.service", Scope::userAgent, "/usr/local/bin/cleanup-that-is-gone", true, std::nullopt, true,
         false},
        {"pipewire.service", Scope::systemAgent, "/usr/bin/pipewire",
         !std::filesystem::exists("/usr/bin/pipewire"), std::nullopt, false, true},
        {"apport.service", Scope::systemDaemon, std::nullopt, false, std::nullopt, true, false},
        {"local-backup.service", Scope::systemDaemon, "/usr/local/sbin/local-backup", true, std::nullopt,
         true, false},
        {"ssh.service", Scope::systemDaemon, "/usr/sbin/sshd", !std::filesystem::exists("/usr/sbin/sshd"),
         std::nullopt, false, true},
        // Property lists: the label falls back to the file name; a program in a vanished app bundle is a
        // leftover without an app; "Disabled" true counts without launchctl.
        {"com.example.agent", Scope::userAgent, "/Applications/Gone.app/Contents/MacOS/Gone", true,
         std::nullopt, false, true},
        {"com.example.daemon", Scope::systemDaemon, "/bin/sh", false, std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const StartupItem* item = find(items, c.label, c.scope);
        // Ends the test at the first missing item, as the checks below read through the pointer.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->programPath, c.programPath);
        EXPECT_EQ(item->isLeftover(), c.leftover);
        EXPECT_EQ(item->appName, c.appName);
        EXPECT_EQ(item->isDisabled, c.disabled);
        EXPECT_EQ(item->runsAtLoad, c.runsAtLoad);
        // The scope decides this in each of these cases, but it is only a first condition:
        // setEnabled has refusals of its own, such as for the user's pipewire-pulse.service, which
        // shares its name with a machine unit.
        EXPECT_EQ(item->canChange(), c.scope == Scope::userAgent);
    }
    // A unit switched on from the user's folder is read from where the machine keeps it.
    EXPECT_EQ(find(items, "pipewire.service", Scope::userAgent)->plistPath,
              kMachine + "/usr/lib/systemd/user/pipewire.service");
}

// The encoding part of the locale plays no role in the choice, and each file falls back by itself.
// With de_AT.UTF-8 the entry has Name[de_AT] and gives Tratschen, while the app's file has no such
// line and falls back to Name[de], Plauder-App. With sr_RS.UTF-8@latin the entry's Name[sr@latin]
// matches, and the app's file, which has no sr line, gives its plain Name.
TEST(StartupItemsReader, EntriesAreNamedByTheirNameInTheUsersLanguage)
{
    TemporaryFolder folder;
    folder.write("home/user/.config/autostart/org.example.Chat.desktop",
                 "[Desktop Entry]\nType=Application\nName=Chat\nName[de]=Plaudern\nName[de_AT]=Tratschen\n"
                 "Name[sr@latin]=Caskanje\nExec=chat\n");
    folder.write("home/user/.config/autostart/nameless.desktop", "[Desktop Entry]\nType=Application\nExec=x\n");
    folder.write("usr/share/applications/org.example.Chat.desktop",
                 "[Desktop Entry]\nType=Application\nName=Chat App\nName[de]=Plauder-App\nExec=chat\n");
    struct Case {
        std::string locale;
        std::string name;
        std::string appName;
    };
    const std::vector<Case> cases = {
        {"", "Chat", "Chat App"},
        {"C.UTF-8", "Chat", "Chat App"},
        {"de_DE.UTF-8", "Plaudern", "Plauder-App"},
        {"de_AT.UTF-8", "Tratschen", "Plauder-App"}, // country before language
        {"sr_RS.UTF-8@latin", "Caskanje", "Chat App"}, // language with modifier before language
        {"fr_FR.UTF-8", "Chat", "Chat App"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        StartupItemsReader::Environment environment = fixtureEnvironment(folder.path());
        environment.locale = c.locale;
        StartupItemsReader reader(environment);
        // Only the autostart folder is read, so both items are known by position: nameless sorts
        // before org.example.Chat.
        auto items = reader.read({{folder.path() + "/home/user/.config/autostart", Scope::userAgent}},
                                 std::set<std::string>{},
                                 StartupItemsReader::desktopAppLookup(folder.path(), folder.path() + "/home/user"));
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].label, "nameless");
        // An entry without a Name line is still an item; it has no display name, and the label
        // taken from its file name remains.
        EXPECT_EQ(items[0].displayName, std::nullopt);
        EXPECT_EQ(items[1].label, "org.example.Chat");
        EXPECT_EQ(items[1].displayName, c.name);
        EXPECT_EQ(items[1].appName, c.appName);
    }
}

// Property-list rules, on plists written with absolute paths into a private folder.
class PropertyListItems : public ::testing::Test {
protected:
    // The body goes in as it is, without escaping, so a caller must pass well-formed XML.
    std::string plist(const std::string& body) const
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
               "</dict></plist>\n";
    }
    std::string text(const std::string& key, const std::string& value) const
    {
        return "<key>" + key + "</key><string>" + value + "</string>";
    }
    // Reads the agents folder alone, in file name order. The letters that start the file names in
    // ProgramAndAppRules therefore fix the index of each item.
    std::vector<StartupItem> readAgents(const std::set<std::string>& disabled = {})
    {
        StartupItemsReader reader(fixtureEnvironment(folder.path()));
        // Knows two ids. Both give a path, but no test creates Missing.app, which separates an id
        // that is unknown from one whose app is gone.
        auto lookup = [this](const std::string& id) -> std::optional<std::string> {
            if (id == "com.example.present")
                return folder.path() + "/Applications/Present.app";
            if (id == "com.example.missing")
                return folder.path() + "/Applications/Missing.app";
            return std::nullopt;
        };
        return reader.read({{folder.path() + "/agents", Scope::userAgent}}, disabled, lookup);
    }

    TemporaryFolder folder;
};

TEST_F(PropertyListItems, ProgramAndAppRules)
{
    const std::string present = folder.path() + "/Applications/Present.app";
    folder.write("Applications/Present.app/Contents/MacOS/Present", "#!/bin/sh\n", true);
    // The lookup does not know com.x, so the app can come only from the program's path, cut off
    // after Present.app.
    folder.write("agents/a-bundle.plist", plist("<key>ProgramArguments</key><array><string>" + present +
                                                "/Contents/MacOS/Present</string></array>" +
                                                text("AssociatedBundleIdentifiers", "com.x")));
    folder.write("agents/b-gone-bundle.plist",
                 plist(text("Program", folder.path() + "/Applications/Gone.app/Contents/MacOS/Gone")));
    // BundleProgram differs from Program here, so /bin/sh as the result shows which key is taken
    // first.
    folder.write("agents/c-bundle-program.plist",
                 plist(text("Program", "/bin/sh") + text("BundleProgram", "Contents/MacOS/Other")));
    // The empty argument list gives no program, and BundleProgram is a relative path with no app
    // named beside it. The item ends without a program path, and then it does not count as a
    // leftover.
    folder.write("agents/d-only-bundle-program.plist",
                 plist("<key>ProgramArguments</key><array/>" + text("BundleProgram", "Contents/MacOS/Tool")));
    folder.write(
        "agents/e-single-id.plist",
        plist(text("Program", "relative-tool") + text("AssociatedBundleIdentifiers", "com.example.present")));
    // No program key at all: the item is still listed, and the ids are the only way to an app.
    folder.write("agents/f-id-list.plist",
                 plist("<key>AssociatedBundleIdentifiers</key><array><string>com.example.missing</string>"
                       "<string>com.example.present</string></array>"));
    folder.write("agents/g-not-a-dictionary.plist",
                 "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");

    auto items = readAgents();
    // Seven files give six items, because the last one holds an array instead of a dictionary and
    // is skipped. Stopping here on a wrong count also guards the indexing that follows.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].label, "a-bundle");
    EXPECT_EQ(items[0].appPath, present);
    EXPECT_EQ(items[0].appName, "Present");
    EXPECT_FALSE(items[0].isLeftover());

    EXPECT_EQ(items[1].programPath, folder.path() + "/Applications/Gone.app/Contents/MacOS/Gone");
    EXPECT_TRUE(items[1].isLeftover());
    EXPECT_EQ(items[1].appPath, std::nullopt);

    EXPECT_EQ(items[2].programPath, "/bin/sh"); // BundleProgram only when the first two give nothing
    EXPECT_EQ(items[3].programPath, std::nullopt);
    EXPECT_FALSE(items[3].isLeftover());

    EXPECT_EQ(items[4].appName, "Present");    // one text counts as a list of one
    EXPECT_EQ(items[5].appName, std::nullopt); // the first id that gives a path wins, and that app is missing
}

// Either source is enough to switch an item off. com.listed is in the set and is off despite its
// own false; com.own is not in the set, yet its own true still counts; com.plain has neither and
// is on.
TEST_F(PropertyListItems, DisabledSetOverridesTheFilesOwnKey)
{
    folder.write("agents/listed.plist", plist(text("Label", "com.listed") + "<key>Disabled</key><false/>"));
    folder.write("agents/own-key.plist", plist(text("Label", "com.own") + "<key>Disabled</key><true/>"));
    folder.write("agents/plain.plist", plist(text("Label", "com.plain") + "<key>RunAtLoad</key><true/>"));
    auto items = readAgents({"com.listed"});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].isDisabled);
    EXPECT_TRUE(items[1].isDisabled);
    EXPECT_FALSE(items[2].isDisabled);
    EXPECT_TRUE(items[2].runsAtLoad);
}

TEST(StartupItemsReader, ParseDisabledKeepsOnlySwitchedOffLabels)
{
    // A line counts when it has exactly one arrow and its right side, once trimmed, is disabled or
    // true. Quotes and spaces around the label are dropped, so com.e is kept although it has no
    // quotes, while com.f fails over its second arrow.
    const std::string output = "disabled services = {\n"
                               "\t\"com.a\" => disabled\n"
                               "\t\"com.b\" => enabled\n"
                               "\t\"com.c\" => true\n"
                               "\t\"com.d\" => false\n"
                               "\tcom.e=>  disabled  \n"
                               "\t\"com.f\" => disabled => extra\n"
                               "no arrow here\n"
                               "\n}\n";
    EXPECT_EQ(StartupItemsReader::parseDisabled(output), (std::set<std::string>{"com.a", "com.c", "com.e"}));
    EXPECT_TRUE(StartupItemsReader::parseDisabled("").empty());
}

// notes-sync and tracker-extra come from the autostart files, so they remain when launchctl cannot
// be started; only the two com.example labels depend on its answer.
TEST(StartupItemsReader, ReadDisabledJoinsBothLaunchdDomainsAndHiddenAutostartEntries)
{
    auto environment = fixtureEnvironment(kMachine);
    environment.launchctl = kFakeLaunchctl;
    StartupItemsReader reader(environment);
    EXPECT_EQ(reader.readDisabled(), (std::set<std::string>{"com.example.agent", "com.example.daemon",
                                                            "notes-sync", "tracker-extra"}));

    // Called this way, read finds the switched-off labels itself, so the agent that its own file
    // leaves on is now off. The null argument is the app lookup, which this check does not need.
    auto items = reader.read(nullptr);
    EXPECT_TRUE(find(items, "com.example.agent", Scope::userAgent)->isDisabled);

    environment.launchctl = "/nonexistent/launchctl"; // cannot start: no launchd label is known to be off
    EXPECT_EQ(StartupItemsReader(environment).readDisabled(),
              (std::set<std::string>{"notes-sync", "tracker-extra"}));
}

// Changes run against a private copy of the fixture machine and a fake systemctl that logs its arguments.
class StartupChanges : public ::testing::Test {
protected:
    // The log path is set before the scripts are written because it becomes part of their text.
    // Both scripts exit with 0, so a false from the reader stems from its own checks and not from
    // a failed tool. Each call adds one line with its arguments joined by spaces.
    void SetUp() override
    {
        folder.copyTree(kMachine, "machine");
        log = folder.path() + "/tool.log";
        auto environment = fixtureEnvironment(folder.path() + "/machine");
        environment.systemctl =
            folder.write("bin/systemctl", "#!/bin/sh\necho \"$@\" >> " + log + "\nexit 0\n", true);
        environment.launchctl =
            folder.write("bin/launchctl", "#!/bin/sh\necho \"$@\" >> " + log + "\nexit 0\n", true);
        reader = std::make_unique<StartupItemsReader>(environment);
        items = reader->read(nullptr);
        std::filesystem::remove(log); // the read asked launchctl for its switched-off lists
    }
    // The reference points into items and shows the state at the time of that read. After a change
    // the tests read again to see the new state, and assigning a new list to items ends the
    // references taken before.
    const StartupItem& item(const std::string& label, Scope scope = Scope::userAgent)
    {
        const StartupItem* found = find(items, label, scope);
        EXPECT_NE(found, nullptr) << label;
        return *found;
    }
    std::string toolLog() const { return testing::readText(log); }

    TemporaryFolder folder;
    std::string log;
    std::unique_ptr<StartupItemsReader> reader;
    std::vector<StartupItem> items;
};

// systemctl takes what follows -- as a name, so a unit name that starts with a dash cannot act as
// an option. Comparing the whole log also shows that no other call was made.
TEST_F(StartupChanges, UserUnitIsSwitchedWithTheNameAfterTheOptionEnd)
{
    EXPECT_TRUE(reader->setEnabled(false, item("backup.service")));
    EXPECT_TRUE(reader->setEnabled(true, item("cleanup.service")));
    EXPECT_EQ(toolLog(), "--user disable -- backup.service\n--user enable -- cleanup.service\n");
}

TEST_F(StartupChanges, RefusedChangesRunNothing)
{
    // These are copies, so the altered labels do not reach the shared list. All else is taken from
    // a unit that may be switched, which leaves the label as the only ground for refusal.
    StartupItem optionLike = item("backup.service");
    optionLike.label = "--root=.service"; // a name from a user-writable file that reads as an option
    StartupItem pathLike = item("backup.service");
    // The slashes make this a path leading out of a folder instead of a plain unit name.
    pathLike.label = "../../x.service";

    EXPECT_FALSE(reader->setEnabled(false, item("ssh.service", Scope::systemDaemon)));
    EXPECT_FALSE(reader->setEnabled(false, item("print-applet", Scope::systemAgent)));
    EXPECT_FALSE(reader->setEnabled(false, optionLike));
    EXPECT_FALSE(reader->setEnabled(false, pathLike));
    // The user's link to a unit the machine also switches on for everyone: acting would reach the machine's
    // unit.
    EXPECT_FALSE(reader->setEnabled(false, item("pipewire.service")));
    EXPECT_FALSE(reader->moveToTrash(item("ssh.service", Scope::systemDaemon)));
    // A user item whose file is the machine's (a linked vendor unit) is never trashed.
    EXPECT_FALSE(reader->moveToTrash(item("pipewire.service")));
    // The return values alone do not show that no tool ran, so the log has to be empty too.
    EXPECT_EQ(toolLog(), "");
}

TEST_F(StartupChanges, UserItemShadowingAMachineItemIsNotSwitched)
{
    // The user's own file of a unit the machine ships under the same name.
    EXPECT_FALSE(reader->setEnabled(false, item("pipewire-pulse.service")));
    // The user's tracker-extra entry carries the id of the machine-wide entry.
    EXPECT_FALSE(reader->setEnabled(true, item("tracker-extra")));
    // Written after SetUp has read the items, so the refusal needs a look at the machine's folders
    // at the time of the change; the list read before does not hold this entry. The match is by
    // the Label inside the file, as the file name is a different one.
    folder.write(
        "machine/Library/LaunchAgents/shadow.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Label</key><string>com.example.agent"
        "</string></dict></plist>");
    EXPECT_FALSE(reader->setEnabled(true, item("com.example.agent")));
    EXPECT_EQ(toolLog(), "");
}

// Unlike pipewire.service, this unit is not switched on by the machine for everyone, so the change
// stays with the user. Switching and trashing follow different rules: the first concerns the
// user's link, the second would move the machine's own file.
TEST_F(StartupChanges, UsersLinkToAMachineUnitIsSwitchedForTheUserOnly)
{
    EXPECT_EQ(item("syncthing.service").plistPath,
              folder.path() + "/machine/usr/lib/systemd/user/syncthing.service");
    EXPECT_TRUE(reader->setEnabled(false, item("syncthing.service")));
    EXPECT_FALSE(reader->moveToTrash(item("syncthing.service"))); // the file is the machine's
    EXPECT_EQ(toolLog(), "--user disable -- syncthing.service\n");
}

// The target is built from gui, the uid set in fixtureEnvironment and the label, so the change
// holds for this user alone.
TEST_F(StartupChanges, LaunchdAgentIsSwitchedInTheUsersDomain)
{
    EXPECT_TRUE(reader->setEnabled(false, item("com.example.agent")));
    EXPECT_EQ(toolLog(), "disable gui/501/com.example.agent\n");
}

TEST_F(StartupChanges, AutostartEntryIsSwitchedInItsOwnFile)
{
    const StartupItem& notes = item("notes-sync");
    ASSERT_TRUE(notes.isDisabled);
    EXPECT_TRUE(reader->setEnabled(true, notes));
    std::string text = testing::readText(notes.plistPath);
    // Hidden and the GNOME key can each switch an entry off, so both have to be turned for it to
    // be on. The Exec line shows that other content survives the rewrite.
    EXPECT_NE(text.find("Hidden=false\n"), std::string::npos);
    EXPECT_NE(text.find("X-GNOME-Autostart-enabled=true\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=/opt/notes/bin/notes-sync --background\n"), std::string::npos);
    EXPECT_FALSE(find(reader->read(nullptr), "notes-sync", Scope::userAgent)->isDisabled);

    // notes still carries isDisabled = true from the first read, although the file now says
    // otherwise. setEnabled must write all the same, so it cannot skip the work on the strength of
    // the item passed in.
    EXPECT_TRUE(reader->setEnabled(false, notes));
    EXPECT_TRUE(find(reader->read(nullptr), "notes-sync", Scope::userAgent)->isDisabled);
}

TEST_F(StartupChanges, TrashKeepsWhatAFileManagerNeedsToRestore)
{
    // The item keeps its old path after the move, which lets the test check that the file is gone
    // from there and that the info file records that place.
    const StartupItem& cleanup = item("cleanup.service");
    ASSERT_TRUE(reader->moveToTrash(cleanup));
    const std::string trash = folder.path() + "/machine/home/user/.local/share/Trash";
    EXPECT_FALSE(std::filesystem::exists(cleanup.plistPath));
    EXPECT_TRUE(std::filesystem::exists(trash + "/files/cleanup.service"));
    std::string info = testing::readText(trash + "/info/cleanup.service.trashinfo");
    // Searching backwards with start position 0 tests for a prefix. The comparison ends at
    // DeletionDate= because the time after it differs from run to run.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + cleanup.plistPath + "\nDeletionDate=", 0), 0u) << info;
}

// A key that exists is replaced where it stands; a missing one is added at the end of its group,
// before the next header. The same key under [Desktop Action New] belongs to another group and has
// to keep its value.
TEST(StartupItemsReader, DesktopKeyIsReplacedInItsGroupOnly)
{
    const std::string text = "[Desktop Entry]\nName=A\nHidden=true\n\n[Desktop Action New]\nHidden=true\n";
    EXPECT_EQ(StartupItemsReader::withDesktopKey(text, "Hidden", "false"),
              "[Desktop Entry]\nName=A\nHidden=false\n\n[Desktop Action New]\nHidden=true\n");
    EXPECT_EQ(StartupItemsReader::withDesktopKey("[Desktop Entry]\nName=A\n[Other]\n", "Hidden", "true"),
              "[Desktop Entry]\nName=A\nHidden=true\n[Other]\n");
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// The real machine: the system's switched-on services come from its wants folders, read from where systemd
// keeps the unit files, and every item names a file that exists.
TEST(StartupItemsReaderOnThisMachine, ReadsTheSystemsUnitsAndEntries)
{
    // How much is checked depends on the machine: without links in the wants folders the second
    // loop has no turns, and the first loop alone decides.
    StartupItemsReader reader(StartupItemsReader::machine());
    auto items = reader.read(StartupItemsReader::desktopAppLookup("/", StartupItemsReader::machine().home));
    for (const auto& item : items) {
        EXPECT_FALSE(item.label.empty());
        EXPECT_TRUE(std::filesystem::exists(item.plistPath)) << item.plistPath;
    }
    for (const auto& wanted : UnitDomain::linkedFrom("/etc/systemd/system")) {
        // A link may name a unit for which no unit file is found; there is no file to read then,
        // so no item is expected.
        if (!UnitDomain::system("/").unitFile(wanted))
            continue;
        const StartupItem* item = find(items, wanted, Scope::systemDaemon);
        ASSERT_NE(item, nullptr) << wanted;
        EXPECT_TRUE(item->runsAtLoad) << wanted;
        EXPECT_FALSE(item->canChange());
    }
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// ~/.config/autostart linked to a folder outside home: its entries are listed, but neither switched (which
// rewrites the file) nor moved to the Trash, as that would reach a file outside home.
TEST_F(StartupChanges, ALinkedFolderInsideHomeDoesNotLetAFileOutsideHomeBeChanged)
{
    const std::string autostart = folder.path() + "/machine/home/user/.config/autostart";
    // The order matters: the entries are copied out before the folder is removed, and only then
    // can the link take its place. The items are read again afterwards because those from SetUp
    // were taken while the folder was still a real one.
    folder.copyTree(autostart, "outside");
    std::filesystem::remove_all(autostart);
    folder.link("machine/home/user/.config/autostart", folder.path() + "/outside");
    items = reader->read(nullptr);
    const StartupItem& notes = item("notes-sync");
    std::string before = testing::readText(folder.path() + "/outside/notes-sync.desktop");
    EXPECT_FALSE(reader->moveToTrash(notes));
    // Asking for the opposite of the present state makes this a real change, so the refusal cannot
    // be mistaken for having nothing to do.
    EXPECT_FALSE(reader->setEnabled(!notes.isDisabled, notes));
    EXPECT_EQ(testing::readText(folder.path() + "/outside/notes-sync.desktop"), before);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/machine/home/user/.local/share/Trash/files/notes-sync.desktop"));
}

// The rewrite's temporary file had one fixed name: a crash between create and rename left it behind and every
// later switch of that entry failed.
TEST_F(StartupChanges, ALeftoverTemporaryFileDoesNotBlockTheNextSwitch)
{
    const StartupItem& notes = item("notes-sync");
    const std::string autostart = folder.path() + "/machine/home/user/.config/autostart";
    folder.write("machine/home/user/.config/autostart/.notes-sync.desktop.quorvel-new", "left by a crash");
    EXPECT_TRUE(reader->setEnabled(true, notes));
    EXPECT_TRUE(reader->setEnabled(false, notes));
    // Counts the names with this prefix whatever their ending. One is the file written above; a
    // second would mean that a switch left its own temporary file behind.
    int temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(autostart))
        temporaries += entry.path().filename().string().starts_with(".notes-sync.desktop.quorvel-");
    EXPECT_EQ(temporaries, 1) << "only the old leftover";
}

} // namespace
} // namespace quorvel
