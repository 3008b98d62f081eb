/*
 * Checks the fan controller from a hold request down to the bytes or files it writes. Each bench
 * joins a transport (a simulated SMC or a temporary hwmon tree) to a client and the client to a
 * controller with its timer off, so a beat happens only when a test advances the fake clock and
 * calls tick(). A hold starts a lease: with an unlock key the targets wait for a later beat,
 * without one they are written at once. Beats also end a lapsed lease and react to heat. Refusals
 * come back as sentences, and std::nullopt means the request was accepted.
 */
#include "Platform/SMC/HwmonSMCTransport.hpp"
#include "Platform/SMC/SimulatedSMCTransport.hpp"
#include "Platform/Sensors/TemperatureSensors.hpp"
#include "QuorvelHelper/FanController.hpp"

#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Writes = std::vector<std::pair<std::string, Bytes>>;

// Two fans (1200–6000 and 1000–5000 rpm) with the unlock key, on a fake clock, ticked by hand.
struct Bench {
    // The default uid 0 is root, which may change the fans; a test that wants the rights refusal
    // passes another uid, such as 501.
    explicit Bench(bool unlockKey = true, uid_t uid = 0)
        : smc(*SimulatedSMCTransport::fromFile(std::string(QUORVEL_FIXTURES_DIR) + "/SMC/smc-two-fans-unlock.json")),
          client(&smc)
    {
        if (!unlockKey) {
            SimulatedSMCTransport without;
            // The copy takes over both fans but not Ftst, and a transport without that key is what
            // makes the controller skip the unlock and its wait.
            for (const char* key : {"FNum", "F0Ac", "F0Mn", "F0Mx", "F0Md", "F0Tg", "F1Ac", "F1Mn", "F1Mx", "F1Md",
                                    "F1Tg"})
                without.set(key, *smc.find(key));
            // Assigning into smc keeps the object at the same address, so the pointer the client
            // already took stays valid and the client sees the new keys.
            smc = without;
        }
        FanController::Environment environment;
        environment.smc = &client;
        environment.clock = &clock;
        environment.uid = uid;
        // The value is read at each call, so a test can set `hottest` after the bench is built.
        // Left empty, it means no temperature is known.
        environment.hottestCelsius = [this] { return hottest; };
        environment.timer = false;
        controller = std::make_unique<FanController>(std::move(environment));
    }
    Bytes bytes(const char* key) const { return smc.find(key)->bytes; }
    // Returns only the writes made since the previous call and moves `seen` past them, so a test
    // can check one step at a time or call it just to discard what earlier steps wrote.
    Writes takeWrites()
    {
        Writes writes(smc.writes().begin() + static_cast<long>(seen), smc.writes().end());
        seen = smc.writes().size();
        return writes;
    }

    // The order of these fields matters: the client points at smc, and the controller points at
    // the client and the clock. Members are destroyed in reverse, so the controller goes before
    // everything it uses.
    FakeClock clock;
    SimulatedSMCTransport smc;
    SMCClient client;
    std::optional<double> hottest;
    std::unique_ptr<FanController> controller;
    std::size_t seen = 0;
};

// The SMC's fixed-point format with two fraction bits, high byte first. For example 3600 rpm is
// 3600 * 4 = 14400 = 0x3840, which gives {0x38, 0x40}. The 16 bits hold speeds below 16384 rpm.
Bytes fpe2(double rpm)
{
    auto raw = static_cast<std::uint16_t>(rpm * 4);
    return {static_cast<std::uint8_t>(raw >> 8), static_cast<std::uint8_t>(raw)};
}

} // namespace

// The reading holds the fan's index, current speed, minimum, maximum, mode and target, in that
// order. Mode 0 is automatic.
TEST(FanController, StatusReadsEveryFanAndTheUnlockKey)
{
    Bench bench;
    FanStatusWire status = bench.controller->status();
    ASSERT_EQ(status.fans.size(), 2u);
    EXPECT_EQ(status.fans[0], (FanReading{0, 2150, 1200, 6000, 0, 1200.0}));
    EXPECT_TRUE(status.hasUnlockKey);
    EXPECT_EQ(status.unlockValue, 0);
    EXPECT_FALSE(status.problem);
    EXPECT_TRUE(status.canControl());
}

