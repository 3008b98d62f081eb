/*
 * Checks the functions that turn a snapshot and a sound state into the words and rows of the sound
 * screen, without building a widget. Pids from the sound state are looked up in the snapshot's
 * groups; the header and the device cards then word the users found. The per-app volume list takes
 * the same groups and adds the open streams and the saved settings. Each call works on the inputs
 * it is given, so tests can share the snapshot below, whose groups cover apps, the system's row
 * and a program of its own.
 */
#include "QuorvelApp/Screens/Sound/AppVolumeListContent.hpp"
#include "QuorvelApp/Screens/Sound/SoundScreenContent.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The start time follows from the pid, so a test can write a process's key by hand: pid 32 has the
// key {32, 1032}.
ProcessSample process(std::int32_t pid, const std::string& name)
{
    ProcessSample sample;
    sample.pid = pid;
    sample.startTime = 1000 + static_cast<std::uint64_t>(pid);
    sample.name = name;
    return sample;
}

AppGroup group(const std::string& id, const std::string& name, AppGroup::Kind kind,
               std::vector<ProcessSample> processes)
{
    AppGroup made;
    made.id = id;
    made.name = name;
    made.kind = kind;
    made.doing = "Doing " + name;
    // Only groups of the app kind get a desktop file, so the expected rows for the system and for
    // loose programs have no path.
    if (kind == AppGroup::Kind::app)
        made.bundlePath = "/usr/share/applications/" + name + ".desktop";
    made.processes = std::move(processes);
    return made;
}

// Music (two processes), a player, and the system's row with two "pipewire" processes and a guide entry for
// one of them.
Snapshot snapshot()
{
    Snapshot made;
    made.apps = {
        group("app:music", "Music", AppGroup::Kind::app, {process(10, "music"), process(11, "music-helper")}),
        group("app:player", "Player", AppGroup::Kind::app, {process(20, "player")}),
        group("macos", "Linux", AppGroup::Kind::macOS,
              {process(30, "pipewire"), process(31, "pipewire"), process(32, "speechd")}),
        group("exe:/usr/bin/pacat", "pacat", AppGroup::Kind::unknown, {process(40, "pacat")})};
    // The guide is keyed by pid and start time together, so this entry reaches speechd alone and
    // the two pipewire processes keep their own name.
    GuideMatch match;
    match.entry.displayName = "Speech service";
    made.guide[ProcessKey{32, 1032}] = match;
    return made;
}

// Takes the state by value, so the caller's copy keeps knowsPrograms as it was. In the cases below
// the first flag says that a read has come back and the last that per-app volume is on.
soundScreen::Inputs loaded(SoundState sound)
{
    sound.knowsPrograms = true;
    return {sound, true, true, false};
}

TEST(SoundScreenContent, UsersAreListedOnceInSnapshotOrder)
{
    // Seven pids in mixed order give four rows. 10 and 11 fold into Music and 30 and 31 into
    // pipewire, 999 belongs to no group and drops out, and speechd comes third although its pid is
    // first in the list.
    const std::vector<soundScreen::User> users =
        soundScreen::users(snapshot(), {32, 11, 31, 10, 30, 999, 40});
    ASSERT_EQ(users.size(), 4u);
    EXPECT_EQ(users[0], (soundScreen::User{"app:music", "Music", "Doing Music",
                                           "/usr/share/applications/Music.desktop", false}));
    // Two system processes of one name are one row; a process without a guide entry keeps its own name.
    EXPECT_EQ(users[1], (soundScreen::User{"p:pipewire", "pipewire", "Part of macOS", std::nullopt, true}));
    // With a guide entry the friendly name becomes the title, and the detail adds the process's
    // real name so that it can still be recognised.
    EXPECT_EQ(users[2], (soundScreen::User{"p:speechd", "Speech service", "Part of macOS \u00B7 speechd",
                                           std::nullopt, true}));
    // A program of its own, started from a terminal, is the person's program, not the system's.
    EXPECT_EQ(users[3],
              (soundScreen::User{"exe:/usr/bin/pacat", "pacat", "Doing pacat", std::nullopt, false}));
}

