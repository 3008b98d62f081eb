#pragma once
// The per-app volume block of the Sound screen: the switch, one row per app that has an audio stream, and
// once per-app volume is on, each row's slider, value and mute button. Rows are kept by app id and changed
// in place, so a slider under the pointer is never rebuilt while the screen refreshes; every change goes to
// the volume mixer, which stores it at once and reaches the sound server off the main thread.

#include "QuorvelApp/Screens/Sound/AppVolumeListContent.hpp"

#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QVBoxLayout;

namespace quorvel {

class AppModel;
class CapsuleButton;
class GroupList;
class GroupRow;
class SectionHeader;
class TextLabel;
class ToggleSwitch;
class VolumeMixer;
class VolumeSlider;

class AppVolumeList : public QWidget {
public:
    AppVolumeList(AppModel& model, VolumeMixer& mixer, QWidget* parent = nullptr);

    // Redraws from the newest sound state, the published snapshot and the mixer.
    void refresh(const SoundState& sound, bool loaded);

    // What it shows, for tests.
    std::vector<std::string> shownIds() const { return order_; }
    VolumeSlider* slider(const std::string& id) const;
    QWidget* row(const std::string& id) const;
    ToggleSwitch* toggle() const { return toggle_; }
    bool showsEmptyRow() const;
    bool showsProblem() const;

private:
    class AppRow;

    void refreshRows();
    AppRow* makeRow(const appVolumeList::Row& row);

    AppModel& model_;
    VolumeMixer& mixer_;
    SoundState sound_;
    bool loaded_ = false;

    SectionHeader* header_ = nullptr;
    TextLabel* switchDetail_ = nullptr;
    ToggleSwitch* toggle_ = nullptr;
    GroupRow* emptyRow_ = nullptr;
    TextLabel* emptyText_ = nullptr;
    QVBoxLayout* rowsSlot_ = nullptr;
    QWidget* problemRow_ = nullptr;
    TextLabel* problemText_ = nullptr;
    CapsuleButton* settingsButton_ = nullptr;
    std::map<std::string, AppRow*> rows_;
    std::vector<std::string> order_;
};

} // namespace quorvel
