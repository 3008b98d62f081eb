/*
 * Reads and writes settings through the typed keys, against a store on a file in a test folder.
 * The tests put raw values into the store by name and read them back through the key, which
 * answers with its default for a value it does not accept. A wrong value therefore changes what is
 * read, not what is stored. The last test opens the same file a second time to see what was really
 * written.
 */
#include "Platform/Settings/SettingKeys.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "SettingsTestFolder.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
namespace keys = quorvel::SettingKeys;

namespace {

// The folder is declared first because the store's path is built from it, and members are
// initialised in order of declaration.
struct Store {
    SettingsTestFolder folder;
    SettingsStore store{folder.root / "settings.json"};
};

} // namespace

TEST(SettingKeys, AFreshStoreReadsEveryDefault)
{
    Store fresh;
    const SettingsStore& s = fresh.store;
    EXPECT_EQ(keys::settingsTab.read(s), "general");
    EXPECT_EQ(keys::checkEvery.read(s), 2);
    // The 2 above comes from the key itself; reading a default does not put it into the store.
    EXPECT_FALSE(keys::checkEvery.stored(s));
    EXPECT_TRUE(keys::showInDock.read(s));
    EXPECT_FALSE(keys::onboarded.read(s));
    EXPECT_TRUE(keys::statusIconShow.read(s));
    for (std::string_view kind : {"cpu", "memory", "temperature", "fans", "battery"}) {
        EXPECT_FALSE(keys::readBool(s, keys::readoutKey(kind), false)) << kind;
        EXPECT_EQ(keys::readReadoutStyle(s, kind), "text") << kind;
    }
    EXPECT_EQ(keys::readReadoutStyle(s, "network"), "graph");
    EXPECT_EQ(keys::readReadoutStyle(s, "graphics"), "graph");
    EXPECT_EQ(keys::alertDelivery.read(s), "notch");
    EXPECT_FALSE(keys::alertSound.read(s));
    EXPECT_TRUE(keys::pauseDuringFocus.read(s));
    EXPECT_FALSE(keys::integrationsMcp.read(s));
    EXPECT_FALSE(keys::helperWanted.read(s));
    EXPECT_TRUE(keys::fansQuietOnBattery.read(s));
    EXPECT_TRUE(keys::fansCoolWhileBuilding.read(s));
    EXPECT_FALSE(keys::soundPerAppVolume.read(s));
    EXPECT_FALSE(keys::agentsShowLimits.read(s));
    EXPECT_FALSE(keys::storageAppsBytes.read(s));
    EXPECT_FALSE(keys::storageAppsAt.read(s));
}

TEST(SettingKeys, TheTableNamesTheStoredKeysAsOtherProgramsKnowThem)
{
    // These names are what lies in the settings file, so a changed one would no longer find values
    // saved before. The last one differs from its constant, fansCoolWhileBuilding, and has to stay
    // that way for the same reason.
    EXPECT_EQ(keys::integrationsMcp.name, "integrations.mcp");
    EXPECT_EQ(keys::readoutKey("cpu"), "readout.cpu");
    EXPECT_EQ(keys::readoutStyleKey("network"), "readout.network.style");
    EXPECT_EQ(keys::flagKey("fanControl"), "flag.fanControl");
    EXPECT_EQ(keys::mainWindowFrame.name, "NSWindow Frame main");
    EXPECT_EQ(keys::fansCoolWhileBuilding.name, "fans.coolWhileXcodeBuilds");
}

// The sampling period accepts 2, 5 and 10 only; the stored number stays readable for the page's title.
TEST(SettingKeys, CheckEveryAcceptsOnlyTheOfferedPeriods)
{
    struct Case {
        json::Value stored;
        double period;
    };
    // 3, 7 and 2.5 are numbers that are not offered, "5" and true are not numbers at all, and each
    // of them reads as 2.
    const Case cases[] = {{5, 5}, {10, 10}, {2, 2}, {3, 2}, {7, 2}, {2.5, 2}, {"5", 2}, {true, 2}, {-5, 2}};
    for (const Case& c : cases) {
        Store s;
        s.store.set("checkEvery", c.stored);
        EXPECT_EQ(keys::checkEvery.read(s.store), c.period) << c.stored.dump();
    }
    Store s;
    // Writing does not check the value: 7 is stored as it is, though read() would give 2.
    keys::checkEvery.write(s.store, 7);
    EXPECT_EQ(keys::checkEvery.stored(s.store), 7);
}

