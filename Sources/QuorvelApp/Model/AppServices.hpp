#pragma once
// What the app model is built on, each behind a small interface so that tests and the screenshot tool drive
// the model from fakes and fixtures. The app wires the real ones (AppServicesFactory); none of these types
// needs Qt.

#include "QuorvelApp/Helper/FanControl.hpp"
#include "QuorvelCore/Alerts/AlertEvent.hpp"
#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Devices/BluetoothDevice.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelCore/History/PowerLogImporter.hpp"
#include "QuorvelCore/Sampling/Sampler.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Readers/AssertionsReader.hpp"
#include "QuorvelCore/Storage/StorageReader.hpp"
#include "QuorvelCore/Storage/VolumeService.hpp"
#include "QuorvelCore/Startup/StartupItem.hpp"
#include "QuorvelShared/ProcessStatsWire.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class AppModel;
class AppVolumeTapMaker;
class HelperClient;
class HistoryStore;
class MainExecutor;
class SettingsStore;
class TrustReader;
class WindowCloser;
struct FirstLook;
struct SoundState;

// The sampling loop as the model uses it; the real one is a Sampler.
class UpdateSource {
public:
    virtual ~UpdateSource() = default;
    // Set before start(); called on the source's own thread after every pass, in pass order.
    virtual void setOnUpdate(Sampler::UpdateCallback callback) = 0;
    virtual void start() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setHelperStats(std::vector<ProcessStatsWire> stats) = 0;
    // Seconds between passes while a window is visible (the user's "checkEvery").
    virtual void setVisibleInterval(double seconds) = 0;
    // Per-app network rates and the port scans behind them, while a screen shows them.
    virtual void setNetworkDetail(bool on) = 0;
    // Listening ports scanned into each snapshot, while a screen lists them.
    virtual void setPortsWanted(bool on) = 0;
    // The minutes history recorded before this run, put in front of the run's own timeline.
    virtual void restoreTimeline(std::vector<Timeline::Minute> recorded, double currentMinute) = 0;
};

// Desktop notifications for alerts that are not shown as a banner.
class AlertNotifier {
public:
    virtual ~AlertNotifier() = default;
    // Shows `event` now; `passive` asks for a quiet notification. Failures are not reported.
    virtual void notify(const AlertEvent& event, bool passive) = 0;
};

// The desktop's do-not-disturb ("Focus") switch as read just now: on, off, or not readable here.
enum class FocusState { on, off, unreadable };

// Whether the desktop is in do-not-disturb ("Focus") right now; false when it cannot be read.
class FocusStatus {
public:
    virtual ~FocusStatus() = default;
    virtual bool isInFocus() = 0;
    // The three-way reading behind isInFocus(). May block briefly (a bus call, a settings tool): the Alerts
    // screen calls it off the main thread.
    virtual FocusState state() { return isInFocus() ? FocusState::on : FocusState::off; }
};

// The short sound played when an alert is presented.
class AlertSoundPlayer {
public:
    virtual ~AlertSoundPlayer() = default;
    virtual void playAlertSound() = 0;
};

// The banner under the top edge of the screen.
class BannerPresenter {
public:
    virtual ~BannerPresenter() = default;
    virtual void show(const AlertEvent& event, AppModel& model) = 0;
    // The event the banner shows right now, if any.
    virtual std::optional<AlertEvent> shownEvent() const = 0;
    virtual void dismiss() = 0;
};

// The link to the privileged helper, as far as the model drives it.
class HelperLink {
public:
    virtual ~HelperLink() = default;
    // Called on the main thread with each batch of per-process statistics.
    virtual void setOnStats(std::function<void(std::vector<ProcessStatsWire>)> onStats) = 0;
    virtual void refresh() = 0;
};

// The widget feed the publishing step drives.
class WidgetFeedSink {
public:
    virtual ~WidgetFeedSink() = default;
    virtual void update(const Sampler::Update& update, const AppModel& model) = 0;
    virtual void render(const Sampler::Update& update, const AppModel& model,
                        const std::filesystem::path& folder) = 0;
};

