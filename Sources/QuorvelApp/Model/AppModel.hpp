#pragma once
// The app's one observable state: it receives every sampler update, records history, runs the alerts and the
// two watches, follows fix sessions and publishes what the screens, the verdict file and the widgets see.
// Lives on the main thread; only the sampler callback runs elsewhere, and it only records history before
// hopping to the main thread. QtCore only: screens observe the change signals, tests drive it headless.

#include "QuorvelApp/Model/AppModelTypes.hpp"
#include "QuorvelApp/Model/AppServices.hpp"
#include "QuorvelApp/Helper/FanControl.hpp"
#include "QuorvelCore/Alerts/AlertEngine.hpp"
#include "QuorvelCore/Alerts/AlertEvent.hpp"
#include "QuorvelCore/Alerts/AlertRule.hpp"
#include "QuorvelCore/Alerts/BannerPacing.hpp"
#include "QuorvelCore/Alerts/FixSession.hpp"
#include "QuorvelCore/Ask/SharedVerdict.hpp"
#include "QuorvelCore/Fixes/FixPoint.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Readers/MachineInfo.hpp"
#include "QuorvelCore/Sampling/Sampler.hpp"
#include "QuorvelCore/Sampling/Timeline.hpp"
#include "QuorvelCore/Verdict/Finding.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"
#include "QuorvelCore/Verdict/VerdictEvent.hpp"

#include <QObject>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class FanDiagnostic;
class HelperScheduler;
class HistoryRecorder;
class HistoryStore;
class VolumeMixer;

class AppModel : public QObject {
    Q_OBJECT

public:
    // Today's events kept in `events`, newest last.
    static constexpr std::size_t eventCapacity = 60;
    // Fix points kept as the before-history of a new fix watch.
    static constexpr std::size_t fixPointCapacity = 90;
    // Seconds after start at which the shown state counts as real data even when every app is idle.
    static constexpr double dataAfter = 3;
    // Seconds of snapshot uptime between two new-process checks and two startup-item checks.
    static constexpr double processWatchEvery = 10;
    static constexpr double startupCheckEvery = 600;
    // New processes judged per check.
    static constexpr std::size_t candidatesPerCheck = 5;
    static constexpr std::size_t ancestorLimit = 8;
    // Seconds a started fix may take to be confirmed and still open a session.
    static constexpr double fixWindow = 90;

    // Stores the services; nothing runs until start().
    explicit AppModel(AppServices services, QObject* parent = nullptr);
    ~AppModel() override;

    // Loads the alert log, rules and settings, the guide and history, applies the launch arguments, starts
    // the import of earlier history and the sampler, and asks the helper link for its state.
    void start();

    // Writes the minute being gathered to history and waits for every queued write (before quitting).
    void flushHistory();
    // Before quitting: history flushed, the verdict file removed.
    void prepareToQuit();

    // --- Fan control and per-app volume, each made on first use and kept ---
    FanControl& fans();
    VolumeMixer& volume();
    // The launch-argument fan check ("qv.fanHold", "qv.fanCurve", "qv.fanTest") has started this run.
    bool ranFanTest() const;
    // Starts the fan check when asked and possible, at most once per run; publish() calls it.
    void runFanTestIfAsked();
    // What fan control decides on, read from the newest update (the published snapshot freezes while
    // nothing is visible, and the fans must follow the machine all the same).
    FanControl::Context fanContext() const;
    // What decides whether the user may take the fans over: the helper runs, the fan-control switch is on.
    bool helperRunning() const;
    bool fanControlOn() const;

