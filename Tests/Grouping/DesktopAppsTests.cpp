/*
 * Follows Linux desktop entries from text to rows: an entry is parsed, the catalog gives its app a
 * path that stands in for a bundle, the rules map executables and process ids to that path, and
 * the info provider describes it. The grouper then joins both into rows. The catalog is loaded
 * from a fixture tree passed as root, so installed programs do not matter, except in the last
 * test, which reads the real machine.
 */
#include "Platform/Bundles/AppScope.hpp"
#include "Platform/Bundles/DesktopAppCatalog.hpp"
#include "Platform/Bundles/DesktopAppRules.hpp"
#include "Platform/Bundles/DesktopBundleInfoProvider.hpp"
#include "QuorvelCore/Grouping/Grouper.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;

namespace {

const std::string root = std::string(QUORVEL_FIXTURES_DIR) + "/Grouping/desktop-root";

// Loads the fixture tree afresh at each call; the shared pointer lets the rules and the info
// provider work on one catalog. The personal data folder is listed ahead of the system's, and its
// entries take precedence.
std::shared_ptr<const DesktopAppCatalog> fixtureCatalog()
{
    DesktopAppCatalog::Options options;
    options.root = root;
    options.dataFolders = {"/home/user/.local/share", "/usr/share", "/var/lib/flatpak/exports/share",
                           "/var/lib/snapd/desktop"};
    options.programFolders = {"/usr/bin"};
    return std::make_shared<DesktopAppCatalog>(DesktopAppCatalog::load(options));
}

} // namespace

TEST(DesktopEntry, SplitsExecByTheQuotingRules)
{
    using Arguments = std::vector<std::string>;
    // Field codes are dropped, not filled in: a lone %F leaves no argument at all, while --x=%u
    // keeps its fixed part. A doubled percent sign stands for one.
    EXPECT_EQ(DesktopEntry::splitExec("vim %F"), (Arguments{"vim"}));
    EXPECT_EQ(DesktopEntry::splitExec("\"/opt/My App/run\" --x=%u 100%%"),
              (Arguments{"/opt/My App/run", "--x=", "100%"}));
    // With the C++ escapes undone, the line reads sh -c "echo \"hi\"". The quoted part stays one
    // argument and its inner quotes lose their backslashes.
    EXPECT_EQ(DesktopEntry::splitExec("sh -c \"echo \\\"hi\\\"\""), (Arguments{"sh", "-c", "echo \"hi\""}));
    auto entry =
        DesktopEntry::parse("[Desktop Entry]\nType=Application\nName=Calc\nExec=env A=1 B=2 calc\n", "calc");
    ASSERT_TRUE(entry);
    // env and its assignments A=1 and B=2 are skipped, or the app would be taken for env.
    EXPECT_EQ(entry->program(), "calc");
    // An entry needs Type=Application, and its keys must stand under [Desktop Entry]; the next
    // line breaks the second rule.
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nType=Link\nName=Site\nExec=x\n", "site"));
    EXPECT_FALSE(DesktopEntry::parse("[Other]\nType=Application\nName=X\nExec=x\n", "x"));
}

TEST(DesktopAppCatalog, GivesEachAppABundlePath)
{
    auto catalog = fixtureCatalog();
    struct Case {
        std::string id;
        std::string bundlePath;
        std::optional<std::string> executable;
    };
    // The executable is empty where no single file identifies the app. An entry run through an
    // interpreter is then represented by its .desktop file, and a Flatpak or snap app by its
    // install folder.
    const Case cases[] = {
        // An app's own folder holds its helpers.
        {"firefox-esr", "/usr/lib/firefox-esr", "/usr/lib/firefox-esr/firefox-esr"},
        {"google-chrome", "/opt/google/chrome", "/opt/google/chrome/chrome"}, // through the /usr/bin link
        // A shared folder cannot stand for one app: the executable does.
        {"btop", "/usr/bin/btop", "/usr/bin/btop"},
        {"org.gnome.Calculator", "/usr/bin/gnome-calculator", "/usr/bin/gnome-calculator"},
        {"kde-org.kde.konsole", "/usr/bin/konsole", "/usr/bin/konsole"},
        {"appimagekit-tool", "/home/user/Applications/Tool.AppImage",
         "/home/user/Applications/Tool.AppImage"},
        // Started through an interpreter: only its unit finds it.
        {"org.gnome.Meld", "/usr/share/applications/org.gnome.Meld.desktop", std::nullopt},
        {"python3.11", "/usr/share/applications/python3.11.desktop", std::nullopt},
        {"org.foo.Foo", "/var/lib/flatpak/app/org.foo.Foo", std::nullopt},
        {"spotify_spotify", "/snap/spotify", std::nullopt},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.id);
        const DesktopApp* app = catalog->appWithID(item.id);
        // An unknown id gives a null pointer, so this has to stop the test before app is used.
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->bundlePath, item.bundlePath);
        EXPECT_EQ(app->executable, item.executable);
    }
    // The user's entry overrides the system's; a missing TryExec or Hidden=true leaves the entry out.
    EXPECT_EQ(catalog->appWithID("vim")->entry.name, "My Vim");
    EXPECT_EQ(catalog->appWithID("missing"), nullptr);
    EXPECT_EQ(catalog->appWithID("hidden"), nullptr);
}