// Signals to one exact process (pid and start time), re-checked just before sending.
class ProcessSignaller {
public:
    virtual ~ProcessSignaller() = default;
    // 0 on success, else an errno (ESRCH: that process no longer runs; EPERM: not ours to signal).
    virtual int send(const ProcessKey& key, int signal) = 0;
    virtual bool isRunning(const ProcessKey& key) = 0;
};

// A modal question or message. Texts are plain: names from other programs never become markup.
struct Dialog {
    enum class Style { informational, warning, critical };
    std::string title;
    std::string text;
    std::string button;
    Style style = Style::informational;
    bool destructive = false;
    // A second button "Cancel"; a message has only its first button.
    bool hasCancel = true;
    friend bool operator==(const Dialog&, const Dialog&) = default;
};

// Shows dialogs on the visible main window, else application-modal; tests answer them.
class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;
    // `done` runs on the main thread with true when the first button was chosen.
    virtual void present(const Dialog& dialog, std::function<void(bool firstButton)> done) = 0;
};

// The desktop around the app: the clipboard, opening files, starting programs.
class Workspace {
public:
    virtual ~Workspace() = default;
    virtual void copyText(const std::string& text) = 0;
    // Opens `path` with the person's default application for it.
    virtual void open(const std::filesystem::path& path) = 0;
    // Starts a program from an argument vector (never through a shell); false when it cannot start.
    virtual bool launch(const std::vector<std::string>& arguments) = 0;
    // The argument vector that starts the app at `bundlePath` (its desktop entry's Exec), if one is known.
    virtual std::optional<std::vector<std::string>> launchCommand(const std::string& bundlePath) = 0;
    // Shows the file or folder at `path` selected in a file-manager window; nothing is reported back.
    virtual void reveal(const std::filesystem::path& path) = 0;
    // Brings the window of the process `pid` (or of the nearest ancestor that owns windows) to the front;
    // false when no such window is found or the desktop offers no way to do it.
    virtual bool activate(std::int32_t pid) = 0;
};

// What a process was started with and where it works, for telling apart rows of one name.
struct ProcessFacts {
    std::vector<std::string> arguments;
    std::optional<std::string> folder;
};

// The graphics hardware's fixed facts, read once at start, and the two blocking reads of the Neural Engine's
// users. Without the reads (fixtures) nobody holds it and the power log gives nothing.
struct GraphicsServices {
    // The graphics chip's name; absent when the system lists none.
    std::optional<std::string> chipName;
    std::optional<int> gpuCores;
    bool hasNeuralEngine = false;
    // The processes that hold the Neural Engine open right now.
    std::function<std::vector<std::int32_t>()> neuralEngineUsers;
    // Who used it since the given Unix time, by the power log; absent when the log cannot be used.
    std::function<std::optional<std::vector<PowerLogImporter::NeuralEngineUse>>(
        const std::shared_ptr<const ProcessGuide>& guide, double since)>
        neuralEngineDay;
};

// The storage screen's reads of the disks and the disk service that ejects them. The reads block; callers run
// them off the main thread. Without them (fixtures, the screenshot tool) the screen shows the snapshot's disk
// sample alone, and without `disks` an eject says the disk service isn't available.
struct StorageServices {
    std::function<std::vector<VolumeInfo>()> volumes;
    std::function<std::vector<std::int32_t>(const std::string& mountPoint)> holders;
    std::function<std::optional<StorageBreakdown>(std::optional<std::uint64_t> apps,
                                                  std::optional<std::uint64_t> systemFiles)>
        breakdown;
    // Walks the system's and the apps' folders; slow.
    std::function<StorageReader::Installed()> measure;
    // Runs the walk at background priority, apart from other background work; inline when absent.
    std::function<void(std::function<void()>)> measureRunner;
    VolumeService* disks = nullptr;
};

struct AppServices {
    SettingsStore* settings = nullptr;
    const Clock* clock = &SystemClock::shared();
    const Calendar* calendar = &LocalCalendar::shared();
    // Runs work on the main thread, after what was posted before it.
    MainExecutor* main = nullptr;
    // Runs work off the main thread at utility priority (the verdict file, trust and startup reads).
    std::function<void(std::function<void()>)> background;
    // Runs work off the main thread that a person is waiting for (the process panel's details).
    std::function<void(std::function<void()>)> interactive;
    // The support folder: history, alert log, verdict file.
    std::filesystem::path supportFolder;

