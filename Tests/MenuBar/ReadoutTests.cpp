// The readings of the seven readouts, and how the controller keeps the panel in line with the settings.

#include "FakeStatusItemHost.hpp"
#include "QuorvelApp/MenuBar/ReadoutItemsController.hpp"
#include "QuorvelApp/MenuBar/ReadoutSettings.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A sample in which each of the seven kinds has a reading. Tests change single fields of it, and
// the expected texts and levels below depend on these numbers.
SystemSample fullSample()
{
    SystemSample sample;
    sample.cpu.total = 12.4;
    sample.memory.total = 16ull << 30;
    sample.memory.used = 8ull << 30;
    sample.heat.cpuCelsius = 61.5;
    // 1849 lies just under the point where rounding to hundreds goes up, so it reads 1,800 while
    // 1850 reads 1,900.
    sample.heat.fans = {FanSample{1849, 1200, 6000}};
    // Equal rates in both directions test the tie, which goes to the down arrow.
    sample.network = NetworkSample{2000, 2000};
    sample.battery = BatterySample{};
    sample.battery->percent = 80;
    sample.gpu = GPUSample{};
    sample.gpu->percent = 30;
    return sample;
}

TEST(ReadoutKind, ReadingTable)
{
    SystemSample sample = fullSample();
    using readouts::reading;
    EXPECT_EQ(reading(ReadoutKind::cpu, sample)->text, "CPU 12%");
    // The level keeps the fraction that the text rounds away: 12.4 gives 0.124, not 0.12.
    EXPECT_DOUBLE_EQ(reading(ReadoutKind::cpu, sample)->level, 0.124);
    EXPECT_EQ(reading(ReadoutKind::memory, sample)->level, 0.5);
    EXPECT_EQ(reading(ReadoutKind::temperature, sample)->text, "62\u00B0");
    EXPECT_EQ(reading(ReadoutKind::fans, sample)->text, "1,800 rpm");
    EXPECT_EQ(reading(ReadoutKind::network, sample)->text, "\u2193 2 KB/s");
    EXPECT_EQ(reading(ReadoutKind::battery, sample)->text, "80%");
    EXPECT_EQ(reading(ReadoutKind::graphics, sample)->text, "GPU 30%");

    sample.heat.fans = {FanSample{1850, 1200, 6000}};
    EXPECT_EQ(reading(ReadoutKind::fans, sample)->text, "1,900 rpm");
    sample.heat.fans = {FanSample{95, 0, 1000}};
    EXPECT_EQ(reading(ReadoutKind::fans, sample)->text, "Fans off");
    // 95 within 0 to 1000 gives 0.095, so a fan that reads as off still has a level above zero.
    EXPECT_DOUBLE_EQ(reading(ReadoutKind::fans, sample)->level, 0.095) << "the level still comes from min and max";
    sample.heat.fans = {FanSample{100, 0, 1000}}; // off is below 100 rpm
    EXPECT_EQ(reading(ReadoutKind::fans, sample)->text, "100 rpm");
    sample.network = NetworkSample{1000, 3000};
    // The arrow takes three bytes in UTF-8 and the space one, so four bytes cover both without
    // fixing the rate's wording.
    EXPECT_EQ(reading(ReadoutKind::network, sample)->text.substr(0, 4), "\u2191 ");
    sample.heat.cpuCelsius = 120;
    // A reading may exceed 1; the controller clamps it when it stores the level.
    EXPECT_GT(reading(ReadoutKind::temperature, sample)->level, 1);
    sample.memory.total = 0;
    EXPECT_GT(reading(ReadoutKind::memory, sample)->level, 1) << "a total of 0 counts as 1: no division by zero";

    // A default sample has no value for the optional sensors, so these kinds give no reading at
    // all. CPU still gives one, which is why its item can appear before the others.
    const SystemSample bare;
    for (ReadoutKind kind : {ReadoutKind::temperature, ReadoutKind::fans, ReadoutKind::network, ReadoutKind::battery,
                             ReadoutKind::graphics})
        EXPECT_FALSE(reading(kind, bare)) << rawValue(kind);
    EXPECT_TRUE(reading(ReadoutKind::cpu, bare));
}

