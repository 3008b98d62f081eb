/*
 * Runs the hwmon-backed transport over a fake sysfs tree, sending SMC keys through a client and
 * then reading the files back to see what was really written. Each test builds its own tree, so
 * nothing passes from one test to another. Chip files are laid down first, then the transport gets
 * the tree's root and, where fans are changed, the path of a state file. That state file carries a
 * fan's original mode from one transport to the next.
 */
#include "Platform/SMC/HwmonSMCTransport.hpp"
#include "Platform/SMC/SMCClient.hpp"
#include "Platform/SMC/SMCValue.hpp"
#include "QuorvelShared/Json.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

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
    // The restore test depends on this starting mode of 0, which must not come back as it was.
    tree.write("sys/class/hwmon/hwmon3/pwm1_enable", "0\n");
    // In plain text order hwmon10 would come before hwmon3, so these two numbers show which order
    // the fan index follows.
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
    // With no target file in the tree, the target comes from pwm1, scaled from 0..255 onto
    // minimum..maximum: 100 gives 1200 + 0.392 * 4800, about 3082.35 rpm.
    EXPECT_NEAR(*smc.readNumber("F0Tg"), 1200 + 100 / 255.0 * 4800, 0.01);
    EXPECT_EQ(smc.readNumber("F1Ac"), 900.0); // hwmon10 sorts after hwmon3
    // A key without a file behind it has no value: hwmon10 has no minimum, fan index 2 is past the
    // count of two, and this tree has no power source.
    EXPECT_FALSE(smc.readNumber("F1Mn"));
    EXPECT_FALSE(smc.readNumber("F2Ac"));
    EXPECT_FALSE(smc.readNumber("PSTR"));
}

TEST(HwmonSMCTransport, FanLabelsAreTheDriversPlainNames)
{
    TemporaryFolder tree;
    writeFans(tree);
    tree.write("sys/class/hwmon/hwmon3/fan1_label", "CPU Fan\n");
    HwmonSMCTransport transport(tree.path());
    EXPECT_EQ(transport.fanLabel(0), "CPU Fan");
    EXPECT_EQ(transport.fanLabel(1), std::nullopt) << "no label file";
    EXPECT_EQ(transport.fanLabel(2), std::nullopt) << "no such fan";
    // A label that is blank, holds a control character or runs too long counts as no label at all.
    for (const char* odd : {"\n", "Fan\x1b[31m", "A fan with a name far longer than any driver would give"}) {
        tree.write("sys/class/hwmon/hwmon10/fan2_label", odd);
        EXPECT_EQ(transport.fanLabel(1), std::nullopt) << odd;
    }
}