    // --- Published state ---
    Screen screen() const { return screen_; }
    AppsMode appsMode() const { return appsMode_; }
    CardTab cardTab() const { return cardTab_; }
    const std::optional<Selection>& selection() const { return selection_; }
    const std::set<std::string>& expanded() const { return expanded_; }
    const std::string& search() const { return search_; }
    SortColumn sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return sortAscending_; }
    bool showReport() const { return showReport_; }
    const std::optional<OnboardingPage>& onboarding() const { return onboarding_; }
    const FirstLookState& firstLook() const { return firstLook_; }
    const std::optional<std::string>& toast() const { return toast_; }
    const std::set<ProcessKey>& suspended() const { return suspended_; }
    const Snapshot& snapshot() const { return shownSnapshot_->snapshot; }
    const Verdict& verdict() const { return shownVerdict_->verdict; }
    const Timeline& timeline() const { return shownTimeline_->timeline; }
    const std::vector<VerdictEvent>& events() const { return events_; }
    bool hasData() const { return hasData_; }
    const std::vector<AlertEvent>& alerts() const { return alerts_; }
    const std::vector<AlertRule>& rules() const { return rules_; }
    const std::optional<FixSession>& fix() const { return fix_; }
    AlertDelivery alertDelivery() const { return alertDelivery_; }
    bool alertSound() const { return alertSound_; }
    bool pauseDuringFocus() const { return pauseDuringFocus_; }
    const std::optional<int>& startupCount() const { return startupCount_; }
    int historyTick() const { return historyTick_; }

    // --- Constants and services ---
    const MachineInfo& machine() const { return machine_; }
    double startedAt() const { return startedAt_; }
    const std::shared_ptr<const ProcessGuide>& guide() const { return guide_; }
    // Null while history is off for this run.
    HistoryStore* history() const { return history_.get(); }
    const std::shared_ptr<HistoryStore>& historyStore() const { return history_; }
    const AppServices& services() const { return services_; }
    UpdateSource* sampler() const { return sampler_.get(); }
    AlertEngine& alertEngine() { return alertEngine_; }
    // The newest update received, shown or not; null before the first.
    const Sampler::Update* latest() const { return latest_.get(); }
    // The same, shared: a reader off the main thread keeps it alive while it works.
    const std::shared_ptr<const Sampler::Update>& latestUpdate() const { return latest_; }
    bool windowVisible() const { return windowVisible_; }
    bool popoverVisible() const { return popoverVisible_; }
    const std::optional<std::string>& pendingSelectionName() const { return pendingSelectionName_; }

    // --- Actions installed by the application delegate ---
    std::function<void()> menuBarChanged = [] {};
    std::function<void()> openSettingsWindow = [] {};
    std::function<void(const SystemSample&)> onSample = [](const SystemSample&) {};
    std::function<void()> openMainWindow = [] {};
    std::function<void(HealthState)> onStateChange = [](HealthState) {};
    std::function<void()> closePopover = [] {};

    // --- Navigation (screens set these) ---
    void setScreen(Screen screen);
    void setAppsMode(AppsMode mode);
    void setCardTab(CardTab tab);
    void setSelection(std::optional<Selection> selection);
    void setExpanded(std::set<std::string> expanded);
    void setSearch(std::string search);
    void setSortColumn(SortColumn column);
    void setSortAscending(bool ascending);
    void setShowReport(bool show);
    // The number of startup items a read found (the Startup Items screen reads them too).
    void setStartupCount(int count);
    void setOnboarding(std::optional<OnboardingPage> page);
    void setFirstLook(FirstLookState state);
    void setFix(std::optional<FixSession> fix);

    // A click on a column header: flips the direction of the sort column, else sorts by `column` in its
    // first direction.
    void toggleSort(SortColumn column);
    // The process panel's subject for the selection, looked up in the shown snapshot.
    std::optional<SelectedSubject> selectedSubject() const;
    SidebarAccessory sidebarAccessory(Screen screen) const;
    // Selects the app, else the process, named at launch once data is shown.
    void applyPendingSelection();
    // Opens the Apps screen with the app row (and the process) selected.
    void showInApps(const std::optional<std::string>& groupID, const std::optional<ProcessKey>& process);

    // --- Look-ups ---
    // The first row of the shown snapshot with that id.
    std::optional<AppGroup> group(const std::optional<std::string>& id) const;
    // The same in the newest update.
    std::optional<AppGroup> latestGroup(const std::string& id) const;
    // The process with that key and its row, in the shown snapshot / in the newest update.
    std::optional<std::pair<ProcessSample, AppGroup>> process(const ProcessKey& key) const;
    std::optional<std::pair<ProcessSample, AppGroup>> latestProcess(const ProcessKey& key) const;

    // --- Toasts and today's events ---
    // Shows `text`; it clears itself after 2.5 seconds unless a newer toast replaced it.
    void showToast(const std::string& text);
    static constexpr int toastMilliseconds = 2500;
    // Records what the user did as an event of the day and publishes the events at once.
    void logEvent(const std::string& title, const std::string& detail, const std::optional<AppGroup>& group);

    // --- Update path and publishing ---
    // The per-update work on the main thread.
    void receive(Sampler::Update update);
    // Drops events of earlier days and keeps the newest 60.
    void trimEvents();
    // Shows the newest update; runs on every update while something is visible and when something becomes
    // visible.
    void publish();
    // The window or the popover became visible or hidden: tells the sampler, and publishes when visible.
    void setWindowVisible(bool visible);
    void setPopoverVisible(bool visible);

    // --- Alerts ---
    int unreadAlerts() const;
    void setAlertDelivery(AlertDelivery delivery);
    void setAlertSound(bool on);
    void setPauseDuringFocus(bool on);
    // Replaces the rule with the same id, stores the rules and hands them to the engine.
    void update(const AlertRule& rule);
    void markAllAlertsRead();
    void markAnswered(const Uuid& id, const std::string& answer);
    // The person ignored `event`: it is answered "ignore", and its rule and subject stay quiet for two hours
    // of uptime from the newest update's, or from the uptime clock's before the first update.
    void ignore(const AlertEvent& event);
    // Logs `event` and presents it when pacing allows: as the banner, or as a notification.
    void deliver(const AlertEvent& event);
    // The action an alert offers: the fix for its app, else the app on the Apps screen.
    void act(const AlertEvent& event);
    // The alert log file and the verdict file.
    std::filesystem::path alertLogFile() const;
    std::filesystem::path verdictFile() const;

    // --- Actions on apps and processes ---
    // Seconds after quitting an app at which the app model checks that it really closed.
    static constexpr double stillOpenAfter = 10;
    // Runs a finding's one-click fix; `alertID` is the alert it came from, answered "quit" once a quit was
    // confirmed and sent.
    void perform(const FixAction& action, const std::optional<Finding>& finding,
                 std::optional<Uuid> alertID = std::nullopt);
    // Quits an app row: at once, after asking, or not at all with an explanation, by what the guide says.
    void quit(const AppGroup& group, const std::optional<std::string>& confirmation, bool alreadyDecided);
    // Quits one process the plain way.
    void quit(const ProcessSample& process, const AppGroup& group);
    // The technical view's quit and force quit of one process; always asks.
    void technicalQuit(const ProcessSample& process, const AppGroup& group, bool force);
    // Force quits an app row after asking.
    void forceQuit(const AppGroup& group);
    // Quits an app by its main process without asking: its windows are asked to close (SIGTERM to the main
    // process when it has none), then a check 10 seconds later.
    void terminateApp(std::int32_t pid, const AppGroup& group);
    // Sends one signal to one process and records the outcome; SIGTERM is the polite quit of askToQuit.
    void terminate(const ProcessSample& process, const AppGroup& group, int signal);
    // How a polite quit went out: 0 or the errno of the SIGTERM, and whether windows were asked to close.
    struct QuitSent {
        int failure = 0;
        bool windowsAsked = false;
    };
    // The polite quit of `target` and the processes of its app, `owners` (target included): the windows any
    // of them owns are asked to close through the window manager, so the app can ask to save; when none owns
    // a window, `target` gets SIGTERM. Every process is re-checked by pid and start time first.
    QuitSent askToQuit(const ProcessKey& target, const std::vector<ProcessKey>& owners);
    void explainCantQuit(const AppGroup& group);
    void explainCantQuit(const ProcessSample& process, const GuideEntry& entry);
    // The guide entry of a row's representative process in the shown snapshot.
    const GuideEntry* guideEntry(const AppGroup& group) const;
    // The detail sentence of an app's quit event.
    std::string cpuNote(const AppGroup& group) const;
    // A two-button question; `action` runs only for the first button.
    void confirm(const std::string& title, const std::string& text, const std::string& button, bool destructive,
                 std::function<void()> action);
    // A one-button message.
    void inform(const std::string& title, const std::string& text);
    void present(const Dialog& dialog, std::function<void(bool firstButton)> done);

    // --- Pausing, sampling, copying ---
    void toggleSuspend(const ProcessSample& process);
    // Writes a three-second stack report into the private report folder and opens it.
    void sample(const ProcessSample& process);
    void copyInfo(const AppGroup& group);
    void copyInfo(const ProcessSample& process);
    // Shows the file at `path` in the file manager; nothing happens when it no longer exists.
    void reveal(const std::string& path);
    // The report's file name: the process name with only [A-Za-z0-9._-] kept and no leading dot.
    static std::string reportFileName(const ProcessSample& process);
    static std::string infoText(const AppGroup& group);
    static std::string infoText(const ProcessSample& process);

    // --- Requests from other programs ---
    // Seconds of uptime after an accepted request during which further requests are dropped.
    static constexpr double requestQuietTime = 5;
    // Percent of the whole machine an app must use to be worth quitting for a shortcut.
    static constexpr double busiestFloor = 5.0;
    // The companion tool asks to quit the app of this name (when the MCP switch is on).
    void handleQuitRequest(const std::string& name);
    // A shortcut asks to quit the busiest app.
    void handleShortcutRequest();
    // The app a shortcut means: the busiest quittable app row at 5 % or more, not this app; first of equals.
    static std::optional<AppGroup> busiestQuittable(const std::vector<AppGroup>& apps, std::string_view ownBundleID);

    // --- Watches ---
    void watchNewProcesses(const Snapshot& snapshot);
    void checkStartupItems();

    // --- Fix sessions ---
    // Opens a session when the quit of `group` answers the fix started within the last 90 seconds.
    // `closing` is the process whose windows were asked to close: while it runs, the session waits for the person.
    void beginFix(const AppGroup& group, const std::string& what, const std::optional<std::string>& reopenPath,
                  const std::optional<std::string>& note, std::optional<ProcessKey> closing = std::nullopt);
    void advanceFix(const Snapshot& snapshot);
    void finishFix();
    // Reopens the quit app from its desktop entry and closes the session.
    void undoFix();
    // Records the finding whose fix the person started, at the uptime clock.
    void notePendingFix(const Finding& finding);
    // The newest points a new fix watch takes its before-values from, oldest first.
    const std::vector<FixPoint>& fixPoints() const { return fixPoints_; }

    // Replaces the published state at once; the screenshot tool and screen tests load it from a fixture.
    struct PublishedState {
        Snapshot snapshot;
        Verdict verdict = Verdict::starting();
        Timeline timeline;
        std::vector<VerdictEvent> events;
        std::vector<AlertEvent> alerts;
        std::optional<FixSession> fix;
        std::optional<int> startupCount;
        int historyTick = 0;
        bool hasData = false;
        std::optional<OnboardingPage> onboarding;
        FirstLookState firstLook;
        Screen screen = Screen::overview;
        std::optional<Selection> selection;
        std::optional<std::string> toast;
        // This machine as the screens describe it; the model's own is kept when absent.
        std::optional<MachineInfo> machine;
        // The history the screens chart; history stays off when null.
        std::shared_ptr<HistoryStore> history;
    };
    void loadPublishedState(PublishedState state);