// A share is a position between a fan's own minimum and maximum: 0.5 gives 1200 + 0.5 * 4800 =
// 3600 for the first fan and 1000 + 0.5 * 4000 = 3000 for the second. While the unlock settles,
// neither a repeated hold nor the beat at 2 s writes anything; the beat at 3 s writes both fans,
// each one's manual mode before its target.
TEST(FanController, UnlocksFirstAndWritesTargetsThreeSecondsLater)
{
    Bench bench;
    EXPECT_EQ(bench.controller->hold(0.5, 10), std::nullopt);
    EXPECT_EQ(bench.takeWrites(), (Writes{{"Ftst", {1}}}));
    EXPECT_EQ(bench.controller->hold(0.5, 10), std::nullopt); // a second hold within the settle time
    bench.clock.advance(2);
    bench.controller->tick();
    EXPECT_TRUE(bench.takeWrites().empty());

    bench.clock.advance(1);
    bench.controller->tick();
    EXPECT_EQ(bench.takeWrites(), (Writes{{"F0Md", {1}}, {"F0Tg", fpe2(3600)}, {"F1Md", {1}}, {"F1Tg", fpe2(3000)}}));
    EXPECT_TRUE(bench.controller->status().leaseActive);
}

// The lease runs from the hold, not from the moment the targets are written: the beats fall at 3
// s, 29.9 s and 30.1 s, and only the last is past 30 s. Giving back reverses the order of taking:
// both fans return to mode 0 while still unlocked, and Ftst is cleared last.
TEST(FanController, ALapsedLeaseGivesTheFansBack)
{
    Bench bench;
    bench.controller->hold(1.7, 300); // share clamps to 1, lease to 30 s
    bench.clock.advance(3);
    bench.controller->tick();
    EXPECT_EQ(bench.bytes("F0Tg"), fpe2(6000));
    bench.takeWrites();
    bench.clock.advance(26.9);
    bench.controller->tick();
    EXPECT_TRUE(bench.controller->isHolding());
    bench.takeWrites();
    bench.clock.advance(0.2);
    bench.controller->tick();
    EXPECT_FALSE(bench.controller->isHolding());
    Writes writes = bench.takeWrites();
    EXPECT_EQ(writes, (Writes{{"F0Md", {0}}, {"F1Md", {0}}, {"Ftst", {0}}}));
}

// Share 0.2 alone would ask for 1200 + 0.2 * 4800 = 2160 rpm, but at 96 °C the heat rule replaces
// it with each fan's maximum. There is no Ftst write and no wait, so the targets are out before
// hold() returns.
TEST(FanController, WithoutUnlockKeyTargetsAreWrittenAtOnceAndHeatForcesMaximum)
{
    Bench bench(/*unlockKey=*/false);
    bench.hottest = 96;
    EXPECT_EQ(bench.controller->hold(0.2, std::nan("")), std::nullopt);
    EXPECT_EQ(bench.takeWrites(), (Writes{{"F0Md", {1}}, {"F0Tg", fpe2(6000)}, {"F1Md", {1}}, {"F1Tg", fpe2(5000)}}));
    bench.clock.advance(9.9); // a lease of NaN lasts 10 s
    bench.controller->tick();
    EXPECT_TRUE(bench.controller->isHolding());
    bench.clock.advance(0.2);
    bench.controller->tick();
    EXPECT_FALSE(bench.controller->isHolding());
}

