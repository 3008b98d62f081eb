/*
 * Builds a heat screen on a model fixture made from a JSON state, then reads back its texts and
 * works its widgets as a user would. Each state starts from the laptop fixture and is adjusted
 * before the model is made. Input on the picker, curve handles, rule switch or slider is checked
 * at its far end, in the fan control's mode and policy, and for the curve and the rule also in the
 * stored settings. The last test makes its own fixture, because it needs a history store and
 * counts chart loads.
 */
#include "QuorvelApp/Screens/Heat/HeatScreen.hpp"
#include "Support/TestPaths.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/Heat/FanCurveEditor.hpp"
#include "QuorvelApp/Screens/Heat/FanModeHeader.hpp"
#include "QuorvelApp/Screens/Heat/FanRulesList.hpp"
#include "QuorvelApp/Screens/Heat/FanSpeedControl.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "Support/TemporaryFolder.hpp"

#include <QAccessible>
#include <QCoreApplication>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A file that can't be read or parsed gives an empty object with no failure reported here, so a
// wrong fixtures path first shows up in the expectations of the tests.
json::Value laptop()
{
    auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/laptop.json");
    return contents ? json::parse(*contents).value_or(json::Value::object()) : json::Value::object();
}

// The laptop with a stand-in helper that agrees to every hold, fan control switched on and the fans in
// `mode`.
json::Value withFans(const std::string& mode, double share = 0.5)
{
    json::Value state = laptop();
    // Replaces the entire "fans" object, so nothing the laptop file may hold there survives into
    // the test.
    state["fans"] = json::Value{{"mode", mode}, {"share", share}, {"helperRunning", true}, {"fanControl", true}};
    return state;
}

// Member order matters: the model is built on the folder's path and the screen on the model.
// Destruction runs the other way, so the screen goes before the model it refers to, and the folder
// goes last.
struct Shown {
    Shown(const json::Value& state) : model(state, folder.path()), screen(model.model())
    {
        // The handle tests turn temperatures into pixels, so the widgets need a fixed size and a
        // finished layout. Showing the screen and running the event loop once delivers the pending
        // events before a test measures anything.
        screen.resize(1200, 1000);
        screen.show();
        QCoreApplication::processEvents();
    }
    FanControl& fans() { return model.model().fans(); }

    testing::TemporaryFolder folder;
    AppModelFixture model;
    HeatScreen screen;
};

// In the handle's own coordinates, which is what QTest's mouse functions expect for the widget
// they are given.
QPoint handleCentre(FanCurveEditor* editor, int index)
{
    return editor->handles()[static_cast<std::size_t>(index)]->rect().center();
}

// Where a curve point sits inside handle `index`, for a pointer at (celsius, share) of the editor's plot.
QPoint inHandle(FanCurveEditor* editor, int index, double celsius, double share)
{
    // The plot answers in the editor's coordinates, and mapFromParent takes them into the
    // handle's, which holds only while handles are direct children of the editor. The result
    // depends on where the handle is at the time of the call and may lie outside its rectangle, as
    // a drag target does.
    const fanCurve::Point target = editor->plot().at(celsius, share);
    return editor->handles()[static_cast<std::size_t>(index)]->mapFromParent(
        QPointF(target.x, target.y)).toPoint();
}

TEST(HeatScreen, WithoutSensorsOrFansTheScreenSaysSo)
{
    json::Value state = laptop();
    // Emptying this one object takes away both sensors and fans: the untouched laptop in the next
    // test shows five sensor rows and two fan tiles.
    state["snapshot"]["system"]["heat"] = json::Value::object();
    Shown shown(state);
    EXPECT_EQ(shown.screen.header()->content().title, "Your Mac isn't running hot.");
    EXPECT_EQ(shown.screen.header()->content().detail,
              "This Mac doesn't share its temperature sensors, so this comes from macOS's own heat warning, "
              "which is quiet.");
    EXPECT_TRUE(shown.screen.sensorRows().empty());
    EXPECT_TRUE(shown.screen.fanTiles().empty());
    EXPECT_EQ(shown.screen.fanNote(), "macOS keeps this Mac cool on its own.");
    EXPECT_EQ(shown.screen.modeHeader()->header()->captionLabel()->text().toStdString(), "None to report");
    EXPECT_EQ(shown.screen.modeHeader()->picker()->segments().size(), 1u);
    EXPECT_EQ(shown.screen.curveEditor(), nullptr);
    EXPECT_TRUE(shown.screen.speedControl()->isHidden());
}

TEST(HeatScreen, ALaptopInAutomaticModeShowsSensorsAndFanMeters)
{
    Shown shown(laptop());
    EXPECT_EQ(shown.screen.header()->content().status, "Warm");
    ASSERT_EQ(shown.screen.sensorRows().size(), 5u);
    EXPECT_EQ(shown.screen.sensorRows().front(), "Processor 79\u00B0");
    ASSERT_EQ(shown.screen.fanTiles().size(), 2u);
    EXPECT_EQ(shown.screen.fanTiles()[0], "Fan 1, 3,800 rpm, 1,200 to 6,000 rpm");
    EXPECT_EQ(shown.screen.fanTiles()[1], "Fan 2, 3,400 rpm, 1,200 to 6,000 rpm");
    // No helper here: only "Automatic", and the note says fan control is off in this version.
    EXPECT_EQ(shown.screen.modeHeader()->picker()->segments().size(), 1u);
    EXPECT_EQ(shown.screen.curveEditor(), nullptr);
}

