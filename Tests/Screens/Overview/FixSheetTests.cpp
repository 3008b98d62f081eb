// The fix sheet: its texts, rows and ring from a fix session, and its switch and buttons acting on the model.

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/Overview/FixSheet.hpp"
#include "QuorvelApp/Screens/Overview/FixSheetContent.hpp"
#include "QuorvelApp/Screens/Overview/ProgressRing.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Window/WindowOverlays.hpp"
#include "Support/TemporaryFolder.hpp"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Each case builds a fix session from made-up measurements and checks what the fix sheet makes of
// it. Helpers turn plain numbers into points, feed them to a watch and wrap that watch in a
// session, which goes either straight to the content functions or into a model that a real sheet
// reads. Times are uptimes in seconds around one fixed moment of the fix, so no test waits on a
// clock. The widget tests then click the sheet's controls and look at the model, because a sheet
// acts only through it.
constexpr double actedAt = 1000;
const std::string subject = "app:render";

// The share is filed under the same subject the watch follows, so it counts as that app's CPU. A
// reading left out stays empty, which means "not measured" and is different from zero.
FixPoint point(double uptime, double mac, double share, std::optional<double> fan = std::nullopt,
               std::optional<double> temperature = std::nullopt, std::optional<double> minutes = std::nullopt)
{
    FixPoint made;
    made.uptime = uptime;
    made.macCPU = mac;
    made.shares[subject] = share;
    made.fanRPM = fan;
    made.temperature = temperature;
    made.batteryMinutes = minutes;
    return made;
}

// What a session is built from: points before and after the fix, the present uptime, and the path
// that Undo would open. Leaving out `now` puts the session at the very moment of the fix; an empty
// `reopen` stands for something that can't be opened again.
struct SessionPlan {
    std::vector<FixPoint> before;
    std::vector<FixPoint> after;
    double now = actedAt;
    std::optional<std::string> reopen = "/usr/share/applications/render.desktop";
};

FixSession session(const SessionPlan& plan)
{
    FixWatch watch(subject, plan.before, actedAt, 1);
    // Later points go in one at a time and in time order, as they would arrive live, so the watch
    // itself decides whether it is done or extended. This has to come before the session is made,
    // which takes the watch as it stands then.
    for (const FixPoint& p : plan.after)
        watch.add(p);
    FixSession made{.watch = watch, .appName = "Render", .what = "Render", .bundlePath = std::nullopt, .reopenPath = plan.reopen, .note = std::nullopt,
                    .findingID = "cpuCulprit:" + subject, .startedUptime = actedAt, .nowUptime = plan.now,
                    .closing = std::nullopt, .stillOpen = false};
    return made;
}

// Points every two seconds from `from` to `to` (uptime), all alike.
std::vector<FixPoint> steady(double from, double to, double mac, double share, std::optional<double> fan = std::nullopt,
                             std::optional<double> temperature = std::nullopt, std::optional<double> minutes = std::nullopt)
{
    std::vector<FixPoint> made;
    // Both ends are included: 950 to 1000 gives 26 points, and 1006 to 1070 gives 33. The step is
    // a whole number, so the last point lands exactly on `to`.
    for (double t = from; t <= to; t += 2)
        made.push_back(point(t, mac, share, fan, temperature, minutes));
    return made;
}