signals:
    void screenChanged();
    void appsModeChanged();
    void cardTabChanged();
    void selectionChanged();
    void expandedChanged();
    void searchChanged();
    void sortChanged();
    void showReportChanged();
    void onboardingChanged();
    void firstLookChanged();
    void toastChanged();
    void suspendedChanged();
    // The snapshot, verdict and timeline of the newest update were published.
    void snapshotChanged();
    void verdictChanged();
    void timelineChanged();
    void eventsChanged();
    void hasDataChanged();
    void alertsChanged();
    void rulesChanged();
    void fixChanged();
    void alertSettingsChanged();
    void startupCountChanged();
    void historyTickChanged();
    // Fan control's mode, activity, note, status or policy changed.
    void fansChanged();
    // The main window was shown or hidden (closed, minimised, covered): screens that read on their own
    // stop while it is hidden and read again when it shows, as the sampler does.
    void windowVisibleChanged();

private:
    struct PendingFix {
        Finding finding;
        // Uptime-clock seconds at which the fix was started.
        double uptime = 0;
    };
    struct Candidate {
        ProcessSample process;
        AppGroup group;
        std::vector<ProcessSample> ancestors;
    };

    void loadAlertSettings();
    void applyLaunchArguments();
    // Hands the sampler the minutes history recorded just before this run, so the CPU chart starts from them.
    void restoreTimeline();
    void startEarlierHistoryImport();
    void installUpdateAction();
    void evaluateAlerts(const Sampler::Update& update);
    void shareVerdict(const Sampler::Update& update);
    void saveAlerts();
    void notify(const AlertEvent& event, bool passive);
    void dismissBannerForGoneGroup(const Snapshot& snapshot);
    void judgeCandidates(std::vector<Candidate> candidates, double uptime);
    double latestUptime() const;
    void setToast(std::optional<std::string> text);
    void publishEvents();
    std::string shownName(const ProcessSample& process) const;
    std::optional<AppGroup> currentRow(const std::string& id) const;
    const std::vector<AppGroup>& currentRows() const;
    void checkStillOpen(const ProcessKey& key, const std::string& name, const std::string& id);
    void showSignalFailure(int error, const std::string& name);
    void answerPendingAlert(const std::string& groupID);
    void runAfter(double seconds, std::function<void()> work);
    bool requestQuietTimePassed() const;
    void acceptRequest();

    AppServices services_;
    // Tasks off the main thread hold this weakly: they find the model gone when it was destroyed.
    std::shared_ptr<AppModel*> alive_;

    Screen screen_ = Screen::overview;
    AppsMode appsMode_ = AppsMode::apps;
    CardTab cardTab_ = CardTab::plain;
    std::optional<Selection> selection_;
    std::set<std::string> expanded_;
    std::string search_;
    SortColumn sortColumn_ = SortColumn::cpu;
    bool sortAscending_ = false;
    bool showReport_ = false;
    std::optional<OnboardingPage> onboarding_;
    FirstLookState firstLook_;
    std::optional<std::string> toast_;
    std::set<ProcessKey> suspended_;
    // The shown snapshot, verdict and timeline share the memory of the update they came from, so publishing
    // a large machine's update copies nothing.
    std::shared_ptr<const Sampler::Update> shownSnapshot_;
    std::shared_ptr<const Sampler::Update> shownVerdict_;
    std::shared_ptr<const Sampler::Update> shownTimeline_;
    std::vector<VerdictEvent> events_;
    bool hasData_ = false;
    MachineInfo machine_;
    double startedAt_ = 0;
    double startedUptime_ = 0;
    std::shared_ptr<const ProcessGuide> guide_;
    std::shared_ptr<HistoryStore> history_;
    std::shared_ptr<HistoryRecorder> recorder_;
    std::unique_ptr<UpdateSource> sampler_;
    std::optional<std::uint64_t> checkEveryObserver_;
    std::vector<AlertEvent> alerts_;
    std::vector<AlertRule> rules_;
    std::optional<FixSession> fix_;
    AlertDelivery alertDelivery_ = AlertDelivery::notch;
    bool alertSound_ = false;
    bool pauseDuringFocus_ = true;
    AlertEngine alertEngine_;
    BannerPacing bannerPacing_{1};
    std::vector<FixPoint> fixPoints_;
    std::optional<PendingFix> pendingFix_;
    // The processes the last check saw, sorted (a few thousand keys, rebuilt at every check).
    std::optional<std::vector<ProcessKey>> knownProcesses_;
    double lastStartupCheck_ = -540;
    double lastProcessWatch_ = 0;
    std::optional<int> startupCount_;
    int historyTick_ = 0;
    std::shared_ptr<const Sampler::Update> latest_;
    std::optional<SharedVerdict> lastSharedVerdict_;
    bool renderedWidgets_ = false;
    std::vector<VerdictEvent> allEvents_;
    bool windowVisible_ = false;
    bool popoverVisible_ = false;
    HealthState shownState_ = HealthState::allGood;
    std::int64_t lastHistoryMinute_ = 0;
    std::optional<std::string> pendingSelectionName_;
    std::uint64_t toastGeneration_ = 0;
    std::unique_ptr<HelperScheduler> fanScheduler_;
    std::unique_ptr<FanControl> fans_;
    std::unique_ptr<FanDiagnostic> fanDiagnostic_;
    std::unique_ptr<VolumeMixer> volume_;
    // The alert whose action started the quit now being asked about, and the row it is about.
    struct PendingAlert {
        Uuid id;
        std::string groupID;
    };
    std::optional<PendingAlert> pendingAlert_;
    // Uptime of the last accepted request from another program.
    double lastQuitRequest_ = -std::numeric_limits<double>::infinity();
};

} // namespace quorvel
