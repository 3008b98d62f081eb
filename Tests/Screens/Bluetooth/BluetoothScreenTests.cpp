/*
 * Covers Bluetooth devices from their text to their place on the page. The first tests call the
 * plain functions that turn a device list into header, subtitle, cards and a column count, so they
 * need no model. The later ones build a BluetoothScreen on an AppModelFixture loaded from
 * sound.json and, where devices are expected, show it and run the model's pending work before they
 * look at the cards. The temporary folder is declared before the model and the model before the
 * screen, so each outlives what was built on it.
 */
#include "QuorvelApp/Screens/Bluetooth/BluetoothScreen.hpp"
#include "QuorvelApp/Screens/Bluetooth/BluetoothScreenContent.hpp"
#include "Support/TestPaths.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "Support/TemporaryFolder.hpp"

#include <QApplication>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

BluetoothDevice device(const std::string& name, int percent,
                       BluetoothDevice::Kind kind = BluetoothDevice::Kind::other)
{
    // The name also fills the first field, so devices in one list need different names to differ
    // there.
    return {name, name, kind, percent};
}

TEST(BluetoothScreenContent, HeaderForEachSetOfDevices)
{
    struct Case {
        const char* name;
        std::vector<BluetoothDevice> devices;
        bool loaded;
        std::string subtitle;
        PartHeaderContent want;
    };
    // The detail depends only on whether a device is listed: an empty list gets this text before
    // and after the first read, and a single device is enough for the other one.
    const std::string none =
        "Keyboards, mice and trackpads that tell macOS their battery level show up here while "
        "they are connected.";
    const std::string some = "Read from what each device tells macOS. Quorvel doesn't connect to them.";
    const std::vector<Case> cases{
        {"before the first read",
         {},
         false,
         "0 devices",
         {"Looking", Tone::mute, "Looking for your devices.", none}},
        {"none report a battery",
         {},
         true,
         "0 devices",
         {"Nothing to show", Tone::mute, "No connected device reports its battery.", none}},
        {"one at 21 %",
         {device("Mouse", 21)},
         true,
         "1 device",
         {"Charged", Tone::ok, "Your Mouse has plenty of charge.", some}},
        {"one at 20 %",
         {device("Mouse", 20)},
         true,
         "1 device",
         {"Low battery", Tone::warn, "Your Mouse needs charging soon.", some}},
        {"two low of three",
         {device("Keys", 5), device("Mouse", 20), device("Pad", 90)},
         true,
         "3 devices",
         {"Low battery", Tone::warn, "2 devices need charging soon.", some}},
        {"all fine",
         {device("Keys", 50), device("Pad", 90)},
         true,
         "2 devices",
         {"Charged", Tone::ok, "Your devices have plenty of charge.", some}},
    };
    // Each case is held against both functions, and its name is printed on failure, since the loop
    // gives no other hint which one broke.
    for (const Case& test : cases) {
        EXPECT_EQ(bluetoothScreen::header(test.devices, test.loaded), test.want) << test.name;
        EXPECT_EQ(bluetoothScreen::subtitle(test.devices), test.subtitle) << test.name;
    }
}

TEST(BluetoothScreenContent, CardsTurnOrangeAtTwentyPercent)
{
    // The limit belongs to the low side: 20 is low and 21 is fine. The fourth field is the level
    // as a fraction for drawing, so 20 becomes 0.2.
    const bluetoothScreen::DeviceCard low =
        bluetoothScreen::card(device("Keys", 20, BluetoothDevice::Kind::keyboard));
    EXPECT_EQ(low,
              (bluetoothScreen::DeviceCard{"keyboard", "Keys", 20, 0.2, true, "Charge it soon", Tone::warn}));
    const bluetoothScreen::DeviceCard fine =
        bluetoothScreen::card(device("Pad", 21, BluetoothDevice::Kind::trackpad));
    EXPECT_EQ(fine, (bluetoothScreen::DeviceCard{"rectangle.and.hand.point.up.left", "Pad", 21, 0.21, false,
                                                 "Fine", Tone::ok}));
    EXPECT_EQ(bluetoothScreen::symbol(BluetoothDevice::Kind::other), "dot.radiowaves.left.and.right");
}

