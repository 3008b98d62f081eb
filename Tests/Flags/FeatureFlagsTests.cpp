/*
 * Checks how a feature flag gets its value: a session turn-off wins over a stored setting, which
 * wins over the built-in default. The fixture joins a SettingsStore in a temporary folder to a
 * FeatureFlags object whose log lines land in a vector, so tests can change settings and read back
 * both the flag and what was logged. The first test needs no store, as it covers just the names,
 * order and defaults of the cases.
 */
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

// Member order matters: settings_ is built from folder_, and flags_ comes last because it is given
// settings_ and a callback that writes to logged_. Destruction runs in reverse, so both outlive
// flags_.
class FeatureFlagsTest : public testing::Test {
protected:
    FeatureFlagsTest()
        : folder_(fs::path(testing::TempDir()) / ("flags-" + std::to_string(getpid()))),
          settings_(folder_ / "settings.json"),
          flags_(settings_, [this](const std::string& line) { logged_.push_back(line); })
    {
        fs::remove_all(folder_);
    }
    ~FeatureFlagsTest() override { fs::remove_all(folder_); }

    fs::path folder_;
    SettingsStore settings_;
    std::vector<std::string> logged_;
    FeatureFlags flags_;
};

} // namespace

TEST(FeatureFlag, CasesRawValuesAndDefaultsInOrder)
{
    const std::pair<const char*, bool> expected[] = {
        {"responsibilityAPI", true}, {"agxClients", true},     {"aneClients", true},
        {"clpcPower", false},        {"smcRead", true},        {"hidTemps", true},
        {"fanControl", false},       {"powerlogImport", true}, {"nettop", true},
        {"skylightHung", false},     {"airpodsCache", false},  {"browserTabs", false},
        {"aiLimits", false},         {"volumeMixer", true},
    };
    auto cases = allCases<FeatureFlag>();
    // Stops on a size mismatch, since the loop below indexes expected by the position of the case.
    ASSERT_EQ(cases.size(), std::size(expected));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rawValue(cases[i]), expected[i].first);
        EXPECT_EQ(defaultValue(cases[i]), expected[i].second) << expected[i].first;
        EXPECT_EQ(fromRaw<FeatureFlag>(expected[i].first), cases[i]);
    }
    // Raw names match by exact case and without the settings prefix.
    EXPECT_EQ(fromRaw<FeatureFlag>("Nettop"), std::nullopt);
    EXPECT_EQ(fromRaw<FeatureFlag>("flag.nettop"), std::nullopt);
    EXPECT_EQ(settingsKey(FeatureFlag::nettop), "flag.nettop");
}

TEST_F(FeatureFlagsTest, DefaultsHoldUntilASettingOverridesThem)
{
    EXPECT_TRUE(flags_.isOn(FeatureFlag::nettop));
    EXPECT_FALSE(flags_.isOn(FeatureFlag::fanControl));

    // Read afresh each time, with the Boolean reading rules for whatever is stored.
    const std::pair<json::Value, bool> overrides[] = {
        {true, true},
        {"YES", true},
        {1, true},
        {false, false},
        {"banana", false},
        {0, false},
        {json::Value::array(), false},
    };
    // fanControl is off by default, so the rows that read true can only get that from the stored
    // value.
    for (const auto& [stored, on] : overrides) {
        ASSERT_TRUE(settings_.set("flag.fanControl", stored));
        EXPECT_EQ(flags_.isOn(FeatureFlag::fanControl), on) << stored.dump();
    }
    settings_.remove("flag.fanControl");
    EXPECT_FALSE(flags_.isOn(FeatureFlag::fanControl));
    EXPECT_TRUE(logged_.empty());
}

TEST_F(FeatureFlagsTest, TurnedOffForTheSessionBeatsTheOverrideAndLogsOnce)
{
    settings_.set("flag.fanControl", true);
    ASSERT_TRUE(flags_.isOn(FeatureFlag::fanControl));

    flags_.turnOffForSession(FeatureFlag::fanControl, "no fans answered");
    // The flag is already off, so this second reason adds no log line and the first one stands.
    flags_.turnOffForSession(FeatureFlag::fanControl, "again");
    flags_.turnOffForSession(FeatureFlag::nettop, "nettop printed nothing readable");
    EXPECT_FALSE(flags_.isOn(FeatureFlag::fanControl));
    EXPECT_FALSE(flags_.isOn(FeatureFlag::nettop));
    EXPECT_TRUE(flags_.isOn(FeatureFlag::hidTemps));
    EXPECT_EQ(logged_, (std::vector<std::string>{
                           "Quorvel: turned off fanControl for this session (no fans answered)",
                           "Quorvel: turned off nettop for this session (nettop printed nothing readable)",
                       }));

    // Clears the session state but not the stored setting, so fanControl comes back on although
    // its default is off.
    flags_.resetSession();
    EXPECT_TRUE(flags_.isOn(FeatureFlag::fanControl)) << "follows its override again";
    EXPECT_TRUE(flags_.isOn(FeatureFlag::nettop)) << "follows its default again";
}