// The members build on each other in declaration order: the store needs the folder, the settings
// need the store and the controller needs the host. Destruction runs in reverse, so the controller
// goes before the host it was given. The leading colons are needed because plain testing means
// quorvel::testing in here.
class ReadoutItems : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    SettingsStore store{folder.path("settings.json")};
    ReadoutSettings settings{store};
    testing::FakeStatusItemHost host;
    ReadoutItemsController controller{host};
};

TEST_F(ReadoutItems, NothingOnCreatesNothingAndDefaultsFollowTheKind)
{
    controller.update(fullSample(), settings);
    EXPECT_TRUE(host.made.empty());
    EXPECT_EQ(settings.style(ReadoutKind::network), ReadoutStyle::graph);
    EXPECT_EQ(settings.style(ReadoutKind::graphics), ReadoutStyle::graph);
    EXPECT_EQ(settings.style(ReadoutKind::cpu), ReadoutStyle::text);
    // An unknown style name falls back to the kind's default instead of failing.
    store.set("readout.cpu.style", json::Value("sideways"));
    EXPECT_EQ(settings.style(ReadoutKind::cpu), ReadoutStyle::text);
    EXPECT_TRUE(settings.showStatusIcon());
    store.set("statusIcon.show", json::Value("no"));
    EXPECT_TRUE(settings.showStatusIcon()) << "not a Boolean: shown";

    EXPECT_TRUE(settings.enabled().empty());
    // This write bypasses the settings object, so enabled() must read the store again and not rely
    // on an earlier answer.
    store.set("readout.fans", json::Value(true));
    EXPECT_EQ(settings.enabled(), std::vector<ReadoutKind>{ReadoutKind::fans}) << "a write by the settings page";
}

TEST_F(ReadoutItems, CreatesInDeclarationOrderRemovesAndKeepsLevels)
{
    // Switched on as network, CPU, battery, yet created as CPU, network, battery: the order of the
    // kinds counts, not that of the calls.
    settings.setOn(true, ReadoutKind::network);
    settings.setOn(true, ReadoutKind::cpu);
    settings.setOn(true, ReadoutKind::battery);
    controller.update(SystemSample(), settings);
    EXPECT_EQ(host.made, std::vector<std::string>{"app.quorvel.readout.cpu"}) << "no network or battery reading";

    // The two missing items appear once their readings exist. CPU is not made again, so network
    // becomes the second entry in live.
    controller.update(fullSample(), settings);
    EXPECT_EQ(host.made, (std::vector<std::string>{"app.quorvel.readout.cpu", "app.quorvel.readout.network",
                                                   "app.quorvel.readout.battery"}));
    EXPECT_EQ(host.live[1]->accessibilityLabel, "Network: \u2193 2 KB/s");

    // Two updates have stored two CPU levels so far. The update made while CPU is off adds none,
    // and the one after switching it on again brings the count to 3.
    settings.setOn(false, ReadoutKind::cpu);
    controller.update(fullSample(), settings);
    EXPECT_EQ(controller.items().count(ReadoutKind::cpu), 0u);
    EXPECT_EQ(controller.levels().at(ReadoutKind::cpu).size(), 2u) << "levels outlive the item";
    settings.setOn(true, ReadoutKind::cpu);
    controller.update(fullSample(), settings);
    EXPECT_EQ(controller.levels().at(ReadoutKind::cpu).size(), 3u) << "the graph continues";
}

TEST_F(ReadoutItems, TextIsRedrawnOnlyWhenItChanges)
{
    settings.setOn(true, ReadoutKind::cpu);
    controller.update(fullSample(), settings);
    controller.update(fullSample(), settings);
    // The reference stays good through the later updates because CPU remains on, so the controller
    // keeps the same item.
    testing::FakeStatusItem& item = *host.live.at(0);
    EXPECT_EQ(item.title, "CPU 12%");
    EXPECT_EQ(item.titles, 1);
    SystemSample busier = fullSample();
    busier.cpu.total = 40;
    controller.update(busier, settings);
    EXPECT_EQ(item.title, "CPU 40%");
    EXPECT_EQ(item.titles, 2);
}