TEST(SoundScreenContent, HeaderStatusTitleAndDetail)
{
    struct Case {
        const char* name;
        soundScreen::Inputs inputs;
        PartHeaderContent want;
    };
    SoundState quiet;
    SoundState orphan; // plays, but belongs to no group
    // The status goes by the raw list of pids and says "Playing", while the title needs a name
    // from the snapshot and finds none.
    orphan.playing = {999};
    // Muted outranks playing in the status, but the title still names the app, so the person sees
    // what would be heard.
    SoundState mutedOne;
    mutedOne.isMuted = true;
    mutedOne.playing = {20};
    SoundState systemMic;
    // Both pids are pipewire, so the detail names it once. Listening by the system alone raises no
    // warning, and the status stays "Quiet".
    systemMic.listening = {30, 31};
    SoundState appMic;
    // An app on the microphone outranks even the muted state. The detail names the app and counts
    // the system's process as "1 more".
    appMic.listening = {20, 30};
    appMic.isMuted = true;
    // The first case passes quiet without going through loaded(), so knowsPrograms is not set and
    // the detail speaks of the system version instead of the microphone.
    const std::vector<Case> cases{
        {"before the first read",
         {quiet, false, true, false},
         {"Quiet", Tone::ok, "Listening for sound.",
          "This version of macOS doesn't say which app is making sound. Update to macOS 14.2 or later to see "
          "it "
          "here."}},
        {"nothing at all",
         loaded(quiet),
         {"Quiet", Tone::ok, "Nothing is playing sound.", "No app is using the microphone."}},
        {"a player outside every group",
         loaded(orphan),
         {"Playing", Tone::ok, "Nothing is playing sound.", "No app is using the microphone."}},
        {"muted while one app plays",
         loaded(mutedOne),
         {"Muted", Tone::mute, "Player is playing sound, but your Mac is muted.",
          "No app is using the microphone."}},
        {"only the system listens",
         loaded(systemMic),
         {"Quiet", Tone::ok, "Nothing is playing sound.", "pipewire is using the microphone."}},
        {"an app listens, even when muted",
         loaded(appMic),
         {"Microphone in use", Tone::warn, "Nothing is playing sound.",
          "Player and 1 more are using the microphone."}},
        {"per-app volume on, no microphone",
         {loaded(quiet).sound, true, true, true},
         {"Quiet", Tone::ok, "Nothing is playing sound.",
          "Give each app its own volume. Your settings stay until the app quits."}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(soundScreen::header(snapshot(), test.inputs), test.want) << test.name;
}

TEST(SoundScreenContent, SevenPlayersNameTwoAndCountTheRest)
{
    Snapshot many;
    SoundState sound;
    for (int i = 0; i < 7; ++i) {
        const std::string name = "App " + std::to_string(i + 1);
        many.apps.push_back(group("app:" + name, name, AppGroup::Kind::app, {process(100 + i, name)}));
        sound.playing.push_back(100 + i);
    }
    // Two names are written out and the rest counted: 7 - 2 = 5.
    EXPECT_EQ(soundScreen::header(many, loaded(sound)).title, "App 1, App 2 and 5 more are playing sound.");
    EXPECT_EQ(soundScreen::users(many, sound.playing).size(), 7u); // the list shows the first six
}

TEST(SoundScreenContent, DeviceCards)
{
    SoundState sound;
    EXPECT_EQ(soundScreen::outputCard(sound),
              (soundScreen::OutputCard{"No output", std::nullopt, "This device sets its own volume."}));
    sound.outputName = "Speakers";
    // An eighth is 12.5 percent and rounds up to 13. When muted, the card shows a level of 0
    // although the state still holds 0.125.
    sound.volume = 0.125;
    EXPECT_EQ(soundScreen::outputCard(sound), (soundScreen::OutputCard{"Speakers", 0.125, "Volume 13%"}));
    sound.isMuted = true;
    EXPECT_EQ(soundScreen::outputCard(sound), (soundScreen::OutputCard{"Speakers", 0.0, "Muted"}));

    const std::vector<soundScreen::User> system{{"p:a", "a", "", std::nullopt, true}};
    // The system's row comes first here, so a check of the first user alone would miss the app.
    // One app among the users is enough for the warning tone.
    const std::vector<soundScreen::User> app{{"p:a", "a", "", std::nullopt, true},
                                             {"app:b", "B", "", "", false}};
    EXPECT_EQ(soundScreen::inputCard(sound, {}),
              (soundScreen::InputCard{"No microphone", "Not in use", Tone::mute}));
    EXPECT_EQ(soundScreen::inputCard(sound, system).word, "In use by macOS");
    EXPECT_EQ(soundScreen::inputCard(sound, system).tone, Tone::mute);
    EXPECT_EQ(soundScreen::inputCard(sound, app),
              (soundScreen::InputCard{"No microphone", "In use", Tone::warn}));
    EXPECT_EQ(soundScreen::subtitle(SoundState()), "Sound");
}

TEST(AppVolumeListContent, RowsLeaveOutThisAppTheSystemAndSilentApps)
{
    Snapshot apps = snapshot();
    apps.apps.push_back(group("app:quorvel", "Quorvel", AppGroup::Kind::app, {process(500, "quorvel")}));
    apps.apps.push_back(group("app:quiet", "Quiet", AppGroup::Kind::app, {process(600, "quiet")}));
    SoundState sound;
    // The second value is the pid and the third says whether the stream is playing. Pid 11 is a
    // silent helper, but its open stream is enough to list Music. Pid 30 belongs to the system,
    // 500 is passed below as this app's own, and the group Quiet has no stream, which leaves three
    // rows.
    sound.processes = {{1, 11, false, false},
                       {2, 30, true, false},
                       {3, 500, true, false},
                       {4, 20, true, false},
                       {5, 40, true, false}};
    const std::vector<appVolumeList::Row> rows = appVolumeList::rows(apps.apps, sound, {}, 500);
    ASSERT_EQ(rows.size(), 3u);
    // A program of its own plays and can be turned down like an app.
    EXPECT_EQ(rows[0], (appVolumeList::Row{"exe:/usr/bin/pacat", "pacat", std::nullopt, true}));
    // Among playing rows the name decides without regard to case: "pacat" comes before "Player",
    // although capitals would come first in a plain byte comparison. Music follows because it is
    // silent.
    EXPECT_EQ(rows[1],
              (appVolumeList::Row{"app:player", "Player", "/usr/share/applications/Player.desktop", true}));
    EXPECT_EQ(rows[2].id, "app:music");
    EXPECT_FALSE(rows[2].playing);
}

TEST(AppVolumeListContent, ElevenAppsArePlayingFirstThenChangedThenByName)
{
    std::vector<AppGroup> apps;
    SoundState sound;
    const std::vector<std::string> names{"kettle", "Banjo", "apple", "Zither", "drum", "Cello",
                                         "flute",  "Gong",  "harp",  "Eel",    "Iris"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto pid = static_cast<std::int32_t>(100 + i);
        apps.push_back(group("app:" + names[i], names[i], AppGroup::Kind::app, {process(pid, names[i])}));
        // Zither and harp play; the rest have a stream open.
        sound.processes.push_back(
            {static_cast<std::uint32_t>(i), pid, names[i] == "Zither" || names[i] == "harp", false});
    }
    // Two ways for a setting to count as changed: kettle has half the volume, and Iris has the
    // full volume but is muted. Both move ahead of the untouched silent apps.
    const std::map<std::string, AppVolumeSetting> settings{{"app:kettle", AppVolumeSetting(0.5, false)},
                                                           {"app:Iris", AppVolumeSetting(1, true)}};
    std::vector<std::string> order;
    // The own pid given here is 1, which no group has, so no row is left out for being this app.
    for (const appVolumeList::Row& row : appVolumeList::rows(apps, sound, settings, 1))
        order.push_back(row.name);
    EXPECT_EQ(order, (std::vector<std::string>{"harp", "Zither", "Iris", "kettle", "apple", "Banjo", "Cello",
                                               "drum", "Eel", "flute", "Gong"}));
    // All eleven rows come back above, so the limit of ten is not applied by rows itself.
    EXPECT_EQ(appVolumeList::listedApps, 10u);
}

TEST(AppVolumeListContent, WordsOfARow)
{
    const appVolumeList::Row playing{"app:a", "A", std::nullopt, true};
    const appVolumeList::Row silent{"app:b", "B", std::nullopt, false};
    EXPECT_EQ(appVolumeList::stateWord(playing, AppVolumeSetting()), "Playing");
    EXPECT_EQ(appVolumeList::stateWord(silent, AppVolumeSetting()), "Silent");
    // A muted app may still have a playing stream. The setting wins over the stream, for the word
    // here and for the wave below.
    EXPECT_EQ(appVolumeList::stateWord(playing, AppVolumeSetting(0.4, true)), "Muted");
    EXPECT_TRUE(appVolumeList::showsWave(playing, AppVolumeSetting()));
    EXPECT_FALSE(appVolumeList::showsWave(playing, AppVolumeSetting(0.4, true)));
    // Rounds like the output card, 12.5 percent to 13. A muted app shows the word instead of its
    // percentage.
    EXPECT_EQ(appVolumeList::valueText(AppVolumeSetting(0.125, false)), "13%");
    EXPECT_EQ(appVolumeList::valueText(AppVolumeSetting(0, true)), "Muted");

    using State = AudioCapturePermission::State;
    // An unknown permission doesn't hide the sliders, a refused one does. With the first argument
    // false they stay hidden even when permission is given.
    EXPECT_TRUE(appVolumeList::showsSliders(true, State::unknown));
    EXPECT_FALSE(appVolumeList::showsSliders(true, State::refused));
    EXPECT_FALSE(appVolumeList::showsSliders(false, State::allowed));
    // The settings button only answers a refusal, which Linux never reports.
    EXPECT_FALSE(appVolumeList::showsSettingsButton(std::string("Quorvel couldn't change A's volume"),
                                                    State::unknown));
    // The button needs both an error text and a refusal: the case above lacks the refusal and the
    // one below lacks the text.
    EXPECT_TRUE(appVolumeList::showsSettingsButton(std::string("refused"), State::refused));
    EXPECT_FALSE(appVolumeList::showsSettingsButton(std::nullopt, State::refused));
}

} // namespace
} // namespace quorvel
