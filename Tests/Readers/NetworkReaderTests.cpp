/*
 * Checks how running byte counters per interface become rates per second. A scripted source and a
 * fake clock set what each read sees and how much time lies between two reads; the first read only
 * stores a baseline.
 */
#include "QuorvelCore/Readers/NetworkReader.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The source returns next as it is at the time of the call, so the Script must outlive its reader.
// An empty next plays a failed read.
struct Script {
    std::optional<std::vector<InterfaceCounters>> next;
    NetworkReader::Source source()
    {
        return [this] { return next; };
    }
};

TEST(NetworkReader, SumsOnlyInterfacesPresentInBothReads)
{
    Script script;
    FakeClock clock;
    NetworkReader reader(script.source(), clock);
    script.next = std::vector<InterfaceCounters>{{"eth0", 1000, 500}};
    EXPECT_FALSE(reader.read()); // first read: baseline only

    clock.advance(2);
    // Wi-Fi comes up with 3 GB since boot: it must not count as traffic of these two seconds.
    script.next = std::vector<InterfaceCounters>{{"eth0", 3000, 700}, {"wlan0", 3'000'000'000, 1'000'000}};
    auto sample = reader.read();
    ASSERT_TRUE(sample);
    // (3000 - 1000) / 2 s = 1000 and (700 - 500) / 2 s = 100, both from eth0 alone.
    EXPECT_EQ(*sample, (NetworkSample{1000, 100}));

    clock.advance(1);
    script.next = std::vector<InterfaceCounters>{{"eth0", 4000, 700}, {"wlan0", 3'000'000'500, 1'000'100}};
    // wlan0 has a baseline now and counts: 1000 + 500 = 1500.
    EXPECT_EQ(*reader.read(), (NetworkSample{1500, 100}));
}

TEST(NetworkReader, ResetInterfaceAddsNothingAndBecomesTheBaseline)
{
    Script script;
    FakeClock clock;
    NetworkReader reader(script.source(), clock);
    script.next = std::vector<InterfaceCounters>{{"eth0", 5000, 5000}, {"usb0", 800, 800}};
    reader.read();
    clock.advance(1);
    script.next = std::vector<InterfaceCounters>{{"eth0", 100, 100}, {"usb0", 900, 800}};
    // eth0 fell from 5000 to 100 and adds nothing, so only usb0's 100 remains.
    EXPECT_EQ(*reader.read(), (NetworkSample{100, 0}));
    clock.advance(1);
    script.next = std::vector<InterfaceCounters>{{"eth0", 300, 100}, {"usb0", 900, 800}};
    // 300 - 100 = 200: the lower value was kept as eth0's new baseline.
    EXPECT_EQ(*reader.read(), (NetworkSample{200, 0}));
}

TEST(NetworkReader, UnreadableTotalsKeepThePreviousBaseline)
{
    Script script;
    FakeClock clock;
    NetworkReader reader(script.source(), clock);
    script.next = std::vector<InterfaceCounters>{{"eth0", 1000, 0}};
    reader.read();
    clock.advance(1);
    script.next.reset();
    EXPECT_FALSE(reader.read());
    clock.advance(1);
    script.next = std::vector<InterfaceCounters>{{"eth0", 3000, 0}};
    // (3000 - 1000) over the two seconds since the last good read; the failed one moved neither
    // counters nor time.
    EXPECT_EQ(*reader.read(), (NetworkSample{1000, 0}));
    // No time passed: no rate.
    EXPECT_FALSE(reader.read());
}

} // namespace
} // namespace quorvel
