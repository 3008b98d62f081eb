/*
 * Puts a SoundScreen over a model filled from canned JSON, then checks the header, the rows, the
 * sliders and when the next read is due. A Shown loads the state, shows the screen and runs the
 * queued main work once, so a test starts after the first read. From there a test acts on a widget
 * or on the VolumeMixer and looks at the other side, calling runPending, and refresh where needed,
 * to let queued work through. Tests that need more apps edit the JSON before they build the Shown.
 */
#include "QuorvelApp/Screens/Sound/SoundScreen.hpp"
#include "Support/TestPaths.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/Sound/AppVolumeList.hpp"
#include "QuorvelApp/Screens/Sound/MuteButton.hpp"
#include "QuorvelApp/Screens/Sound/VolumeSlider.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"
#include "Support/TemporaryFolder.hpp"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <unistd.h>

namespace quorvel {
namespace {

// Rows, sliders and mixer settings are looked up by these full ids, so they have to match the ids
// in sound.json.
const std::string firefox = "app:/usr/share/applications/firefox-esr.desktop";
const std::string videos = "app:/usr/share/applications/org.gnome.Totem.desktop";

// A file that can't be read or parsed gives an empty object, so the trouble shows up as failed
// expectations in the tests and not here.
json::Value fixture()
{
    auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/sound.json");
    return contents ? json::parse(*contents).value_or(json::Value::object()) : json::Value::object();
}

void mouse(QWidget* widget, QEvent::Type type, double x)
{
    // x is in the widget's own coordinates and the height is halved, so the point lies on the
    // middle line of a slider.
    const QPointF at(x, widget->height() / 2.0);
    // On a release the held buttons are already empty, because Qt reports the state after the
    // event.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the widget has handled the event when this returns and the
    // caller can check the result on the next line.
    QApplication::sendEvent(widget, &event);
}

struct Shown {
    explicit Shown(json::Value state = fixture()) : model(state, folder.path()), screen(model.model())
    {
        screen.resize(1000, 1400);
        screen.show();
        // The first read waits in the manual executor. Without this call the screen would have
        // nothing to show yet.
        model.main().runPending();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        // Keeps what follows the last slash: "app:/usr/share/applications/zoom.desktop" becomes
        // "zoom.desktop". An id without a slash stays whole, since npos + 1 is 0.
        for (const std::string& id : screen.volumeList()->shownIds())
            found.push_back(id.substr(id.rfind('/') + 1));
        return found;
    }
    // Members are built in this order and destroyed in reverse: the model needs the folder's path
    // and the screen needs the model, so the screen goes first and the folder last.
    testing::TemporaryFolder folder;
    AppModelFixture model;
    SoundScreen screen;
};

TEST(SoundScreen, ReadsTheSoundServerAndListsWhoPlaysAndListens)
{
    Shown shown;
    ASSERT_TRUE(shown.screen.loaded());
    const PartHeaderContent header = shown.screen.header()->content();
    EXPECT_EQ(header.status, "Microphone in use");
    // Three apps play, the first three rows expected below. The title names two of them and counts
    // the rest.
    EXPECT_EQ(header.title, "Firefox ESR, Rhythmbox and 1 more are playing sound.");
    // Zoom and the system's wireplumber.
    EXPECT_EQ(header.detail, "Zoom and 1 more are using the microphone.");
    EXPECT_EQ(shown.screen.micNames(), (std::vector<std::string>{"Zoom", "wireplumber"}));
    // Playing first by name, then the paused player.
    EXPECT_EQ(shown.names(), (std::vector<std::string>{"firefox-esr.desktop", "rhythmbox.desktop",
                                                       "zoom.desktop", "org.gnome.Totem.desktop"}));
}

TEST(SoundScreen, ReadsEveryTwoSecondsOnlyWhileShown)
{
    Shown shown;
    // Counted after the first read, so the check further down measures just the read that showing
    // again starts.
    const int reads = shown.screen.readsStarted();
    EXPECT_EQ(shown.screen.nextReadAfter(), 2000);
    shown.screen.hide();
    EXPECT_EQ(shown.screen.nextReadAfter(), std::nullopt);
    shown.screen.show();
    shown.model.main().runPending();
    EXPECT_EQ(shown.screen.readsStarted(), reads + 1) << "shown again: a read at once";
    EXPECT_EQ(shown.screen.nextReadAfter(), 2000);
}

// The fixture with one more silent app, whose name sorts before Videos.
json::Value withRecorder()
{
    json::Value state = fixture();
    json::Value recorder = state["snapshot"]["apps"][0];
    recorder["id"] = "app:/usr/share/applications/recorder.desktop";
    recorder["name"] = "Audio Recorder";
    // Cut down to one process, so that the pid set next is the copy's only one and it shares none
    // with the app it was copied from.
    recorder["processes"] = json::Value::array({recorder["processes"][0]});
    recorder["processes"][0]["pid"] = 4500;
    state["snapshot"]["apps"].push_back(recorder);
    json::Value stream = state["sound"]["sink_inputs"][2];
    stream["index"] = 99;
    // The pid ties a stream to its app. It is a number in the process list but text in the
    // stream's properties.
    stream["properties"]["application.process.id"] = "4500";
    state["sound"]["sink_inputs"].push_back(stream);
    return state;
}

TEST(SoundScreen, ARowUnderADragIsNeverRebuiltNorMoved)
{
    Shown shown(withRecorder());
    // Both silent apps start without a setting and sort by name, so Videos is last. The test needs
    // this start to be able to see a move.
    ASSERT_EQ(shown.names().back(), "org.gnome.Totem.desktop");
    AppVolumeList* list = shown.screen.volumeList();
    VolumeSlider* slider = list->slider(videos);
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->isVisible());
    mouse(slider, QEvent::MouseButtonPress, slider->width() / 2.0);
    mouse(slider, QEvent::MouseMove, slider->width() / 4.0);
    VolumeMixer& mixer = shown.model.model().volume();
    EXPECT_LT(mixer.setting(videos).level, 0.5);
    // The change gives Videos a setting, which would put it above the silent apps; refreshes during the drag
    // leave every row where it is.
    for (int i = 0; i < 3; ++i) {
        shown.model.main().runPending();
        shown.screen.refresh();
        QApplication::processEvents();
    }
    // Comparing pointers proves that the widget is the same one. A rebuilt row would look alike
    // but would drop the drag in progress.
    EXPECT_EQ(list->slider(videos), slider);
    EXPECT_EQ(shown.names().back(), "org.gnome.Totem.desktop");
    // Released, it takes its place among the changed apps, still the same row.
    mouse(slider, QEvent::MouseButtonRelease, slider->width() / 4.0);
    shown.screen.refresh();
    EXPECT_EQ(list->slider(videos), slider);
    // Videos now has a setting and goes above the untouched recorder, which leaves the recorder
    // last.
    EXPECT_EQ(shown.names().back(), "recorder.desktop");
}

TEST(SoundScreen, ASliderAtZeroKeepsAMutedAppMuted)
{
    Shown shown;
    AppVolumeList* list = shown.screen.volumeList();
    auto* mute = list->row(firefox)->findChild<MuteButton*>();
    ASSERT_NE(mute, nullptr);
    mute->click();
    shown.model.main().runPending();
    shown.screen.refresh();
    VolumeMixer& mixer = shown.model.model().volume();
    EXPECT_TRUE(mixer.setting(firefox).muted);
    EXPECT_TRUE(mute->isMuted());

    VolumeSlider* slider = list->slider(firefox);
    // A press at the left edge sets level 0. That must not count as turning the sound up, so the
    // mute stays. The press at half width below is above zero and does lift it.
    mouse(slider, QEvent::MouseButtonPress, 0);
    mouse(slider, QEvent::MouseButtonRelease, 0);
    EXPECT_EQ(mixer.setting(firefox), AppVolumeSetting(0, true));
    mouse(slider, QEvent::MouseButtonPress, slider->width() / 2.0);
    mouse(slider, QEvent::MouseButtonRelease, slider->width() / 2.0);
    EXPECT_FALSE(mixer.setting(firefox).muted);
}

TEST(SoundScreen, ElevenAppsGiveTenRowsAndThisAppIsNeverOne)
{
    json::Value state = fixture();
    json::Value& apps = state["snapshot"]["apps"];
    json::Value& inputs = state["sound"]["sink_inputs"];
    const json::Value model = apps[0];
    for (int i = 0; i < 7; ++i) { // with the fixture's four, eleven apps have a stream
        json::Value extra = model;
        extra["id"] = "app:/extra/" + std::to_string(i);
        extra["name"] = "Extra " + std::to_string(i);
        extra["processes"] = json::Value::array({model["processes"][0]});
        // Each extra app gets a pid of its own, repeated in its stream: i = 0 gives pid 7000 and
        // stream index 300.
        extra["processes"][0]["pid"] = 7000 + i;
        apps.push_back(extra);
        json::Value stream = inputs[0];
        stream["index"] = 300 + i;
        stream["properties"]["application.process.id"] = std::to_string(7000 + i);
        inputs.push_back(stream);
    }
    json::Value self = model;
    self["id"] = "app:/self";
    self["processes"] = json::Value::array({model["processes"][0]});
    // The test's own pid marks this entry as the running app. With it twelve apps have a stream,
    // and it must not take one of the ten rows.
    self["processes"][0]["pid"] = static_cast<int>(::getpid());
    apps.push_back(self);
    json::Value own = inputs[0];
    own["index"] = 400;
    own["properties"]["application.process.id"] = std::to_string(::getpid());
    inputs.push_back(own);
    Shown shown(state);
    EXPECT_EQ(shown.screen.volumeList()->shownIds().size(), 10u);
    const std::vector<std::string> ids = shown.screen.volumeList()->shownIds();
    // The size alone can't show which apps were left out, so the id is looked for as well.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "app:/self"), 0);
}

TEST(SoundScreen, SwitchingOffHidesTheSlidersAndForgetsEveryLevel)
{
    Shown shown;
    VolumeMixer& mixer = shown.model.model().volume();
    // Gives the mixer something to forget, otherwise the empty settings below would prove nothing.
    mixer.setLevel(0.3, firefox);
    shown.model.main().runPending();
    ToggleSwitch* toggle = shown.screen.volumeList()->toggle();
    ASSERT_TRUE(toggle->isChecked());
    toggle->click();
    EXPECT_FALSE(mixer.isOn());
    EXPECT_TRUE(mixer.settings().empty());
    EXPECT_FALSE(shown.screen.volumeList()->slider(firefox)->isVisible());
    EXPECT_FALSE(shown.screen.volumeList()->showsProblem());
}

TEST(SoundScreen, TheNewestScreenFollowsTheMixerWhenTheOldOneGoesAfterIt)
{
    // Switching screens deletes the old one later, after the new one is made.
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture(), folder.path());
    auto old = std::make_unique<SoundScreen>(model.model());
    SoundScreen current(model.model());
    // The old screen goes while the new one is already in place. If its teardown also cut the new
    // screen's tie to the mixer, the mute below would not reach the button.
    old.reset();
    model.model().volume().toggleMute(firefox);
    model.main().runPending();
    QApplication::processEvents();
    auto* mute = current.volumeList()->row(firefox)->findChild<MuteButton*>();
    ASSERT_NE(mute, nullptr);
    EXPECT_TRUE(mute->isMuted());
}

} // namespace
} // namespace quorvel
