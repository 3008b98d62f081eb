#pragma once
// The Sound screen: where sound goes (the output and its volume), the microphone and who uses it, the apps
// playing sound, and the per-app volume block. While shown it reads the sound state every 2 seconds off the
// main thread and hands each reading, with the published apps, to the volume mixer.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"
#include "QuorvelApp/Screens/Sound/SoundScreenContent.hpp"

#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class AppModel;
class AppVolumeList;
class Meter;
class PartHeader;
class StatusWord;
class TextLabel;
class VolumeMixer;

class SoundScreen : public QWidget {
public:
    static constexpr int refreshMilliseconds = 2000;

    explicit SoundScreen(AppModel& model, QWidget* parent = nullptr);

    PartHeader* header() const { return header_; }
    AppVolumeList* volumeList() const { return volumeList_; }
    bool loaded() const { return loaded_; }
    const SoundState& sound() const { return sound_; }
    // The names in the playing and microphone lists as shown, for tests.
    const std::vector<std::string>& playingNames() const { return playingNames_; }
    const std::vector<std::string>& micNames() const { return micNames_; }
    int readsStarted() const { return load_.starts(); }
    // Milliseconds from the end of the last read to the next one; none while no read is scheduled.
    std::optional<int> nextReadAfter() const
    {
        return next_.isActive() ? std::optional<int>(next_.interval()) : std::nullopt;
    }

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildCards();
    QWidget* buildList(const std::string& title, SectionBody& body);
    void refreshCards(const std::vector<soundScreen::User>& micUsers);
    void refreshList(SectionBody& body, std::string& shown, std::vector<std::string>& names,
                     const std::vector<soundScreen::User>& users, const std::string& empty,
                     const char* symbol);
    void readSound();

    AppModel& model_;
    VolumeMixer& mixer_;
    PartScreenFrame frame_;
    SoundState sound_;
    bool loaded_ = false;
    KeyedLoad<SoundState> load_;
    bool reading_ = false;
    // Rounds follow one another while the screen is in the window (from its making until it is hidden).
    bool looping_ = true;
    QTimer next_;
    SectionBody refreshes_;

    PartHeader* header_ = nullptr;
    TextLabel* outputName_ = nullptr;
    Meter* outputMeter_ = nullptr;
    TextLabel* outputCaption_ = nullptr;
    TextLabel* inputName_ = nullptr;
    StatusWord* inputWord_ = nullptr;
    QWidget* mixerForm_ = nullptr;
    AppVolumeList* volumeList_ = nullptr;
    SectionBody mixerMicBody_;
    QWidget* plainForm_ = nullptr;
    SectionBody playingBody_;
    SectionBody micBody_;

    std::string shownPlaying_;
    std::string shownMic_;
    std::string shownMixerMic_;
    std::vector<std::string> playingNames_;
    std::vector<std::string> micNames_;
};

} // namespace quorvel