TEST(HwmonSMCTransport, ManualModeSavesTheOriginalAndNeverWritesZero)
{
    TemporaryFolder tree;
    writeFans(tree);
    // Both transports below get this path, so the second can find the mode the first one saved.
    std::string state = tree.path("fan-state.json");
    {
        HwmonSMCTransport transport(tree.path(), state);
        SMCClient smc(&transport);
        std::uint8_t manual = 1;
        ASSERT_TRUE(smc.writeRaw("F0Md", &manual, 1));
        EXPECT_EQ(tree.read("sys/class/hwmon/hwmon3/pwm1_enable"), "1");
        EXPECT_EQ(smc.readNumber("F0Md"), 1.0);
        // 3600 rpm is halfway from 1200 to 6000, so pwm1 gets 0.5 * 255 = 127.5, rounded to 128.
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
    // The key's 0 means automatic but the mode file's 0 means full speed, so the number cannot be
    // copied across: writing 0 here must leave 2 in the file.
    std::uint8_t automatic = 0;
    ASSERT_TRUE(smc.writeRaw("F0Md", &manual, 1));
    ASSERT_TRUE(smc.writeRaw("F0Md", &automatic, 1));
    EXPECT_EQ(tree.read("sys/class/hwmon/hwmon3/pwm1_enable"), "2");
    std::uint8_t rpm[4] = {};
    // Measured speed cannot be set. The length of 4 is right for the key, so the refusal is about
    // access, and the client keeps its code.
    EXPECT_FALSE(smc.writeRaw("F0Ac", rpm, 4));
    EXPECT_EQ(smc.lastResult(), 0x86);
}

// Fans whose manual control could not be written or undone: the mode key is missing and nothing is written,
// so a hold can never leave a fan in manual mode with a target it refused.
TEST(HwmonSMCTransport, AFanIsControllableOnlyWhenItsControlCanBeWrittenAndUndone)
{
    struct Case {
        const char* name;
        const char* readOnly; // file made read-only (no write bits), or null
        const char* missing;  // file removed, or null
        const char* enable;   // pwm1_enable contents
    };
    const Case cases[] = {
        {"writable", nullptr, nullptr, "2\n"},
        {"speed read-only", "pwm1", nullptr, "2\n"},
        {"mode read-only", "pwm1_enable", nullptr, "2\n"},
        {"no mode file", nullptr, "pwm1_enable", "2\n"},
        {"mode unreadable", nullptr, nullptr, "auto\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder tree;
        writeFans(tree);
        // The contents go in before the write bits are dropped, because writing to a read-only
        // file would normally fail.
        tree.write("sys/class/hwmon/hwmon3/pwm1_enable", c.enable);
        if (c.readOnly)
            chmod(tree.path(std::string("sys/class/hwmon/hwmon3/") + c.readOnly).c_str(), 0444);
        if (c.missing)
            std::filesystem::remove(tree.path(std::string("sys/class/hwmon/hwmon3/") + c.missing));
        HwmonSMCTransport transport(tree.path());
        SMCClient smc(&transport);
        // Reading the mode, setting it and setting the target must agree: all three work in this
        // row and fail in the others.
        bool controllable = std::string(c.name) == "writable";
        EXPECT_EQ(smc.readNumber("F0Md").has_value(), controllable);
        std::uint8_t manual = 1;
        auto target = *smc_value::encode("flt ", 3600);
        EXPECT_EQ(smc.writeRaw("F0Md", &manual, 1), controllable);
        EXPECT_EQ(smc.writeRaw("F0Tg", target.data(), 4), controllable);
        if (!controllable) {
            // The fixture's text ends in a newline and the transport writes none, so this would
            // notice even a rewrite of the same value.
            EXPECT_EQ(tree.read("sys/class/hwmon/hwmon3/pwm1"), "100\n");
            // A removed file reads back as an empty string, which would not match the row's
            // contents.
            if (!c.missing) {
                EXPECT_EQ(tree.read("sys/class/hwmon/hwmon3/pwm1_enable"), c.enable);
            }
        }
    }
}

TEST(HwmonSMCTransport, RestoreWritesOnlyFanModeFilesAndNeverFollowsALinkedStateFile)
{
    TemporaryFolder tree;
    writeFans(tree);
    tree.write("elsewhere/victim", "keep\n");
    tree.write("sys/class/hwmon/hwmon3/name", "thinkpad\n");
    const std::string hwmon = tree.path("sys/class/hwmon/");
    // Pairs of path and saved mode, where just the first may be applied. The others name a file
    // outside the hwmon folder, a chip file that is not a mode file, a path that climbs back to
    // the tree root, and one that has a mode file in the middle but ends on another name.
    json::Value planted = {
        {hwmon + "hwmon3/pwm1_enable", "5"},
        {tree.path("elsewhere/victim"), "2"},
        {hwmon + "hwmon3/name", "2"},
        {hwmon + "../../../elsewhere/victim", "2"},
        {hwmon + "hwmon3/pwm1_enable/../name", "2"},
    };
    tree.write("fan-state.json", json::dump(planted).value());
    HwmonSMCTransport transport(tree.path(), tree.path("fan-state.json"));
    transport.restoreSavedModes();
    // Unlike a saved 0, a saved 5 comes back unchanged.
    EXPECT_EQ(tree.read("sys/class/hwmon/hwmon3/pwm1_enable"), "5");
    EXPECT_EQ(tree.read("elsewhere/victim"), "keep\n");
    EXPECT_EQ(tree.read("sys/class/hwmon/hwmon3/name"), "thinkpad\n");

    // A state file that is a link to another file is neither read nor written through.
    tree.write("elsewhere/state", json::dump(json::Value{{hwmon + "hwmon3/pwm1_enable", "3"}}).value());
    std::filesystem::remove(tree.path("fan-state.json"));
    tree.link("fan-state.json", tree.path("elsewhere/state"));
    HwmonSMCTransport linked(tree.path(), tree.path("fan-state.json"));
    linked.restoreSavedModes();
    // The linked file asks for mode 3, so a mode still at 5 shows that it was not read.
    EXPECT_EQ(tree.read("sys/class/hwmon/hwmon3/pwm1_enable"), "5");
    SMCClient smc(&linked);
    std::uint8_t manual = 1;
    // Taking manual control saves the original mode at the state path. Afterwards the link must be
    // gone while the file it pointed to keeps its text.
    ASSERT_TRUE(smc.writeRaw("F0Md", &manual, 1));
    EXPECT_EQ(tree.read("elsewhere/state"),
              json::dump(json::Value{{hwmon + "hwmon3/pwm1_enable", "3"}}).value());
    EXPECT_FALSE(std::filesystem::is_symlink(tree.path("fan-state.json")));
}

TEST(HwmonSMCTransport, SystemPowerFromADischargingBatteryElseAPowerMeter)
{
    TemporaryFolder tree;
    tree.write("sys/class/power_supply/BAT0/type", "Battery\n");
    tree.write("sys/class/power_supply/BAT0/status", "Discharging\n");
    // The file counts microwatts and the key gives watts: 12500000 becomes 12.5.
    tree.write("sys/class/power_supply/BAT0/power_now", "12500000\n");
    HwmonSMCTransport onBattery(tree.path());
    EXPECT_NEAR(*SMCClient(&onBattery).readNumber("PSTR"), 12.5, 1e-6);

    // The battery's power_now stays in place and still says 12.5 W, so a reading of 48 shows that
    // the status decides which source is used.
    tree.write("sys/class/power_supply/BAT0/status", "Charging\n");
    tree.write("sys/class/hwmon/hwmon0/name", "power_meter\n");
    tree.write("sys/class/hwmon/hwmon0/power1_average", "48000000\n");
    HwmonSMCTransport onMains(tree.path());
    EXPECT_NEAR(*SMCClient(&onMains).readNumber("PSTR"), 48.0, 1e-6);
}

} // namespace
} // namespace quorvel