TEST(DesktopAppRules, FindTheAppOfAnExecutable)
{
    DesktopAppRules rules(fixtureCatalog(), root);
    using Path = std::optional<std::string>;
    EXPECT_EQ(rules.outermostApp("/usr/lib/firefox-esr/firefox-esr"), Path("/usr/lib/firefox-esr"));
    // Not the app's own executable, but it lies in the app's folder, which is enough.
    EXPECT_EQ(rules.outermostApp("/opt/google/chrome/chrome_crashpad_handler"), Path("/opt/google/chrome"));
    EXPECT_EQ(rules.outermostApp("/usr/bin/vim"), Path("/usr/bin/vim"));
    // The revision folder 71 is left out of the answer, so the app keeps one path across updates.
    EXPECT_EQ(rules.outermostApp("/snap/spotify/71/usr/share/spotify/spotify"), Path("/snap/spotify"));
    // No app in the catalog owns this folder, so only the file name can match. It has to be the
    // full name, though its case is ignored, as the next line shows.
    EXPECT_EQ(rules.outermostApp("/tmp/.mount_x/firefox"), std::nullopt);
    EXPECT_EQ(rules.outermostApp("/tmp/.mount_x/FIREFOX-ESR"), Path("/usr/lib/firefox-esr")); // window class
    EXPECT_EQ(rules.outermostApp("/usr/bin/bash"), std::nullopt);
    // Paths of macOS bundles still resolve, although the catalog has no entry for them.
    EXPECT_EQ(rules.outermostApp("/Applications/Foo.app/Contents/MacOS/Foo"), Path("/Applications/Foo.app"));

    EXPECT_TRUE(rules.isMainExecutable("/usr/lib/firefox-esr/firefox-esr", "/usr/lib/firefox-esr"));
    // Being in the app's folder makes a program part of the app, not its main executable.
    EXPECT_FALSE(rules.isMainExecutable("/usr/lib/firefox-esr/updater", "/usr/lib/firefox-esr"));
    // An empty description is enough here because the catalog knows the executable. For the macOS
    // bundle below, the path is built from the executable name in the description.
    EXPECT_EQ(rules.mainExecutable("/opt/google/chrome", BundleInfo{}), Path("/opt/google/chrome/chrome"));
    EXPECT_EQ(rules.mainExecutable("/Applications/Foo.app", BundleInfo{"Foo", {}, "Foo", false}),
              Path("/Applications/Foo.app/Contents/MacOS/Foo"));

    // A process id can find apps that a path cannot: 300 resolves to an app started through an
    // interpreter, whose bundle path is its .desktop file.
    EXPECT_EQ(rules.appOfProcess(100), Path("/usr/lib/firefox-esr"));
    EXPECT_EQ(rules.appOfProcess(200), Path("/var/lib/flatpak/app/org.foo.Foo"));
    EXPECT_EQ(rules.appOfProcess(300), Path("/usr/share/applications/org.gnome.Meld.desktop"));
    EXPECT_EQ(rules.appOfProcess(400), std::nullopt);
    EXPECT_EQ(rules.appOfProcess(999), std::nullopt);
}

TEST(AppScope, ReadsTheAppUnitOfACgroup)
{
    using IDs = std::vector<std::string>;
    // The first case loses "app-" and the trailing "-4242", and \x2d, systemd's escape for a
    // hyphen, is undone, leaving gnome-firefox-esr. The first part may be a launcher or belong to
    // the id, so both readings are offered, the shorter one first. A snap unit yields name_app,
    // the form of the snap ids in the catalog. Units that are not apps give an empty list.
    const std::pair<std::string, IDs> cases[] = {
        {"0::/user.slice/app.slice/app-gnome-firefox\\x2desr-4242.scope",
         {"firefox-esr", "gnome-firefox-esr"}},
        {"0::/user.slice/app.slice/app-org.gnome.Terminal-12.scope", {"org.gnome.Terminal"}},
        {"0::/app.slice/app-kde-org.kde.dolphin@0a1b.service", {"org.kde.dolphin", "kde-org.kde.dolphin"}},
        {"0::/app.slice/snap.code-insiders.code-insiders-0a1b2c3d-1111-2222-3333-444455556666.scope",
         {"code-insiders_code-insiders"}},
        // A terminal's shells run in units of their own inside the terminal's slice.
        {"0::/app.slice/app-org.gnome.Terminal.slice/vte-spawn-1.scope", {"org.gnome.Terminal"}},
        {"0::/app.slice/dev-server.service", {}},
        {"0::/system.slice/cron.service", {}},
        {"0::/", {}},
    };
    for (const auto& [cgroup, ids] : cases) {
        SCOPED_TRACE(cgroup);
        EXPECT_EQ(AppScope::candidateIDs(cgroup), ids);
    }
}

