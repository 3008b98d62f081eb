// The Homebrew summary from its folders and the startup items.

#include "QuorvelCore/Dev/HomebrewInfo.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

// Builds one startup item for the tests below. With the defaults it is enabled and runs at load,
// so a case only spells out what differs.
StartupItem item(std::string label, std::optional<std::string> program, bool runsAtLoad = true,
                 bool disabled = false)
{
    StartupItem made;
    made.label = std::move(label);
    // The path is built from made.label because the label parameter has already been moved from by
    // this point.
    made.plistPath = "/home/ann/.config/systemd/user/" + made.label;
    made.programPath = std::move(program);
    made.runsAtLoad = runsAtLoad;
    made.isDisabled = disabled;
    return made;
}

TEST(HomebrewInfo, CountsOnlyTheFirstPrefixThatHoldsACellar)
{
    testing::TemporaryFolder folder;
    const std::string first = folder.path("opt"), second = folder.path("usr-local"), none = folder.path("none");
    for (const char* formula : {"redis", "node", "git"})
        std::filesystem::create_directories(second + "/Cellar/" + formula);
    // A plain file next to the three formula folders must not be counted: the expected total stays
    // 3, not 4.
    folder.write("usr-local/Cellar/.keepme", "");
    // The first prefix does not exist, so the search moves on to the second. That one has no
    // Caskroom folder, which gives 0 casks rather than a failure.
    EXPECT_EQ(HomebrewInfo::read({none, second}, {}, {}), (HomebrewInfo{3, 0, {}}));

    // Once the earlier prefix has a Cellar too, it alone is counted: 1 formula and 2 casks, not 1
    // + 3 formulae.
    std::filesystem::create_directories(first + "/Cellar/jq");
    std::filesystem::create_directories(first + "/Caskroom/firefox");
    std::filesystem::create_directories(first + "/Caskroom/zed");
    EXPECT_EQ(HomebrewInfo::read({first, second}, {}, {}), (HomebrewInfo{1, 2, {}}));

    // No Cellar anywhere: not installed, even with Homebrew's startup items about.
    EXPECT_EQ(HomebrewInfo::read({none}, {item("homebrew.redis.service", std::nullopt)}, {}), std::nullopt);
}

TEST(HomebrewInfo, ServicesComeFromLaunchdLabelsAndSystemdUserUnits)
{
    testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder.path("brew/Cellar"));
    const std::vector<StartupItem> startup{
        item("homebrew.postgresql@16.service", "/home/linuxbrew/.linuxbrew/opt/postgresql@16/bin/postgres"),
        item("homebrew.mxcl.redis", "/opt/homebrew/opt/redis/bin/redis-server"),
        item("homebrew.mxcl.nginx", "/opt/homebrew/opt/nginx/bin/nginx", true, true),
        item("homebrew.mxcl", "/x"),
        item("homebrew.service", "/x"),
        item("homebrew.mxcl.", std::nullopt, false),
        item("org.gnome.Shell.service", "/usr/bin/gnome-shell"),
        item("homebrew.dnsmasq.service", "/usr/sbin/dnsmasq", false),
    };
    // Programs are matched by the file name of their path, not by the service name: "postgres"
    // marks postgresql@16 as running. The match is on the whole name, so "nginx2" does not count
    // for nginx.
    auto info = HomebrewInfo::read({folder.path("brew")}, startup, {"redis-server", "postgres", "nginx2"});
    ASSERT_TRUE(info);
    // The result is sorted by name, whatever the order of the items. "homebrew.mxcl." gives an
    // empty name and is kept, while "homebrew.mxcl" and "homebrew.service" give no service.
    EXPECT_EQ(info->services, (std::vector<HomebrewInfo::Service>{
                                  {"", false, false},
                                  {"dnsmasq", false, false},
                                  {"nginx", false, false},
                                  {"postgresql@16", true, true},
                                  {"redis", true, true},
                              }));
}

TEST(HomebrewInfo, TheLinuxPrefixesFollowTheOtherSystems)
{
    // The order matters because read stops at the first prefix with a Cellar.
    EXPECT_EQ(HomebrewInfo::prefixes("/home/ann"),
              (std::vector<std::string>{"/opt/homebrew", "/usr/local", "/home/linuxbrew/.linuxbrew",
                                        "/home/ann/.linuxbrew"}));
    EXPECT_EQ(HomebrewInfo::serviceName("homebrew.redis.service"), "redis");
    EXPECT_EQ(HomebrewInfo::serviceName("homebrew.mxcl.redis"), "redis");
    // Two dots leave an empty name between prefix and suffix, which still counts as a service.
    // Other unit types and a capital H do not.
    EXPECT_EQ(HomebrewInfo::serviceName("homebrew..service"), "");
    EXPECT_EQ(HomebrewInfo::serviceName("homebrew.redis.timer"), std::nullopt);
    EXPECT_EQ(HomebrewInfo::serviceName("Homebrew.mxcl.redis"), std::nullopt);
}

} // namespace
} // namespace quorvel