    std::function<std::shared_ptr<const ProcessGuide>()> loadGuide;
    std::function<std::unique_ptr<UpdateSource>(std::shared_ptr<const ProcessGuide>, Sampler::Options)> makeSampler;
    // The history database; null when it cannot be opened (history is then off for the run).
    std::function<std::shared_ptr<HistoryStore>()> openHistory;
    // Imports the days before installation and, when `buildFirstLook`, summarises them; runs off the main
    // thread. Absent result: no first look.
    std::function<std::optional<FirstLook>(const std::shared_ptr<HistoryStore>& store,
                                           const std::shared_ptr<const ProcessGuide>& guide, bool buildFirstLook)>
        importEarlierHistory;

    TrustReader* trust = nullptr;
    // The user's home folder, for what counts as an odd place to run a program from.
    std::string home;
    // The startup items of this machine; slow, called off the main thread.
    std::function<std::vector<StartupItem>()> readStartupItems;
    // The two changes the Startup Items screen makes to the user's own items; each blocks on files or a
    // child process and gives false when the change was not made. Without them nothing is changed.
    std::function<bool(bool enabled, const StartupItem& item)> setStartupItemEnabled;
    std::function<bool(const StartupItem& item)> trashStartupItem;
    // The argument vector that opens the desktop's own settings of what starts at login, when one is known.
    std::optional<std::vector<std::string>> autostartSettings;

    AlertNotifier* notifier = nullptr;
    FocusStatus* focus = nullptr;
    AlertSoundPlayer* sound = nullptr;
    BannerPresenter* banner = nullptr;
    HelperLink* helper = nullptr;
    // The helper client behind `helper`, which fan control and the fan diagnostic call. Without one (tests,
    // the screenshot tool) fan control's calls find no helper.
    HelperClient* helperClient = nullptr;
    // Stand-ins for the helper where fan control is concerned (fixtures): the calls it makes, whether the
    // helper runs and whether the fan-control switch is on. Absent, the helper client and the shared
    // feature switches answer.
    std::optional<FanCalls> fanCalls;
    std::function<bool()> helperRunning;
    std::function<bool()> fanControlOn;
    // Per-app volume: the taps it makes on the sound server and the read of the sound state (blocking, run
    // off the main thread). Without them the mixer makes no taps.
    AppVolumeTapMaker* volumeTaps = nullptr;
    std::function<SoundState()> readSound;
    // The Bluetooth accessories that report a battery (the system bus and sysfs); blocking, run off the main
    // thread. Without it none are listed.
    std::function<std::vector<BluetoothDevice>()> readBluetooth;
    WidgetFeedSink* widgets = nullptr;
    GraphicsServices graphics;
    // What keeps the machine awake (logind's inhibitor locks); blocking, called off the main thread. Without
    // it nothing is reported as holding the machine awake.
    std::function<std::vector<AssertionsReader::Hold>()> readPowerHolds;

    StorageServices storage;

    ProcessSignaller* signaller = nullptr;
    // Asks apps' windows to close so they can ask to save; without it a quit is SIGTERM.
    WindowCloser* windows = nullptr;
    // The arguments and working folder of a process, read on the main thread once per process whose name
    // another row shares; without it such rows are told apart by their user only.
    std::function<ProcessFacts(const ProcessSample& process)> processFacts;
    // The user whose processes are "yours"; the running program's user when absent.
    std::optional<std::uint32_t> userID;
    DialogPresenter* dialogs = nullptr;
    Workspace* workspace = nullptr;
    // Runs `work` on the main thread after `seconds`; a Qt timer when not given.
    std::function<void(double seconds, std::function<void()> work)> after;
    // Writes a three-second stack report of a process to an open file; slow, called off the main thread.
    std::function<bool(const ProcessKey& process, int fd)> sampleProcess;
    // The folder the sample reports go to (private, 0700); made when first needed.
    std::function<std::optional<std::filesystem::path>()> reportFolder;
    // The bundle "Contents" folder whose companion tool and shortcut command may send requests.
    std::filesystem::path bundleContents;
};

} // namespace quorvel
