#pragma once
// The Developer screen: the development servers the user runs from project folders, which of them have been
// idle for five minutes and what stopping them frees, a stop for one server or all idle ones (always
// confirmed), and below the table what the container engine and Homebrew have. The servers come from each
// published snapshot; the engine and Homebrew are read once per showing, off the main thread. While the
// screen exists it asks the sampler for listening ports.

#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelApp/Screens/Developer/DeveloperFacts.hpp"
#include "QuorvelApp/Screens/Developer/DeveloperScreenContent.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace quorvel {

class AppModel;
class CapsuleButton;
class DevServerRow;
class DeveloperFactSection;
class TextLabel;

class DeveloperScreen : public QWidget {
public:
    explicit DeveloperScreen(AppModel& model, QWidget* parent = nullptr);
    DeveloperScreen(AppModel& model, DeveloperFacts facts, QWidget* parent = nullptr);
    ~DeveloperScreen() override;

    // The servers of the published snapshot, in display order.
    std::vector<DevServer> servers() const;
    std::vector<DevServer> idle() const;
    long long idleMinutes(const DevServer& server) const;
    // Asks to stop `servers`, then stops them and reports in a toast.
    void stop(const std::vector<DevServer>& servers);

    const std::optional<Docker::Status>& docker() const { return docker_; }
    const std::optional<HomebrewInfo>& brew() const { return brew_; }
    bool loaded() const { return loaded_; }

    TextLabel* headline() const { return headline_; }
    TextLabel* detail() const { return detail_; }
    CapsuleButton* stopIdleButton() const { return stopIdle_; }
    const std::vector<DevServerRow*>& rows() const { return rows_; }
    TextLabel* emptyNote() const { return empty_; }
    DeveloperFactSection* dockerSection() const { return dockerSection_; }
    DeveloperFactSection* brewSection() const { return brewSection_; }
    QAbstractButton* openPortsButton() const { return openPorts_; }

    void refresh();

private:
    struct Loaded {
        Docker::Status docker;
        std::optional<HomebrewInfo> brew;
    };

    QWidget* buildHeader();
    QWidget* buildTable();
    QWidget* buildSections();
    void refreshRows(const std::vector<DevServer>& servers);
    void load();
    double now() const;

    AppModel& model_;
    DeveloperFacts facts_;
    PartScreenFrame frame_;
    IdleTracker tracker_;
    std::optional<double> trackedAt_;
    std::optional<Docker::Status> docker_;
    std::optional<HomebrewInfo> brew_;
    bool loaded_ = false;
    KeyedLoad<Loaded> load_;

    QAbstractButton* openPorts_ = nullptr;
    TextLabel* headline_ = nullptr;
    TextLabel* detail_ = nullptr;
    CapsuleButton* stopIdle_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
    std::vector<DevServerRow*> rows_;
    std::vector<std::string> shownRows_;
    TextLabel* empty_ = nullptr;
    DeveloperFactSection* dockerSection_ = nullptr;
    DeveloperFactSection* brewSection_ = nullptr;
};

} // namespace quorvel