TEST(BluetoothScreenContent, ColumnsOfAtLeast250Points)
{
    // A width of 0, as before the first layout, must still give one column. Between columns lie 14
    // points: two need 2 * 250 + 14 = 514, so 513 stays at one, and four need 4 * 250 + 3 * 14 =
    // 1042.
    EXPECT_EQ(bluetoothScreen::columns(0), 1);
    EXPECT_EQ(bluetoothScreen::columns(200), 1);
    EXPECT_EQ(bluetoothScreen::columns(513), 1);
    EXPECT_EQ(bluetoothScreen::columns(514), 2);
    EXPECT_EQ(bluetoothScreen::columns(1042), 4);
}

json::Value fixture()
{
    // A missing file or broken JSON ends as an empty object, so the test fails on its expectations
    // and not on an empty optional.
    auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/sound.json");
    return contents ? json::parse(*contents).value_or(json::Value::object()) : json::Value::object();
}

TEST(BluetoothScreen, CardsKeepTheReadersOrderInAGridThatFollowsTheWidth)
{
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture(), folder.path());
    BluetoothScreen screen(model.model());
    screen.resize(1100, 800);
    screen.show();
    // The model's pending work has to run before the cards can be expected, and the Qt events
    // after it, so that the positions compared below come from a finished layout.
    model.main().runPending();
    QApplication::processEvents();
    ASSERT_TRUE(screen.loaded());
    std::vector<int> levels;
    for (const BluetoothDevice& device : screen.devices())
        levels.push_back(device.percent);
    // 18 and 20 are at or under the limit and 21 is just over it, which is why the title counts
    // two devices.
    EXPECT_EQ(levels, (std::vector<int>{18, 20, 21, 85}));
    EXPECT_EQ(screen.header()->content().title, "2 devices need charging soon.");
    ASSERT_EQ(screen.grid()->cards().size(), 4u);
    const int wide = screen.grid()->columnCount();
    EXPECT_GE(wide, 3);
    EXPECT_EQ(screen.grid()->cards()[1]->y(), screen.grid()->cards()[0]->y());
    // Three columns need 3 * 250 + 2 * 14 = 778 points, so at 560 at most two fit and the fourth
    // card has to move to a lower row.
    screen.resize(560, 800);
    QApplication::processEvents();
    EXPECT_LT(screen.grid()->columnCount(), wide);
    EXPECT_GT(screen.grid()->cards()[3]->y(), screen.grid()->cards()[0]->y());
}

TEST(BluetoothScreen, ReadsOnceAMinuteOnlyWhileShown)
{
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture(), folder.path());
    BluetoothScreen screen(model.model());
    screen.show();
    model.main().runPending();
    // Later reads are compared with this count, so the test doesn't depend on how many reads the
    // first showing took.
    const int reads = screen.readsStarted();
    EXPECT_EQ(screen.nextReadAfter(), 60000);
    screen.hide();
    EXPECT_EQ(screen.nextReadAfter(), std::nullopt);
    screen.show();
    model.main().runPending();
    EXPECT_EQ(screen.readsStarted(), reads + 1) << "shown again: a read at once";
    EXPECT_EQ(screen.nextReadAfter(), 60000);
}

TEST(BluetoothScreen, WithoutDevicesOnlyTheHeaderAndTheExplainer)
{
    testing::TemporaryFolder folder;
    json::Value state = fixture();
    // With the key gone the header must be the one for a finished read that found nothing, not the
    // one that is still looking.
    state.erase("bluetooth");
    AppModelFixture model(state, folder.path());
    BluetoothScreen screen(model.model());
    EXPECT_EQ(screen.header()->content().status, "Nothing to show");
    EXPECT_TRUE(screen.grid()->isHidden());
}

} // namespace
} // namespace quorvel
