#pragma once
// The Storage screen: how full the startup disk is and what fills it, the mounted disks with their eject
// buttons, the apps writing now, how much was written each day and what "System Data" means. The live parts
// follow each publish; the disks, the breakdown, the holders and the daily totals come from one load per
// history tick, off the main thread. The size of the system's files and the apps is measured in the
// background and kept in the settings for a day.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"
#include "QuorvelApp/Screens/Storage/StorageScreenContent.hpp"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class AppIcon;
class AppModel;
class FittingText;
class PartHeader;
class SectionHeader;
class StackBar;
class TextLabel;
class WrittenDaysChart;

class StorageScreen : public QWidget {
public:
    explicit StorageScreen(AppModel& model, QWidget* parent = nullptr);
    ~StorageScreen() override;

    // What the screen shows now, for tests.
    PartHeader* header() const { return header_; }
    const std::vector<VolumeInfo>& volumes() const { return volumes_; }
    const std::optional<StorageBreakdown>& breakdown() const { return breakdown_; }
    const std::map<std::string, std::vector<AppGroup>>& holders() const { return holders_; }
    const std::vector<storageScreen::Category>& shownCategories() const { return categories_; }
    const std::vector<std::string>& writerRows() const { return writerRows_; }
    // Per volume: its description, warning line and button title (empty when none).
    struct DiskRow {
        std::string name;
        std::string description;
        std::string warning;
        std::string button;
    };
    const std::vector<DiskRow>& diskRows() const { return diskRows_; }
    // Presses the button of the volume's row, as a click would.
    void pressEject(const std::string& mountPoint);
    int loadsStarted() const { return load_.starts(); }

    void refresh();
    // Reads the disks again even within the same history tick (after an eject).
    void reload();

private:
    struct Loaded {
        std::vector<VolumeInfo> volumes;
        std::map<std::string, std::vector<std::int32_t>> holders;
        std::optional<StorageBreakdown> breakdown;
        std::vector<DayBytes> written;
    };

    QWidget* buildVolumeCard();
    QWidget* buildDisks();
    QWidget* buildWriters();
    QWidget* buildWrittenEachDay();
    QWidget* buildSystemData();
    void refreshVolumeCard();
    void refreshLegend();
    void refreshWriters();
    void refreshDisks();
    void load(bool again);
    void measure();

    AppModel& model_;
    PartScreenFrame frame_;
    std::vector<VolumeInfo> volumes_;
    std::optional<StorageBreakdown> breakdown_;
    std::vector<DayBytes> written_;
    std::map<std::string, std::vector<AppGroup>> holders_;
    KeyedLoad<Loaded> load_;
    KeyedLoad<std::optional<StorageBreakdown>> measured_;
    // Callbacks that may outlive the screen (the measurement, an eject) hold this weakly.
    std::shared_ptr<StorageScreen*> alive_;
    SectionBody refreshes_;

    PartHeader* header_ = nullptr;
    AppIcon* volumeIcon_ = nullptr;
    TextLabel* volumeName_ = nullptr;
    TextLabel* usedLine_ = nullptr;
    FittingText* freeReading_ = nullptr;
    StackBar* bar_ = nullptr;
    SectionBody legendBody_;
    SectionHeader* writersHeader_ = nullptr;
    SectionBody writersBody_;
    SectionBody disksBody_;
    WrittenDaysChart* days_ = nullptr;

    std::vector<storageScreen::Category> categories_;
    std::vector<std::string> writerRows_;
    std::vector<DiskRow> diskRows_;
    std::string shownLegend_;
    std::string shownWriters_;
    std::string shownDisks_;
};

} // namespace quorvel