TEST(HeatScreen, TheCurveModeShowsTheEditorAndTheRules)
{
    Shown shown(withFans("curve"));
    ASSERT_NE(shown.screen.curveEditor(), nullptr);
    ASSERT_NE(shown.screen.rulesList(), nullptr);
    // With the helper running and fan control on, the picker gains a second segment, and index 1
    // is the curve.
    EXPECT_EQ(shown.screen.modeHeader()->picker()->segments().size(), 2u);
    EXPECT_EQ(shown.screen.modeHeader()->picker()->selectedIndex(), 1);
    // The laptop runs on its battery, so the quiet rule gave the fans back at once.
    EXPECT_EQ(shown.screen.modeHeader()->header()->captionLabel()->text().toStdString(),
              "On battery, so macOS has them");
    EXPECT_EQ(shown.screen.header()->content().detail,
              "79\u00B0 is safe. Macs slow themselves down near 100\u00B0. You're on battery, so macOS has the "
              "fans.");
    // Tiles without meters while the curve is edited; the speed slider only for a fixed speed.
    EXPECT_EQ(shown.screen.fanTiles()[0], "Fan 1, 3,800 rpm");
    // The control itself stays visible here, unlike on the Mac without fans; just its slider is
    // missing.
    EXPECT_FALSE(shown.screen.speedControl()->isHidden());
    EXPECT_FALSE(shown.screen.speedControl()->showsSlider());

    // Choosing "Automatic" hands the fans back and removes the editor.
    shown.screen.modeHeader()->picker()->segments()[0]->click();
    EXPECT_EQ(shown.fans().mode(), FanControl::Mode::automatic());
    // The click alone changes the mode. The editor and the rules list are looked up again after
    // this refresh, and pointers taken before it shouldn't be used any more.
    shown.screen.refresh();
    EXPECT_EQ(shown.screen.curveEditor(), nullptr);
    EXPECT_EQ(shown.screen.rulesList(), nullptr);
}

// A press already moves the point, but only in the editor's live curve. The release ends the live
// state, and by then the fan control's policy and the settings both have the new point.
TEST(HeatScreen, APressWithoutAMoveStoresThePressedPoint)
{
    Shown shown(withFans("curve"));
    FanCurveEditor* editor = shown.screen.curveEditor();
    ASSERT_NE(editor, nullptr);
    // Pressed a little right of and above point 2's centre: (66 °C, 0.2).
    const QPoint pressed = inHandle(editor, 1, 66, 0.2);
    // Handle indexes start at 0, so index 1 is the second point of the curve.
    QTest::mousePress(editor->handles()[1], Qt::LeftButton, {}, pressed);
    EXPECT_EQ(editor->dragged(), 1);
    ASSERT_TRUE(editor->live());
    EXPECT_FALSE(shown.model.settings().has(FanControl::curveKey)); // nothing stored mid-drag
    QTest::mouseRelease(editor->handles()[1], Qt::LeftButton, {}, pressed);
    EXPECT_FALSE(editor->live());
    EXPECT_FALSE(editor->dragged());
    EXPECT_EQ(shown.fans().policy().curve.points()[1], (FanCurve::Point{66, 0.2}));
    EXPECT_TRUE(shown.model.settings().has(FanControl::curveKey));
}

// The limits apply to the temperature the pointer asks for: 31 is below the first point, which
// sits at 50, so the second stops at 50 + 3 = 53. The last point is asked for 99 and stops at 95.
TEST(HeatScreen, DragsStopAtTheirNeighboursAndAt95)
{
    Shown shown(withFans("curve"));
    FanCurveEditor* editor = shown.screen.curveEditor();
    ASSERT_NE(editor, nullptr);
    FanCurveEditor::Handle* second = editor->handles()[1];
    QTest::mousePress(second, Qt::LeftButton, {}, handleCentre(editor, 1));
    QTest::mouseMove(second, inHandle(editor, 1, 31, 0.15));
    // The position is worked out anew for the release, because a handle that has moved since the
    // last event has a different local coordinate for the same curve point.
    QTest::mouseRelease(second, Qt::LeftButton, {}, inHandle(editor, 1, 31, 0.15));
    EXPECT_EQ(shown.fans().policy().curve.points()[1].celsius, 53); // 3 °C above the first point

    FanCurveEditor::Handle* last = editor->handles()[3];
    QTest::mousePress(last, Qt::LeftButton, {}, handleCentre(editor, 3));
    QTest::mouseMove(last, inHandle(editor, 3, 99, 1));
    QTest::mouseRelease(last, Qt::LeftButton, {}, inHandle(editor, 3, 99, 1));
    EXPECT_EQ(shown.fans().policy().curve.points()[3].celsius, 95);
}