TEST(FixSheetContent, WatchingShowsTheRingAndNoNowFiguresYet)
{
    // Three seconds in, with no later points, each row has only its "was" figure. The odd decimals
    // pin the rounding: 81.4 reads 81°, and 90.7 minutes reads 1 h 30 m, so minutes are cut and
    // not rounded up to 31.
    const FixSession watching = session({steady(950, 1000, 80, 60, 2400, 81.4, 90.7), {}, actedAt + 3});
    const FixSheetContent content = FixSheetContent::make(watching);
    EXPECT_FALSE(content.finished);
    EXPECT_EQ(content.symbol, FixSheetContent::Symbol::ring);
    EXPECT_EQ(content.title, "Watching your Mac…");
    EXPECT_EQ(content.detail, "Quorvel quit Render. It's now watching for 60 seconds to see what changed.");
    EXPECT_EQ(content.finishTitle, "Stop Watching");
    const std::vector<FixSheetRow> expected{{"Render", "60%", std::nullopt},
                                            {"Whole Mac", "80%", std::nullopt},
                                            {"Fans", "2,400 rpm", std::nullopt},
                                            {"Temperature", "81°", std::nullopt},
                                            {"Battery left", "1 h 30 m", std::nullopt}};
    EXPECT_EQ(content.rows, expected);
    // The spoken label leaves out the "now" part while there is no such figure, instead of reading
    // out a blank.
    EXPECT_EQ(content.rows[1].accessibilityLabel(), "Whole Mac: was 80%");
    EXPECT_TRUE(content.offersUndo);
    EXPECT_EQ(content.undoHelp, "Opens Render again.");

    // With live points the CPU, fan and temperature rows fill in; the battery estimate waits for the end.
    const FixSession later = session({steady(950, 1000, 80, 60, 2400, 81.4, 90.7), steady(1006, 1020, 20, 3.4, 1449, 70, 200), 1020});
    const FixSheetContent live = FixSheetContent::make(later);
    // Small shares keep a decimal (3.4%) while 20 reads as a whole number. The fans' 1449 goes
    // down to the nearest hundred.
    EXPECT_EQ(live.rows[0].now, "3.4%");
    EXPECT_EQ(live.rows[1].now, "20%");
    EXPECT_EQ(live.rows[2].now, "1,400 rpm");
    EXPECT_EQ(live.rows[3].now, "70°");
    EXPECT_FALSE(live.rows[4].now.has_value());
    EXPECT_EQ(live.rows[1].accessibilityLabel(), "Whole Mac: was 80%, now 20%");
}

TEST(FixSheetContent, FinishedTitlesAndDetails)
{
    struct Case {
        double afterMac;
        double afterShare;
        const char* title;
        bool unchanged;
    };
    // Before the fix the Mac stood at 80 and the app at 60. The calm title needs the whole Mac
    // under 50, so 49.9 gets it and exactly 50 does not; there the app's fall from 60 to 1 earns
    // the second title. Going to 75 and 55 is a drop of only 5 each, which counts as unchanged.
    const std::vector<Case> cases{
        {49.9, 1, "Fixed. Your Mac is calm again.", false},
        {50, 1, "Fixed. Render is quiet now.", false},
        {75, 55, "That didn't change much.", true},
    };
    for (const Case& c : cases) {
        const FixSession done = session({steady(950, 1000, 80, 60), steady(1006, 1070, c.afterMac, c.afterShare), 1070});
        const FixSheetContent content = FixSheetContent::make(done);
        // The titles below exist only for a finished watch, so the test stops here if the points
        // did not carry it to its end.
        ASSERT_TRUE(content.finished) << c.title;
        EXPECT_EQ(content.title, c.title);
        EXPECT_EQ(content.symbol, c.unchanged ? FixSheetContent::Symbol::unchanged : FixSheetContent::Symbol::improved);
        // The text gives the length of the observation, not the 70 seconds between the fix and
        // `now`.
        const std::string detail = "Quorvel quit Render, then watched your Mac for 61 seconds.";
        EXPECT_EQ(content.detail,
                  c.unchanged ? detail + " Something else is keeping it busy. The Overview will say what." : detail);
        EXPECT_EQ(content.finishTitle, "Done");
        // Only the two CPU rows: nothing else was measured before the fix.
        EXPECT_EQ(content.rows.size(), 2u);
    }
}