TEST(DesktopBundleInfoProvider, DescribesDesktopAppsAndBundles)
{
    DesktopBundleInfoProvider provider(fixtureCatalog());
    EXPECT_EQ(provider.info("/usr/lib/firefox-esr"),
              (BundleInfo{"Firefox ESR", "firefox-esr", "firefox-esr", false}));
    // The true flag marks an agent, which is what keeps this entry out of the app rows in the
    // grouping test below.
    EXPECT_EQ(provider.info("/usr/bin/konsole"),
              (BundleInfo{"Konsole", "kde-org.kde.konsole", "konsole", true}));
    // The catalog does not know this path, so the answer comes from the bundle's Info.plist.
    EXPECT_EQ(provider.info(std::string(QUORVEL_FIXTURES_DIR) + "/Grouping/apps/Foo.app")->bundleID,
              "com.example.foo");
    EXPECT_EQ(provider.info("/nowhere/at/all"), std::nullopt);
}

TEST(DesktopAppRules, GroupDesktopAppsIntoRows)
{
    auto catalog = fixtureCatalog();
    // The rules and the provider share a catalog, so each path the rules return is one the
    // provider can describe.
    Grouper grouper(ProcessGuide::empty(), std::make_shared<DesktopBundleInfoProvider>(catalog),
                    std::make_shared<DesktopAppRules>(catalog, root));
    // The name is the last path component; without a slash, npos + 1 wraps to 0 and the whole path
    // is kept.
    auto sample = [](int pid, int ppid, std::string path) {
        ProcessSample process;
        process.pid = pid;
        process.ppid = ppid;
        process.uid = 1000;
        process.startTime = static_cast<std::uint64_t>(pid);
        process.name = path.substr(path.find_last_of('/') + 1);
        process.path = path;
        return process;
    };
    // The child 501 comes before its parent 500, so the result cannot depend on parents being
    // listed first.
    auto rows = grouper.group({sample(501, 500, "/usr/lib/firefox-esr/glxtest"),
                               sample(500, 1, "/usr/lib/firefox-esr/firefox-esr"),
                               sample(300, 1, "/usr/bin/python3.11"), // Meld, known by its unit
                               sample(502, 1, "/usr/bin/vim"), sample(503, 1, "/usr/bin/konsole")},
                              {}, {});
    // Returns a pointer into rows, valid as long as rows is not changed, or null when no row has
    // the id.
    auto row = [&](const std::string& id) -> const AppGroup* {
        for (const AppGroup& item : rows)
            if (item.id == id)
                return &item;
        return nullptr;
    };
    ASSERT_TRUE(row("firefox-esr"));
    EXPECT_EQ(row("firefox-esr")->processes.size(), 2u);
    EXPECT_EQ(row("firefox-esr")->mainPID, 500);
    EXPECT_EQ(row("firefox-esr")->name, "Firefox ESR");
    ASSERT_TRUE(row("org.gnome.Meld"));
    EXPECT_EQ(row("org.gnome.Meld")->mainPID, 300);
    ASSERT_TRUE(row("vim"));
    EXPECT_EQ(row("vim")->name, "My Vim");
    // A hidden entry under a system folder is an agent, not an app row; a person's copy of it is still
    // theirs, not the system's.
    EXPECT_EQ(row("kde-org.kde.konsole"), nullptr);
    // The process is not lost: it gets a row keyed by its executable's path instead.
    EXPECT_TRUE(row("exe:/usr/bin/konsole"));
}

TEST(DesktopAppCatalog, LoadsThisMachinesEntries)
{
    // Assumes nothing about what is installed, and no entries at all would pass too. Two entries
    // may share a bundle path, so the look-up is compared by path and not by id.
    auto catalog = DesktopAppCatalog::load(DesktopAppCatalog::systemOptions());
    for (const DesktopApp& app : catalog.apps()) {
        EXPECT_FALSE(app.bundlePath.empty()) << app.entry.id;
        EXPECT_EQ(catalog.appAtBundlePath(app.bundlePath)->bundlePath, app.bundlePath);
    }
}