TEST_F(ReadoutItems, LevelsAreCappedClampedAndOnlyNewSamplesAddOne)
{
    settings.setOn(true, ReadoutKind::cpu);
    settings.setStyle(ReadoutStyle::graph, ReadoutKind::cpu);
    SystemSample sample = fullSample();
    for (int i = 0; i < 30; ++i) {
        // The values run from 0 to 145 in steps of 5. Of the 30 levels the last 24 stay, so the
        // oldest one left is from i = 6: 30 % or 0.3.
        sample.cpu.total = i * 5.0;
        controller.update(sample, settings);
    }
    const std::deque<double>& levels = controller.levels().at(ReadoutKind::cpu);
    ASSERT_EQ(levels.size(), 24u);
    EXPECT_DOUBLE_EQ(levels.back(), 1.0) << "145 % clamps to 1";
    EXPECT_DOUBLE_EQ(levels.front(), 0.3);

    // A settings change redraws without a measurement: no level is added.
    controller.update(sample, settings, false);
    EXPECT_EQ(controller.levels().at(ReadoutKind::cpu).size(), 24u);
    EXPECT_EQ(controller.levels().at(ReadoutKind::cpu).front(), 0.3);
    // Only the stored level is clamped; the text keeps 145. CPU appears twice because the label
    // joins the kind's name and a text that already starts with it.
    EXPECT_EQ(host.live[0]->accessibilityLabel, "CPU: CPU 145%");
}

TEST_F(ReadoutItems, AReadingThatWentAwayShowsADash)
{
    settings.setOn(true, ReadoutKind::temperature);
    controller.update(fullSample(), settings);
    testing::FakeStatusItem& item = *host.live.at(0);
    EXPECT_EQ(item.title, "62\u00B0");
    // A kind that never had a reading gets no item, but an existing item stays when its reading
    // goes and shows a dash.
    controller.update(SystemSample(), settings);
    EXPECT_EQ(item.title, "\u2013") << "not the last value as if it were live";
    EXPECT_EQ(item.toolTip, "Temperature: \u2013");
}

TEST(Sparkline, Geometry)
{
    EXPECT_TRUE(ReadoutItemsController::sparklinePoints({0.5}).empty()) << "one value draws nothing";
    // A full history of 24 values spans the width from x 1 to x 39, one point for each value.
    const std::vector<QPointF> flat = ReadoutItemsController::sparklinePoints(std::deque<double>(24, 0.0));
    ASSERT_EQ(flat.size(), 24u);
    EXPECT_EQ(flat.front(), QPointF(1, 14)) << "2 above the bottom of a 16-high image";
    EXPECT_EQ(flat.back(), QPointF(39, 14));
    // Level 0 lies at y 14 and level 1 at y 2, since y grows downwards. The newest value ends at
    // the right edge.
    const std::vector<QPointF> full = ReadoutItemsController::sparklinePoints({0, 1});
    EXPECT_EQ(full.back(), QPointF(39, 2));

    // Too few values still give an image of full size, 40 by 16 points at ratio 2, with each pixel
    // clear.
    const QImage empty = ReadoutItemsController::sparkline({0.5}, Qt::white, 2);
    EXPECT_EQ(empty.size(), QSize(80, 32));
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            ASSERT_EQ(qAlpha(empty.pixel(x, y)), 0);
    const QImage drawn = ReadoutItemsController::sparkline(std::deque<double>(24, 0.0), Qt::white, 2);
    // Pixels are points times 2: (40, 28) is the point (20, 14) on the line, and (40, 8) is (20,
    // 4), well above it.
    EXPECT_GT(qAlpha(drawn.pixel(40, 28)), 200) << "the flat line at y 14 points";
    EXPECT_EQ(qAlpha(drawn.pixel(40, 8)), 0);
}

} // namespace
} // namespace quorvel
