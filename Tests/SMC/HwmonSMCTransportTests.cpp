#include "Platform/SMC/HwmonSMCTransport.hpp"
#include "Platform/SMC/SMCClient.hpp"
#include "Platform/SMC/SMCValue.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

// Two chips: a laptop fan with pwm control and a second fan with only a speed.
void writeFans(const TemporaryFolder& tree)
{
    tree.write("sys/class/hwmon/hwmon3/name", "thinkpad\n");
    tree.write("sys/class/hwmon/hwmon3/fan1_input", "2150\n");
    tree.write("sys/class/hwmon/hwmon3/fan1_min", "1200\n");
    tree.write("sys/class/hwmon/hwmon3/fan1_max", "6000\n");
    tree.write("sys/class/hwmon/hwmon3/pwm1", "100\n");
    tree.write("sys/class/hwmon/hwmon3/pwm1_enable", "0\n");
    tree.write("sys/class/hwmon/hwmon10/name", "nct6775\n");
    tree.write("sys/class/hwmon/hwmon10/fan2_input", "900\n");
}

TEST(HwmonSMCTransport, AnswersFanKeysFromHwmonFiles)
{
    TemporaryFolder tree;
    writeFans(tree);
    HwmonSMCTransport transport(tree.path());
    SMCClient smc(&transport);
    EXPECT_EQ(smc.readNumber("FNum"), 2.0);
    EXPECT_EQ(smc.readNumber("F0Ac"), 2150.0);
    EXPECT_EQ(smc.readNumber("F0Mn"), 1200.0);
    EXPECT_EQ(smc.readNumber("F0Mx"), 6000.0);
    EXPECT_NEAR(*smc.readNumber("F0Tg"), 1200 + 100 / 255.0 * 4800, 0.01);
    EXPECT_EQ(smc.readNumber("F1Ac"), 900.0); // hwmon10 sorts after hwmon3
    EXPECT_FALSE(smc.readNumber("F1Mn"));
    EXPECT_FALSE(smc.readNumber("F2Ac"));
    EXPECT_FALSE(smc.readNumber("PSTR"));
}

TEST(HwmonSMCTransport, ManualModeSavesTheOriginalAndNeverWritesZero)
{
    TemporaryFolder tree;
    writeFans(tree);
    std::string state = tree.path("fan-state.json");
    {
        HwmonSMCTransport transport(tree.path(), state);
        SMCClient smc(&transport);
        std::uint8_t manual = 1;
        ASSERT_TRUE(smc.writeRaw("F0Md", &manual, 1));
        EXPECT_EQ(tree.read("sys/class/hwmon/hwmon3/pwm1_enable"), "1");
        EXPECT_EQ(smc.readNumber("F0Md"), 1.0);
        auto target = *smc_value::encode("flt ", 3600);
        ASSERT_TRUE(smc.writeRaw("F0Tg", target.data(), 4));
        EXPECT_EQ(tree.read("sys/class/hwmon/hwmon3/pwm1"), "128");
        // The transport goes away without giving the fan back, as after a crash.
    }
    HwmonSMCTransport next(tree.path(), state);
    EXPECT_TRUE(next.restoreSavedModes());
    // The original 0 would mean full speed: automatic (2) comes back instead.
    EXPECT_EQ(tree.read("sys/class/hwmon/hwmon3/pwm1_enable"), "2");

    SMCClient smc(&next);
    std::uint8_t manual = 1;
    std::uint8_t automatic = 0;
    ASSERT_TRUE(smc.writeRaw("F0Md", &manual, 1));
    ASSERT_TRUE(smc.writeRaw("F0Md", &automatic, 1));
    EXPECT_EQ(tree.read("sys/class/hwmon/hwmon3/pwm1_enable"), "2");
    std::uint8_t rpm[4] = {};
    EXPECT_FALSE(smc.writeRaw("F0Ac", rpm, 4));
    EXPECT_EQ(smc.lastResult(), 0x86);
}

TEST(HwmonSMCTransport, SystemPowerFromADischargingBatteryElseAPowerMeter)
{
    TemporaryFolder tree;
    tree.write("sys/class/power_supply/BAT0/type", "Battery\n");
    tree.write("sys/class/power_supply/BAT0/status", "Discharging\n");
    tree.write("sys/class/power_supply/BAT0/power_now", "12500000\n");
    HwmonSMCTransport onBattery(tree.path());
    EXPECT_NEAR(*SMCClient(&onBattery).readNumber("PSTR"), 12.5, 1e-6);

    tree.write("sys/class/power_supply/BAT0/status", "Charging\n");
    tree.write("sys/class/hwmon/hwmon0/name", "power_meter\n");
    tree.write("sys/class/hwmon/hwmon0/power1_average", "48000000\n");
    HwmonSMCTransport onMains(tree.path());
    EXPECT_NEAR(*SMCClient(&onMains).readNumber("PSTR"), 48.0, 1e-6);
}

} // namespace
} // namespace quorvel