TEST(FixSheetContent, AnAppAskedToCloseIsWaitingForThePersonWhileItIsStillOpen)
{
    // Its CPU fell (a save question sits idle), yet it is still open: not fixed.
    FixSession asked = session({steady(950, 1000, 80, 60), steady(1006, 1070, 20, 0), 1070});
    // The measurements alone would read as fixed, with the Mac at 20 and the app at 0. A session
    // that asked a process to close must let "still open" outrank them.
    asked.closing = ProcessKey{4100, 7};
    asked.stillOpen = true;
    FixSheetContent content = FixSheetContent::make(asked);
    EXPECT_EQ(content.title, "Render is waiting for you.");
    EXPECT_EQ(content.symbol, FixSheetContent::Symbol::unchanged);
    EXPECT_EQ(content.detail,
              "Quorvel asked Render to close, and it's still open. It may be asking you to save something.");

    // Once it has gone, the measured outcome stands.
    asked.stillOpen = false;
    content = FixSheetContent::make(asked);
    EXPECT_EQ(content.title, "Fixed. Your Mac is calm again.");
    EXPECT_EQ(content.symbol, FixSheetContent::Symbol::improved);
}

TEST(FixSheetContent, RowsNeedABeforeFigureAndMissingNowFiguresShowNothing)
{
    // Fans measured before but not after; the battery row gets its figure only once finished.
    const FixSession done = session({steady(950, 1000, 80, 60, 3000, std::nullopt, 90.7),
                                     steady(1006, 1070, 20, 1, std::nullopt, 60, 150), 1070});
    const FixSheetContent content = FixSheetContent::make(done);
    // Four rows, not five: temperature was read only after the fix, so it has no "was" figure and
    // gets no row. That moves the battery up to index 3.
    ASSERT_EQ(content.rows.size(), 4u);
    EXPECT_EQ(content.rows[2].label, "Fans");
    EXPECT_FALSE(content.rows[2].now.has_value());
    EXPECT_EQ(content.rows[3].label, "Battery left");
    EXPECT_EQ(content.rows[3].now, "2 h 30 m");
    // A quit process: no Undo, and its note is shown.
    SessionPlan process{steady(950, 1000, 80, 60), {}, actedAt, std::nullopt};
    FixSession quitProcess = session(process);
    quitProcess.note = "It was one process of Render.";
    const FixSheetContent noUndo = FixSheetContent::make(quitProcess);
    EXPECT_FALSE(noUndo.offersUndo);
    EXPECT_EQ(noUndo.note, "It was one process of Render.");
    quitProcess.note = "";
    EXPECT_FALSE(FixSheetContent::make(quitProcess).note.has_value());
}

TEST(FixSheetContent, FanSpeedsRoundToHundreds)
{
    // Very slow fans read as Off before any rounding is done: 99.9 would otherwise become 100 rpm.
    // From there halves go up, so 1449 gives 1,400 and 1450 gives 1,500. A reading that is not a
    // number also counts as Off.
    EXPECT_EQ(FixSheetContent::rpm(80), "Off");
    EXPECT_EQ(FixSheetContent::rpm(99.9), "Off");
    EXPECT_EQ(FixSheetContent::rpm(1449), "1,400 rpm");
    EXPECT_EQ(FixSheetContent::rpm(1450), "1,500 rpm");
    EXPECT_EQ(FixSheetContent::rpm(std::nan("")), "Off");
}

