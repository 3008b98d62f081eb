/*
 * Holds the state that the windows show and connects the sampler, history, alerts and helper to
 * it. The constructor fills in an empty starting state; start() then loads the stored rules and
 * settings, opens the history, builds the recorder and starts the sampler. Each update is recorded
 * first and then posted to the main executor, where the model receives it. Posted work holds only
 * a weak reference to alive_, so it does nothing once the model is gone. Setters store their value
 * before they emit, so a slot reads the new one.
 */
#include "QuorvelApp/Model/AppModel.hpp"

#include "Platform/Dispatch/MainExecutor.hpp"
#include "Platform/Settings/SettingKeys.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Helper/FanDiagnostic.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"
#include "QuorvelCore/Alerts/AlertLog.hpp"
#include "QuorvelCore/History/HistoryRecorder.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"

#include <QTimer>

namespace quorvel {

namespace {

// The visible sampling periods the user may choose; anything else samples every 2 seconds.
double visiblePeriod(const SettingsStore& settings)
{
    return SettingKeys::checkEvery.read(settings);
}

} // namespace

AppModel::AppModel(AppServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), alive_(std::make_shared<AppModel*>(this)),
      alertEngine_(AlertRule::defaults(), 1)
{
    auto empty = std::make_shared<Sampler::Update>(Sampler::Update{Snapshot{}, Verdict::starting(), Timeline{}});
    empty->snapshot.at = services_.clock->now();
    // All three share one empty update, so they point at something valid before the first pass
    // arrives.
    shownSnapshot_ = shownVerdict_ = shownTimeline_ = empty;
    startedAt_ = services_.clock->now();
    startedUptime_ = services_.clock->uptime();
    guide_ = ProcessGuide::empty();
    // Until start() reads the stored rules (and in fixtures, which never start) the rules are the defaults.
    rules_ = AlertRule::defaults();
}

AppModel::~AppModel()
{
    if (checkEveryObserver_)
        services_.settings->removeObserver(*checkEveryObserver_);
    // Dropped before the sampler goes, so updates already waiting on the main executor find no
    // model and are discarded.
    alive_.reset();
    // The sampler stops before the recorder it feeds goes.
    sampler_.reset();
}

void AppModel::start()
{
    SettingsStore& settings = *services_.settings;
    machine_ = MachineInfo::current();
    startedAt_ = services_.clock->now();
    startedUptime_ = services_.clock->uptime();

    alerts_ = AlertLog::load(alertLogFile(), services_.clock->now());
    rules_ = AlertLog::loadRules(settings);
    fix_.reset();
    loadAlertSettings();

    if (services_.loadGuide)
        guide_ = services_.loadGuide();

    Sampler::Options options;
    options.visibleInterval = visiblePeriod(settings);
    options.hiddenInterval = 5;
    options.hiddenSavingInterval = 10;
    options.timeScale = 1;
    if (services_.makeSampler)
        sampler_ = services_.makeSampler(guide_, options);

    if (services_.openHistory)
        history_ = services_.openHistory();
    // There are three cases: an open store is recorded into directly, a failed opening hands the
    // opener to the recorder, and without an opener there is no recorder at all.
    if (history_) {
        recorder_ = std::make_shared<HistoryRecorder>(history_, *services_.clock);
    } else if (services_.openHistory) {
        // A full disk at launch: the recorder keeps the minutes and opens the store at a later minute, when a
        // write can succeed; the model takes the store then.
        std::weak_ptr<AppModel*> model = alive_;
        MainExecutor* main = services_.main;
        auto opened = [model, main](std::shared_ptr<HistoryStore> store) {
            // The store may arrive on another thread, so the model takes it only on the main
            // executor, and only if it still exists.
            main->post([model, store] {
                if (auto alive = model.lock())
                    (*alive)->history_ = store;
            });
        };
        recorder_ = std::make_shared<HistoryRecorder>(services_.openHistory, opened, *services_.clock);
    }

    // Replaces the engine that the constructor built from the default rules. The own programs are
    // set afterwards because they belong to the new engine.
    alertEngine_ = AlertEngine(rules_, 1);
    alertEngine_.own = OwnPrograms::inBundle(services_.bundleContents);
    bannerPacing_ = BannerPacing(1);

    // Decided before the import below starts, since startEarlierHistoryImport() reads onboarding_
    // to tell whether a first look is wanted.
    if (!SettingKeys::onboarded.read(settings))
        onboarding_ = OnboardingPage::welcome;

    applyLaunchArguments();
    startEarlierHistoryImport();
    installUpdateAction();

    // The update action and the restored minutes are both in place before the sampler starts, so
    // its first pass already has a receiver and a timeline to continue.
    restoreTimeline();
    if (sampler_) {
        sampler_->setVisible(false);
        sampler_->start();
        // A new sampling period from the settings window takes effect at once, not at the next start.
        checkEveryObserver_ = settings.addObserver([this](const std::string& key) {
            if (key == SettingKeys::checkEvery.name && sampler_)
                sampler_->setVisibleInterval(visiblePeriod(*services_.settings));
        });
    }
    if (services_.helper) {
        UpdateSource* sampler = sampler_.get();
        services_.helper->setOnStats([sampler](std::vector<ProcessStatsWire> stats) {
            if (sampler)
                sampler->setHelperStats(std::move(stats));
        });
        services_.helper->refresh();
    }
}

// Fills the timeline with recorded minutes so that it does not begin empty after a launch. It
// needs both the sampler and an open store; when the store opens late, nothing is restored.
void AppModel::restoreTimeline()
{
    if (!sampler_ || !history_)
        return;
    const double now = services_.clock->now();
    const double currentMinute = Timeline::localMinuteStart(now).value_or(now);
    // One timeline bar is one minute, so a capacity of 60 would look back 3600 seconds. The query
    // ends 60 seconds after the current minute's start, which takes in the minute still running.
    const double window = static_cast<double>(Timeline::capacity) * 60;
    std::vector<Timeline::Minute> recorded;
    for (CPUMinute& minute :
         history_->cpuMinutes(currentMinute - window, currentMinute + 60, machine_.coreCount)) {
        Timeline::Minute bar{minute.start, minute.total, {}, true};
        bar.shares.insert(minute.shares.begin(), minute.shares.end());
        recorded.push_back(std::move(bar));
    }
    if (!recorded.empty())
        sampler_->restoreTimeline(std::move(recorded), currentMinute);
}

void AppModel::loadAlertSettings()
{
    const SettingsStore& settings = *services_.settings;
    // Any stored value other than "notificationCenter", an unknown one included, selects the
    // notch.
    alertDelivery_ = SettingKeys::alertDelivery.read(settings) == "notificationCenter"
                         ? AlertDelivery::notificationCenter
                         : AlertDelivery::notch;
    alertSound_ = SettingKeys::alertSound.read(settings);
    pauseDuringFocus_ = SettingKeys::pauseDuringFocus.read(settings);
}

// Runs the import in the background with its own copies of the store and guide, and touches the
// model again only on the main executor. Without a store the first look is unavailable at once;
// without an importer or a background runner its state stays as it was.
void AppModel::startEarlierHistoryImport()
{
    if (!history_) {
        setFirstLook(FirstLookState::unavailable());
        return;
    }
    if (!services_.importEarlierHistory || !services_.background)
        return;
    // Fixed when the import begins, so finishing the onboarding meanwhile does not change it. When
    // it is false the import still runs, but its result is dropped.
    bool wanted = onboarding_.has_value();
    std::weak_ptr<AppModel*> model = alive_;
    auto store = history_;
    auto guide = guide_;
    auto import = services_.importEarlierHistory;
    MainExecutor* main = services_.main;
    services_.background([model, store, guide, import, wanted, main] {
        std::optional<FirstLook> look = import(store, guide, wanted);
        if (!wanted)
            return;
        main->post([model, look = std::move(look)]() mutable {
            auto alive = model.lock();
            if (!alive)
                return;
            (*alive)->setFirstLook(look ? FirstLookState::ready(std::move(*look)) : FirstLookState::unavailable());
        });
    });
}

// Captures recorder_ as it is now, so start() has to build the recorder before calling this. The
// captured shared pointer also keeps the recorder alive for as long as the callback exists.
void AppModel::installUpdateAction()
{
    if (!sampler_)
        return;
    std::weak_ptr<AppModel*> model = alive_;
    std::shared_ptr<HistoryRecorder> recorder = recorder_;
    MainExecutor* main = services_.main;
    // The update is moved, never copied, on its way to the main thread: a pass at a few thousand processes
    // is a large value.
    sampler_->setOnUpdate([model, recorder, main](Sampler::Update update) {
        // Recorded before the post, because the update is moved away there and would no longer
        // hold its snapshot.
        if (recorder)
            recorder->record(update.snapshot, update.verdict);
        main->post([model, update = std::move(update)]() mutable {
            if (auto alive = model.lock())
                (*alive)->receive(std::move(update));
        });
    });
}

void AppModel::flushHistory()
{
    if (recorder_)
        recorder_->flushNow();
}

void AppModel::prepareToQuit()
{
    flushHistory();
    SharedVerdict::remove(verdictFile());
}

// --- Setters of published state ---

void AppModel::setScreen(Screen screen)
{
    // Setting the current value again ends here without a signal, so a slot that writes the same
    // value back cannot start a loop. The setters below that make this test work the same way.
    if (screen_ == screen)
        return;
    screen_ = screen;
    emit screenChanged();
}

void AppModel::setAppsMode(AppsMode mode)
{
    if (appsMode_ == mode)
        return;
    appsMode_ = mode;
    emit appsModeChanged();
}

void AppModel::setCardTab(CardTab tab)
{
    if (cardTab_ == tab)
        return;
    cardTab_ = tab;
    emit cardTabChanged();
}

void AppModel::setSelection(std::optional<Selection> selection)
{
    if (selection_ == selection)
        return;
    selection_ = std::move(selection);
    emit selectionChanged();
}

void AppModel::setExpanded(std::set<std::string> expanded)
{
    if (expanded_ == expanded)
        return;
    expanded_ = std::move(expanded);
    emit expandedChanged();
}

void AppModel::setSearch(std::string search)
{
    if (search_ == search)
        return;
    search_ = std::move(search);
    emit searchChanged();
}

void AppModel::setSortColumn(SortColumn column)
{
    if (sortColumn_ == column)
        return;
    // Column and direction share sortChanged, so changing both emits it twice, the first time with
    // the old direction still in place if the column is set first.
    sortColumn_ = column;
    emit sortChanged();
}

void AppModel::setSortAscending(bool ascending)
{
    if (sortAscending_ == ascending)
        return;
    sortAscending_ = ascending;
    emit sortChanged();
}

void AppModel::setShowReport(bool show)
{
    if (showReport_ == show)
        return;
    showReport_ = show;
    emit showReportChanged();
}

void AppModel::setStartupCount(int count)
{
    if (startupCount_ == count)
        return;
    startupCount_ = count;
    emit startupCountChanged();
}

void AppModel::setOnboarding(std::optional<OnboardingPage> page)
{
    if (onboarding_ == page)
        return;
    onboarding_ = page;
    emit onboardingChanged();
}

void AppModel::setFirstLook(FirstLookState state)
{
    // Emits on every call, even for an equal state, as there is no comparison here; setFix() does
    // the same.
    firstLook_ = std::move(state);
    emit firstLookChanged();
}

void AppModel::setFix(std::optional<FixSession> fix)
{
    fix_ = std::move(fix);
    emit fixChanged();
}

// --- Look-ups ---

namespace {

// Returns a copy, so the result stays valid after a newer snapshot replaces this one.
std::optional<AppGroup> findGroup(const Snapshot& snapshot, const std::string& id)
{
    for (const AppGroup& group : snapshot.apps)
        if (group.id == id)
            return group;
    return std::nullopt;
}

// Matches the start time as well as the pid, because the system reuses pids: a new process with
// pid 4120 is not the one that was selected earlier under that number.
std::optional<std::pair<ProcessSample, AppGroup>> findProcess(const Snapshot& snapshot, const ProcessKey& key)
{
    for (const AppGroup& group : snapshot.apps)
        for (const ProcessSample& process : group.processes)
            if (process.pid == key.pid && process.startTime == key.start)
                return std::make_pair(process, group);
    return std::nullopt;
}

} // namespace

std::optional<AppGroup> AppModel::group(const std::optional<std::string>& id) const
{
    if (!id)
        return std::nullopt;
    return findGroup(snapshot(), *id);
}

std::optional<AppGroup> AppModel::latestGroup(const std::string& id) const
{
    // Searches the latest update rather than the shown one, and finds nothing until there is one.
    if (!latest_)
        return std::nullopt;
    return findGroup(latest_->snapshot, id);
}

std::optional<std::pair<ProcessSample, AppGroup>> AppModel::process(const ProcessKey& key) const
{
    return findProcess(snapshot(), key);
}

std::optional<std::pair<ProcessSample, AppGroup>> AppModel::latestProcess(const ProcessKey& key) const
{
    if (!latest_)
        return std::nullopt;
    return findProcess(latest_->snapshot, key);
}

// --- Toasts and today's events ---

void AppModel::setToast(std::optional<std::string> text)
{
    if (toast_ == text)
        return;
    toast_ = std::move(text);
    emit toastChanged();
}

void AppModel::showToast(const std::string& text)
{
    setToast(text);
    // Showing the same text twice gives generations 1 and 2. The first timer finds 2 and leaves
    // the toast alone; the second clears it. The text is compared as well because setToast() can
    // replace the toast without raising the generation.
    std::uint64_t generation = ++toastGeneration_;
    QTimer::singleShot(toastMilliseconds, this, [this, text, generation] {
        // A newer toast keeps its own full time on screen.
        if (generation == toastGeneration_ && toast_ == text)
            setToast(std::nullopt);
    });
}

void AppModel::logEvent(const std::string& title, const std::string& detail, const std::optional<AppGroup>& group)
{
    // Without a group the event carries neither an id nor a bundle path.
    allEvents_.push_back(VerdictEvent::make(services_.clock->now(), VerdictEvent::Kind::ended,
                                            group ? std::optional(group->id) : std::nullopt,
                                            group ? group->bundlePath : std::nullopt, title, detail));
    // Trimmed before publishing, so the published copy is taken from the trimmed list.
    trimEvents();
    publishEvents();
}

void AppModel::publishEvents()
{
    if (events_ == allEvents_)
        return;
    events_ = allEvents_;
    emit eventsChanged();
}

double AppModel::latestUptime() const
{
    return latest_ ? latest_->snapshot.uptime : 0;
}

// Replaces the published state in one go. Every field is stored before the first signal goes out,
// so a slot that reads several of them never sees a mix of old and new.
void AppModel::loadPublishedState(PublishedState state)
{
    auto shown = std::make_shared<const Sampler::Update>(
        Sampler::Update{std::move(state.snapshot), std::move(state.verdict), std::move(state.timeline)});
    shownSnapshot_ = shownVerdict_ = shownTimeline_ = latest_ = shown;
    // Copied first and moved on the next line; the other way round, the published list would be
    // taken from a moved-from one.
    events_ = state.events;
    allEvents_ = std::move(state.events);
    alerts_ = std::move(state.alerts);
    fix_ = std::move(state.fix);
    startupCount_ = state.startupCount;
    historyTick_ = state.historyTick;
    hasData_ = state.hasData;
    onboarding_ = state.onboarding;
    firstLook_ = std::move(state.firstLook);
    screen_ = state.screen;
    selection_ = std::move(state.selection);
    toast_ = std::move(state.toast);
    // An absent machine or history leaves the model's current one in place.
    if (state.machine)
        machine_ = std::move(*state.machine);
    if (state.history)
        history_ = std::move(state.history);
    // Signals go out without comparing old and new values, so every listener refreshes even where
    // nothing changed.
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::verdictChanged, &AppModel::timelineChanged,
                        &AppModel::eventsChanged, &AppModel::alertsChanged, &AppModel::fixChanged,
                        &AppModel::startupCountChanged, &AppModel::historyTickChanged, &AppModel::hasDataChanged,
                        &AppModel::onboardingChanged, &AppModel::firstLookChanged, &AppModel::screenChanged,
                        &AppModel::selectionChanged, &AppModel::toastChanged})
        emit(this->*signal)();
}

} // namespace quorvel