TEST(HeatScreen, KeysStepAHandleAndNeverPastTheTop)
{
    Shown shown(withFans("curve"));
    FanCurveEditor* editor = shown.screen.curveEditor();
    ASSERT_NE(editor, nullptr);
    // A step that changes nothing must not write: the settings still have no curve after this key,
    // so the defaults are not stored by accident.
    QTest::keyClick(editor->handles()[3], Qt::Key_Up); // already at share 1
    EXPECT_FALSE(shown.model.settings().has(FanControl::curveKey));
    QTest::keyClick(editor->handles()[1], Qt::Key_Up);
    // One key press is a step of 0.05, here from 0.15 to 0.2, with the temperature left alone.
    EXPECT_DOUBLE_EQ(shown.fans().policy().curve.points()[1].share, 0.2);
    EXPECT_TRUE(shown.model.settings().has(FanControl::curveKey));

    // Assistive technologies see an adjustable "Point 2" with its value, and step it the same way.
    QAccessibleInterface* handle = QAccessible::queryAccessibleInterface(editor->handles()[1]);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->text(QAccessible::Name).toStdString(), "Point 2");
    // The speed follows from the share and the fan's range of 1,200 to 6,000 rpm: 1,200 + 0.2 ×
    // 4,800 = 2,160, read out to the nearest hundred.
    EXPECT_EQ(handle->text(QAccessible::Value).toStdString(), "65 degrees, 2,200 rpm");
    ASSERT_NE(handle->actionInterface(), nullptr);
    handle->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_DOUBLE_EQ(shown.fans().policy().curve.points()[1].share, 0.15);
}

TEST(HeatScreen, ARuleSwitchStoresOnlyItsOwnField)
{
    Shown shown(withFans("curve"));
    FanRulesList* rules = shown.screen.rulesList();
    ASSERT_NE(rules, nullptr);
    // A copy, so the later comparison is with the curve as it was before the click and not with
    // the policy itself.
    const FanCurve before = shown.fans().policy().curve;
    rules->quietOnBattery()->click();
    EXPECT_FALSE(shown.fans().policy().quietOnBattery);
    // The switch writes a plain JSON false under its own key, while the curve and the mode stay as
    // they were.
    EXPECT_EQ(shown.model.settings().object(FanControl::quietOnBatteryKey), json::Value(false));
    EXPECT_EQ(shown.fans().policy().curve, before);
    EXPECT_EQ(shown.fans().mode(), FanControl::Mode::curve());
}

TEST(HeatScreen, TheSpeedSliderHoldsTheNewShareOnlyWhenLetGo)
{
    Shown shown(withFans("custom", 0.6));
    FanSpeedControl* speed = shown.screen.speedControl();
    ASSERT_TRUE(speed->showsSlider());
    EXPECT_EQ(shown.screen.curveEditor(), nullptr);
    EXPECT_EQ(shown.screen.fanTiles()[0], "Fan 1, 3,800 rpm, 1,200 to 6,000 rpm");
    QSlider* slider = speed->slider();
    // The slider counts in thousandths of the share: 0.6 is 600, and 250 below becomes 0.25.
    EXPECT_EQ(slider->value(), 600);
    // Setting the slider down and up stands for a mouse drag. While it is down, a new value must
    // leave the held share at 0.6; letting go applies the last value.
    slider->setSliderDown(true);
    slider->setValue(250);
    EXPECT_EQ(shown.fans().mode(), FanControl::Mode::custom(0.6));
    slider->setSliderDown(false);
    EXPECT_EQ(shown.fans().mode(), FanControl::Mode::custom(0.25));
}

// The history tick decides whether the chart is read. Construction starts the first load, a
// refresh with the same tick starts none, and a published state with the next tick starts the
// second.
TEST(HeatScreen, ReadsTheChartAgainOnlyWhenTheTickChanges)
{
    testing::TemporaryFolder folder;
    db::DatabaseError error;
    std::shared_ptr<HistoryStore> store = HistoryStore::inMemory(error);
    ASSERT_TRUE(store);
    json::Value state = laptop();
    AppModelFixture model(state, folder.path(), nullptr, store);
    HeatScreen screen(model.model());
    EXPECT_EQ(screen.loadsStarted(), 1);
    // The store exists but holds no history, so the chart falls back to its empty text.
    EXPECT_TRUE(screen.chart()->showsEmptyText());
    screen.refresh();
    EXPECT_EQ(screen.loadsStarted(), 1);
    // Decoded from the same JSON and given the same store, so the tick is the difference that sets
    // off the new load.
    AppModel::PublishedState next = AppModelFixture::decode(state);
    next.historyTick += 1;
    next.history = store;
    model.model().loadPublishedState(std::move(next));
    // No refresh is called in between: publishing the state is enough for the screen to start
    // reading.
    EXPECT_EQ(screen.loadsStarted(), 2);
}

} // namespace
} // namespace quorvel