TEST(FixSheetContent, RingIsBoundedAndNeverRunsBackwards)
{
    // A `now` earlier than the fix must give 0 and not a negative fraction. The ring is full at 65
    // seconds and stays at 1 however late it gets.
    SessionPlan plan{steady(950, 1000, 80, 60), {}, actedAt - 5};
    EXPECT_DOUBLE_EQ(FixSheetContent::progress(session(plan)), 0);
    plan.now = actedAt;
    EXPECT_DOUBLE_EQ(FixSheetContent::progress(session(plan)), 0);
    plan.now = actedAt + 65;
    EXPECT_DOUBLE_EQ(FixSheetContent::progress(session(plan)), 1);
    plan.now = actedAt + 500;
    EXPECT_DOUBLE_EQ(FixSheetContent::progress(session(plan)), 1);

    // Fans still falling at the end of the observation extend the watch: its span grows to 95 seconds.
    std::vector<FixPoint> falling;
    // The fans lose 40 rpm a second, from 5000 at 1006 to 2600 at 1066, so they have not settled
    // when the normal span runs out.
    for (double t = 1006; t <= 1066; t += 2)
        falling.push_back(point(t, 20, 1, 5000 - (t - 1006) * 40));
    const FixSession extended = session({steady(950, 1000, 80, 60, 5000), falling, 1066});
    ASSERT_TRUE(extended.watch.extended());
    ASSERT_FALSE(extended.watch.isDone());
    // At 66 of 95 seconds the plain fraction drops below 1, although the ring was already full at
    // 65. Shown as it is, the ring would jump backwards.
    const double raw = FixSheetContent::progress(extended);
    EXPECT_LT(raw, 1);
    // The earlier value wins over a smaller new one; with no earlier value the new one is taken
    // unchanged.
    EXPECT_DOUBLE_EQ(FixSheetContent::shownProgress(1.0, raw), 1);
    EXPECT_DOUBLE_EQ(FixSheetContent::shownProgress(std::nullopt, raw), raw);

    ProgressRing ring;
    // The widget keeps the same rule by itself: the lower second value moves neither its target
    // nor what it shows.
    ring.setProgress(1);
    ring.setProgress(raw);
    EXPECT_DOUBLE_EQ(ring.target(), 1);
    EXPECT_DOUBLE_EQ(ring.shown(), 1);
}

// The ring as painted at device ratio 2, in `appearance`.
QImage ringFrame(ProgressRing& ring, Appearance appearance)
{
    setAppearance(&ring, appearance);
    // The image has twice the ring's size in pixels and a ratio of 2, so the ring still paints in
    // its own coordinates and fills the picture. A new QImage holds undefined pixels; without the
    // transparent fill, comparing two frames could fail at random.
    QImage image(QSize(ProgressRing::diameter, ProgressRing::diameter) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    ring.render(&image);
    return image;
}

TEST(FixSheetContent, TheKeptRingIsDrawnAgainWhenTheAppearanceChanges)
{
    ProgressRing ring;
    // Progress is set once and never again, so only the change of appearance can cause a new
    // drawing. A fresh ring in dark gives the expected picture, and going back to light must bring
    // back the first frame exactly.
    ring.setProgress(0.4);
    const QImage light = ringFrame(ring, Appearance::light);
    const QImage dark = ringFrame(ring, Appearance::dark);
    EXPECT_NE(dark, light);
    ProgressRing fresh;
    fresh.setProgress(0.4);
    EXPECT_EQ(dark, ringFrame(fresh, Appearance::dark));
    EXPECT_EQ(ringFrame(ring, Appearance::light), light);
}

// The order of members matters: the fixture is built with the folder's path and the model
// reference comes from the fixture. Destruction runs the other way, so the model is gone before
// its folder.
class FixSheetWidget : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    AppModelFixture fixture{json::Value::object(), folder.path()};
    AppModel& model = fixture.model();
};

TEST_F(FixSheetWidget, SwitchWritesTellMeAndButtonsCallTheModel)
{
    model.setFix(session({steady(950, 1000, 80, 60), {}, actedAt + 2}));
    FixSheet sheet(model);
    ASSERT_NE(sheet.ring(), nullptr);
    EXPECT_TRUE(sheet.tellMe()->isChecked());
    EXPECT_EQ(sheet.finishButton()->text(), "Stop Watching");
    ASSERT_NE(sheet.undoButton(), nullptr);
    EXPECT_EQ(sheet.undoButton()->toolTip(), "Opens Render again.");

    // The click has to reach the session held by the model, and the switch must then agree with
    // it.
    sheet.tellMe()->click();
    ASSERT_TRUE(model.fix().has_value());
    EXPECT_FALSE(model.fix()->tellMe);
    EXPECT_FALSE(sheet.tellMe()->isChecked());

    // Stop Watching before the end arms nothing, even with the switch on.
    sheet.tellMe()->click();
    sheet.finishButton()->click();
    EXPECT_FALSE(model.fix().has_value());
    EXPECT_TRUE(model.alertEngine().comeBack.empty());
}