// A refused hold starts no lease. Without the needed rights even a release writes nothing, yet it
// still answers as a success.
TEST(FanController, RefusalsAndProblemsAreSentences)
{
    Bench bench;
    EXPECT_EQ(bench.controller->hold(std::nan(""), 10), "That isn't a fan speed.");
    EXPECT_FALSE(bench.controller->isHolding());

    Bench user(true, /*uid=*/501);
    EXPECT_EQ(user.controller->status().problem, "The helper isn't running with the rights it needs.");
    EXPECT_EQ(user.controller->hold(0.5, 10), "The helper isn't running with the rights it needs.");
    EXPECT_EQ(user.controller->release(), std::nullopt);
    EXPECT_TRUE(user.takeWrites().empty());

    // Replacing or changing smc after the bench is built works because the client reads through
    // its pointer at each request.
    Bench fanless;
    fanless.smc = SimulatedSMCTransport();
    EXPECT_EQ(fanless.controller->status().problem, "This Mac has no fans.");
    EXPECT_EQ(fanless.controller->hold(0.5, 10), "This Mac has no fans.");

    Bench modeless;
    modeless.smc.set("F0Md", {"ui8 ", {}, true}); // a key whose size is 0 reads as missing
    EXPECT_EQ(modeless.controller->status().problem,
              "This Mac doesn't let its fan mode be read, so Quorvel leaves the fans to macOS.");
}

// The sentence depends on which write fails. Without the unlock key the first write is already a
// fan's own, so the speed is refused; with it the first write is Ftst, so the unlock is refused
// and no fan has been taken.
TEST(FanController, ARefusedWriteReleasesAndReportsTheSMCsCode)
{
    Bench bench(/*unlockKey=*/false);
    bench.smc.refuseWritesWith(132);
    EXPECT_EQ(bench.controller->hold(0.5, 10),
              "This Mac refused the fan speed (code 132), so the fans are back with macOS.");
    EXPECT_FALSE(bench.controller->isHolding());

    Bench locked;
    locked.smc.refuseWritesWith(134);
    EXPECT_EQ(locked.controller->hold(0.5, 10),
              "This Mac refused to unlock its fans (code 134), so they stay with macOS.");
}

// The hold itself succeeds, since at that point only the unlock has been written. The refusal
// comes 3 s later on a beat, when no caller is waiting, so it is kept for the next hold. That hold
// returns it without starting a new one, and the hold after that starts afresh.
TEST(FanController, ASpeedRefusedOnATimerBeatIsTheNextHoldsAnswer)
{
    Bench bench;
    bench.controller->hold(0.5, 10);
    bench.clock.advance(3);
    bench.smc.refuseWritesWith(132);
    bench.controller->tick();
    EXPECT_FALSE(bench.controller->isHolding());
    bench.smc.refuseWritesWith(0);
    // Discards what was written up to here, so the check below sees only what the next hold
    // writes.
    bench.takeWrites();
    EXPECT_EQ(bench.controller->hold(0.5, 10),
              "This Mac refused the fan speed (code 132), so the fans are back with macOS.");
    EXPECT_TRUE(bench.takeWrites().empty()); // no fresh unlock hid it
    EXPECT_EQ(bench.controller->hold(0.5, 10), std::nullopt);
}

// The SMC is not refusing writes here: the failure comes from encoding the target, and the
// sentence carries that code in place of one from the SMC.
TEST(FanController, AWriteRefusedBeforeTheSMCCarriesItsOwnCode)
{
    Bench bench(/*unlockKey=*/false);
    bench.smc.set("F0Tg", {"ui16", {0, 0}, true}); // a type the writer does not encode
    EXPECT_EQ(bench.controller->hold(0.5, 10),
              "This Mac refused the fan speed (code 255), so the fans are back with macOS.");
}

// Release looks at the current modes first, so fans already at 0 and a clear Ftst cause no writes.
// Then the second fan is in manual mode with a key that refuses writes, and the release fails.
// Sentences count fans from one, so F1 is "Fan 2".
TEST(FanController, ReleaseLeavesAutomaticFansAndAClearUnlockAlone)
{
    Bench bench;
    EXPECT_EQ(bench.controller->release(), std::nullopt);
    EXPECT_TRUE(bench.takeWrites().empty());
    bench.smc.set("F1Md", {"ui8 ", {1}, false});
    EXPECT_EQ(bench.controller->release(), "Fan 2 didn't go back to automatic (code 134).");
}

