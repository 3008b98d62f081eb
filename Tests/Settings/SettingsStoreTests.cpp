#include "Platform/Settings/LaunchArguments.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "SettingsTestFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

} // namespace

TEST(SettingsStore, WritesAPrivateJsonFileAtomicallyAndReadsItBack)
{
    SettingsTestFolder folder;
    fs::path file = folder.root / "config" / "Quorvel" / "settings.json";
    SettingsStore store(file);
    EXPECT_FALSE(store.has("checkEvery"));

    ASSERT_TRUE(store.set("checkEvery", 5));
    ASSERT_TRUE(store.set("alertRules", json::Value::array({{{"id", "cpu.app"}, {"enabled", true}}})));
    ASSERT_TRUE(store.set("flag.nettop", false));
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left beside the settings";

    auto onDisk = json::parse(SettingsTestFolder::readText(file));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ((*onDisk)["checkEvery"], 5);
    EXPECT_EQ((*onDisk)["flag.nettop"], false);

    SettingsStore reopened(file); // the companion tool opening the app's settings
    EXPECT_EQ(reopened.number("checkEvery"), 5.0);
    EXPECT_EQ(reopened.object("alertRules"), store.object("alertRules"));
    EXPECT_FALSE(reopened.boolValue("flag.nettop"));

    EXPECT_TRUE(store.remove("checkEvery"));
    EXPECT_FALSE(store.has("checkEvery"));
    EXPECT_FALSE(SettingsStore(file).has("checkEvery"));
}

TEST(SettingsStore, RefusesNonFiniteNumbersAndKeepsValuesWhenTheFileCannotBeWritten)
{
    SettingsTestFolder folder;
    SettingsStore store(folder.root / "settings.json");
    EXPECT_FALSE(store.set("storage.appsBytes", std::nan("")));
    EXPECT_FALSE(store.set("list", json::Value::array({1.0, INFINITY})));
    EXPECT_FALSE(store.has("storage.appsBytes"));
    EXPECT_FALSE(store.has("list"));

    SettingsTestFolder::writeText(folder.root / "blocker", "a file where the folder should be");
    SettingsStore unwritable(folder.root / "blocker" / "settings.json");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(unwritable.set("onboarded", true));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("Quorvel: couldn't save settings to ", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_EQ(unwritable.boolean("onboarded"), true) << "kept for this run";
}

TEST(SettingsStore, AFileThatIsNotAJsonObjectReadsAsEmpty)
{
    SettingsTestFolder folder;
    for (const char* text : {"", "not json", "[1,2]", "42", "{\"a\":"}) {
        SettingsTestFolder::writeText(folder.root / "settings.json", text);
        testing::internal::CaptureStderr();
        SettingsStore store(folder.root / "settings.json");
        EXPECT_FALSE(store.has("a")) << text;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("isn't a readable JSON object"),
                  std::string::npos);
    }
}

TEST(LaunchArguments, TakesEachQvKeyWithTheArgumentAfterIt)
{
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::string, std::less<>> settings;
    };
    const Case cases[] = {
        {{}, {}},
        {{"-qv.screen", "heat"}, {{"qv.screen", "heat"}}},
        {{"--mcp", "-qv.popover", "YES", "file.txt"}, {{"qv.popover", "YES"}}},
        {{"-qv.select", "-5"}, {{"qv.select", "-5"}}},
        {{"-qv.screen", "cpu", "-qv.screen", "heat"}, {{"qv.screen", "heat"}}},
        {{"-qv.screen"}, {}},
        {{"-qv.", "x", "-flag.nettop", "NO", "qv.screen", "cpu"}, {}},
        {{"-qv.ask", "why | what", "-qv.report", ""}, {{"qv.ask", "why | what"}, {"qv.report", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LaunchArguments::parse(c.arguments), c.settings) << testing::PrintToString(c.arguments);

    const char* argv[] = {"/opt/Quorvel", "-qv.mode", "dark"};
    EXPECT_EQ(LaunchArguments::parse(3, argv).at("qv.mode"), "dark");
}

TEST(SettingsStore, LaunchArgumentsReadFirstAndAreNeverWritten)
{
    SettingsTestFolder folder;
    fs::path file = folder.root / "settings.json";
    SettingsTestFolder::writeText(file, R"({"qv.popover": false, "qv.interval": 3})");
    SettingsStore store(file);
    store.setLaunchArguments({"-qv.popover", "YES", "-qv.interval", "5"});

    EXPECT_TRUE(store.boolValue("qv.popover"));
    EXPECT_EQ(store.string("qv.popover"), "YES");
    EXPECT_EQ(store.number("qv.interval"), std::nullopt) << "launch values are text";
    EXPECT_EQ(store.string("qv.interval"), "5");

    ASSERT_TRUE(store.set("settings.tab", "alerts"));
    auto onDisk = json::parse(SettingsTestFolder::readText(file));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ((*onDisk)["qv.popover"], false);
    EXPECT_EQ((*onDisk)["qv.interval"], 3);
    EXPECT_EQ((*onDisk)["settings.tab"], "alerts");
}

TEST(SettingsStore, ObserversHearChangesMadeHereAndByOtherPrograms)
{
    SettingsTestFolder folder;
    fs::path file = folder.root / "settings.json";
    SettingsStore app(file);
    SettingsStore other(file);
    std::vector<std::string> heard;
    auto id = app.addObserver([&](const std::string& key) { heard.push_back(key); });

    app.set("checkEvery", 5);
    app.set("checkEvery", 5); // unchanged: nothing to tell
    EXPECT_EQ(heard, std::vector<std::string>{"checkEvery"});

    other.set("integrations.mcp", true);
    other.remove("checkEvery");
    heard.clear();
    EXPECT_TRUE(app.boolValue("integrations.mcp")) << "another program's write is read without a restart";
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"checkEvery", "integrations.mcp"}));
    EXPECT_FALSE(app.has("checkEvery"));

    app.removeObserver(id);
    heard.clear();
    app.set("onboarded", true);
    EXPECT_TRUE(heard.empty());
}