TEST_F(FixSheetWidget, DoneArmsTheComeBackWatchOnlyWithTheSwitchOn)
{
    // Both rounds share one model, so the round with the switch off comes first: it must find no
    // entry, and the later round would leave one behind.
    for (bool tellMe : {false, true}) {
        FixSession done = session({steady(950, 1000, 80, 60), steady(1006, 1070, 10, 1), 1070});
        done.tellMe = tellMe;
        model.setFix(done);
        FixSheet sheet(model);
        EXPECT_EQ(sheet.ring(), nullptr);
        EXPECT_EQ(sheet.title()->text(), "Fixed. Your Mac is calm again.");
        EXPECT_EQ(sheet.finishButton()->text(), "Done");
        EXPECT_EQ(sheet.tellMe()->isChecked(), tellMe);
        sheet.finishButton()->click();
        EXPECT_FALSE(model.fix().has_value());
        // The watch is filed under the session's finding ID, so the same string must be used to
        // look it up.
        EXPECT_EQ(model.alertEngine().comeBack.count("cpuCulprit:" + subject), tellMe ? 1u : 0u);
    }
}

TEST_F(FixSheetWidget, UndoReopensAndCloses)
{
    model.setFix(session({steady(950, 1000, 80, 60), {}, actedAt}));
    FixSheet sheet(model);
    // Undo ends the session at once and leaves a toast naming the app, without waiting for the
    // watch to finish.
    sheet.undoButton()->click();
    EXPECT_FALSE(model.fix().has_value());
    EXPECT_EQ(model.toast(), "Render is opening again.");

    SessionPlan process{steady(950, 1000, 80, 60), {}, actedAt, std::nullopt};
    model.setFix(session(process));
    FixSheet noUndo(model);
    EXPECT_EQ(noUndo.undoButton(), nullptr);
}

TEST_F(FixSheetWidget, TheOverlayKeepsTheWholeSheetInViewAsUpdatesArrive)
{
    QWidget window;
    // This must be set before `show()`: the window then gets real layout and events without
    // appearing on the desktop.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(1280, 820);
    model.setFix(session({steady(950, 1000, 80, 60, 2400, 81), {}, actedAt + 2}));
    auto* sheet = new FixSheet(model);
    auto* overlay = new SheetOverlay(sheet, 60, nullptr, &window);
    window.show();
    QApplication::processEvents();
    // Each update rebuilds the rows while the sheet is on screen; the sheet must stay tall enough for them.
    for (double now : {1008.0, 1030.0, 1070.0}) {
        model.setFix(session({steady(950, 1000, 80, 60, 2400, 81), steady(1006, now, 20, 1, 1500, 70), now}));
        // Layout work posted during the first pass may only run in the second, so the sizes are
        // read after both.
        QApplication::processEvents();
        QApplication::processEvents();
        const QRect buttons = sheet->finishButton()->geometry();
        // The button's geometry is relative to its own parent, so its lower edge is mapped into
        // the sheet's coordinates before it is compared with the sheet's height.
        const QPoint bottom = sheet->finishButton()->mapTo(sheet, QPoint(0, buttons.height()));
        EXPECT_LE(bottom.y(), sheet->height()) << now;
        EXPECT_EQ(sheet->height(), sheet->sizeHint().height()) << now;
    }
    EXPECT_EQ(sheet->finishButton()->text(), "Done");
    EXPECT_EQ(overlay->sheet(), sheet);
}

} // namespace
} // namespace quorvel