TEST(FanController, HwmonFansComeBackToTheirOriginalModeAfterACrash)
{
    quorvel::testing::TemporaryFolder folder;
    const std::string chip = "sys/class/hwmon/hwmon0/";
    folder.write(chip + "fan1_input", "2100\n");
    folder.write(chip + "fan1_min", "1200\n");
    folder.write(chip + "fan1_max", "6000\n");
    folder.write(chip + "pwm1", "80\n");
    folder.write(chip + "pwm1_enable", "5\n");
    folder.write(chip + "fan2_input", "1900\n");
    folder.write(chip + "fan2_min", "1000\n");
    folder.write(chip + "fan2_max", "5000\n");
    folder.write(chip + "pwm2", "80\n");
    folder.write(chip + "pwm2_enable", "0\n");
    const std::string state = folder.path("fan-modes.json");
    FakeClock clock;
    // The restore callback holds the transport by reference, so the transport has to outlive the
    // controller made here.
    auto controllerOver = [&](HwmonSMCTransport& transport, SMCClient& client) {
        FanController::Environment environment;
        environment.smc = &client;
        environment.clock = &clock;
        environment.hottestCelsius = [] { return std::optional<double>(); };
        environment.restoreSavedModes = [&transport] { transport.restoreSavedModes(); };
        environment.timer = false;
        return std::make_unique<FanController>(std::move(environment));
    };
    {
        HwmonSMCTransport transport(folder.path(), state);
        SMCClient client(&transport);
        auto controller = controllerOver(transport, client);
        EXPECT_EQ(controller->hold(0.5, 10), std::nullopt);
        EXPECT_EQ(folder.read(chip + "pwm1_enable"), "1");
        EXPECT_EQ(folder.read(chip + "pwm2_enable"), "1");
        // The run ends here without giving the fans back.
    }
    // A new transport over the same tree and state file plays the next run. It can learn the modes
    // from before the hold only from that file, since pwm1_enable and pwm2_enable both read 1 by
    // now.
    HwmonSMCTransport transport(folder.path(), state);
    SMCClient client(&transport);
    controllerOver(transport, client)->recoverOnStart();
    EXPECT_EQ(folder.read(chip + "pwm1_enable"), "5");
    EXPECT_EQ(folder.read(chip + "pwm2_enable"), "2"); // never 0, which is full speed on many drivers
}

namespace {

// One hwmon fan (1200–6000 rpm, running at 2100 under automatic control) with its target file, judged by the
// tree's own sensors as the helper judges the machine's.
struct HwmonBench {
    explicit HwmonBench(std::optional<std::string> temperature, std::string critical = "100000")
    {
        folder.write(chip + "fan1_input", "2100\n");
        folder.write(chip + "fan1_min", "1200\n");
        folder.write(chip + "fan1_max", "6000\n");
        folder.write(chip + "fan1_target", "2100\n");
        folder.write(chip + "pwm1", "90\n");
        folder.write(chip + "pwm1_enable", "2\n");
        // Three situations can be set up: no value leaves out the sensor's files altogether, an
        // empty string makes a sensor file without a number, and a number is a temperature in
        // thousandths of a degree, so 50000 is 50 °C.
        if (temperature) {
            setTemperature(*temperature);
            folder.write(chip + "temp1_crit", critical + "\n");
        }
        transport = std::make_unique<HwmonSMCTransport>(folder.path());
        client = std::make_unique<SMCClient>(transport.get());
        sensors = std::make_unique<TemperatureSensors>(folder.path());
        FanController::Environment environment;
        environment.smc = client.get();
        environment.clock = &clock;
        // The tree has at most one sensor, so the first reading is the whole answer. A count of
        // zero becomes "no temperature", which is what brings in the floor on the speed.
        environment.hottestCelsius = [this] {
            csi_temp readings[8];
            int count = sensors->read(readings, 8);
            return count > 0 ? std::optional<double>(readings[0].celsius) : std::nullopt;
        };
        environment.criticalHeat = [this] { return sensors->anyAtCritical(); };
        environment.timer = false;
        controller = std::make_unique<FanController>(std::move(environment));
    }
    void setTemperature(const std::string& millidegrees) { folder.write(chip + "temp1_input", millidegrees + "\n"); }
    // Returns the text as it stands. The files are set up with a trailing newline and the
    // transport writes without one, so "2\n" shows an untouched file and "2" one that was written
    // back.
    std::string read(const std::string& file) { return folder.read(chip + file); }