// A Boolean that defaults to on is off only for a stored false; one that defaults to off reads loosely.
TEST(SettingKeys, BooleansFallBackByTheirDefault)
{
    struct Case {
        json::Value stored;
        bool onByDefault;
        bool offByDefault;
    };
    // The stored 0 shows the difference: a setting that is on by default stays on, since 0 is not
    // false, while one that is off by default reads it as off. "NO" splits the same way, and "YES"
    // reads as on for both.
    const Case cases[] = {
        {false, false, false}, {true, true, true}, {0, true, false}, {1, true, true},
        {"NO", true, false},   {"YES", true, true}, {"true", true, true}, {json::Value::array(), true, false},
    };
    for (const Case& c : cases) {
        Store s;
        s.store.set("pauseDuringFocus", c.stored);
        s.store.set("alertSound", c.stored);
        EXPECT_EQ(keys::pauseDuringFocus.read(s.store), c.onByDefault) << c.stored.dump();
        EXPECT_EQ(keys::alertSound.read(s.store), c.offByDefault) << c.stored.dump();
    }
}

TEST(SettingKeys, ChoicesReadAnyOtherValueAsTheirDefault)
{
    Store s;
    for (const json::Value& stored : {json::Value("banner"), json::Value(1), json::Value("Notch")}) {
        s.store.set("alertDelivery", stored);
        EXPECT_EQ(keys::alertDelivery.read(s.store), "notch") << stored.dump();
    }
    keys::alertDelivery.write(s.store, "notificationCenter");
    EXPECT_EQ(keys::alertDelivery.read(s.store), "notificationCenter");

    // The same unknown style falls back to graph for network and to text for cpu, as the default
    // depends on the kind.
    s.store.set("readout.network.style", "bars");
    s.store.set("readout.cpu.style", "bars");
    EXPECT_EQ(keys::readReadoutStyle(s.store, "network"), "graph");
    EXPECT_EQ(keys::readReadoutStyle(s.store, "cpu"), "text");
    s.store.set("readout.cpu.style", "graph");
    EXPECT_EQ(keys::readReadoutStyle(s.store, "cpu"), "graph");

    s.store.set("settings.tab", "nowhere");
    EXPECT_EQ(keys::settingsTab.read(s.store), "general");
    keys::settingsTab.write(s.store, "privacy");
    EXPECT_EQ(keys::settingsTab.read(s.store), "privacy");
}

// Launch arguments read above the file for this run and are never written, even when a setting is.
TEST(SettingKeys, LaunchArgumentsAreNeverPersisted)
{
    Store s;
    s.store.setLaunchArguments({"-qv.settings", "integrations", "-qv.screen", "alerts", "-checkEvery", "10"});
    // These writes save the file while the arguments are in force, which is when they could slip
    // into it.
    keys::settingsTab.write(s.store, "integrations");
    keys::alertSound.write(s.store, true);
    EXPECT_EQ(s.store.string("qv.screen"), "alerts");
    // The argument arrives as the text "10", and text is not an accepted period, so the default is
    // read.
    EXPECT_EQ(keys::checkEvery.read(s.store), 2);

    SettingsStore reopened(s.store.file());
    EXPECT_FALSE(reopened.has("qv.settings"));
    EXPECT_FALSE(reopened.has("qv.screen"));
    EXPECT_FALSE(reopened.has("checkEvery"));
    EXPECT_EQ(keys::settingsTab.read(reopened), "integrations");
    const std::string text = SettingsTestFolder::readText(s.store.file());
    EXPECT_EQ(text.find("qv."), std::string::npos) << text;
}