    // The folder comes before the objects that read it and the controller comes last, so on
    // destruction the controller goes first and the files last.
    const std::string chip = "sys/class/hwmon/hwmon0/";
    quorvel::testing::TemporaryFolder folder;
    FakeClock clock;
    std::unique_ptr<HwmonSMCTransport> transport;
    std::unique_ptr<SMCClient> client;
    std::unique_ptr<TemperatureSensors> sensors;
    std::unique_ptr<FanController> controller;
};

} // namespace

// Share 0 asks for the minimum of 1200 rpm, but with no temperature to judge by, the 2100 rpm the
// fan ran at before the hold is the floor. A share of 0.5 gives 3600, already above it. With a
// reading of 50 °C the floor does not apply and 1200 is written.
TEST(FanController, WithoutATemperatureNoFanRunsSlowerThanItDidUnderAutomaticControl)
{
    struct Case {
        const char* name;
        std::optional<std::string> temperature;
        double share;
        const char* target;
    };
    const Case cases[] = {
        {"no sensor, share 0", std::nullopt, 0, "2100"},
        {"no sensor, above the automatic speed", std::nullopt, 0.5, "3600"},
        {"a sensor at 50 °C, share 0", "50000", 0, "1200"},
        {"a sensor that reads nothing, share 0", "", 0, "2100"},
    };
    for (const Case& test : cases) {
        HwmonBench bench(test.temperature);
        EXPECT_EQ(bench.controller->hold(test.share, 10), std::nullopt) << test.name;
        EXPECT_EQ(bench.read("pwm1_enable"), "1") << test.name;
        EXPECT_EQ(bench.read("fan1_target"), test.target) << test.name;
        // Renewals keep the speed the fan had before the hold as the floor, not the held one.
        bench.controller->hold(test.share, 10);
        bench.clock.advance(1);
        bench.controller->tick();
        EXPECT_EQ(bench.read("fan1_target"), test.target) << test.name;
    }
}

// A reading equal to the limit already counts as critical: 100000 against 100000 refuses the hold
// before the mode is touched. During a hold, 99 °C only drives the fan to 6000 rpm and keeps the
// lease, while 100.5 °C ends it on the next beat.
TEST(FanController, ASensorAtItsCriticalLimitHandsTheFansBackAtOnce)
{
    HwmonBench hot("100000");
    EXPECT_EQ(hot.controller->hold(0, 10),
              "This Mac is too hot for a set fan speed, so the fans are back with macOS.");
    EXPECT_EQ(hot.read("pwm1_enable"), "2\n"); // never taken
    EXPECT_FALSE(hot.controller->isHolding());

    HwmonBench warming("60000");
    EXPECT_EQ(warming.controller->hold(0, 10), std::nullopt);
    EXPECT_EQ(warming.read("pwm1_enable"), "1");
    warming.setTemperature("99000"); // hot, not critical: every fan at its maximum
    warming.clock.advance(1);
    warming.controller->tick();
    EXPECT_EQ(warming.read("fan1_target"), "6000");
    EXPECT_TRUE(warming.controller->isHolding());
    warming.setTemperature("100500");
    warming.clock.advance(1);
    warming.controller->tick();
    EXPECT_FALSE(warming.controller->isHolding());
    EXPECT_EQ(warming.read("pwm1_enable"), "2");
}
