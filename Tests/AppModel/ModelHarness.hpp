/*
 * Builds an AppModel on recording fakes, so a test can drive it step by step and read back what it
 * asked for. services() fills the model's services with pointers to the harness's own members, and
 * build() constructs the model from them and starts it. The model gets its sampler through
 * makeSampler, which leaves a pointer to it in the harness. deliver() then sends an update through
 * the callback the model registered and runs the main thread's pending work. So build() has to
 * come before deliver(), and settings meant for start-up have to be in place before build().
 */
#pragma once
// An app model on fakes: a sampler the test feeds by hand, a fake clock and calendar, a manual main thread,
// background work run at once, and recorders for notifications, sounds, banners and widgets. Settings and
// the support folder live in a temporary folder.

#include "QuorvelApp/Model/AppModel.hpp"

#include "Platform/Dispatch/ManualMainExecutor.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "Support/TemporaryFolder.hpp"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>

namespace quorvel::testing {

// Calls recorded in vectors keep one entry each, so a repeated call with the same value still
// shows; networkDetail and portsWanted hold just the latest value.
class FakeUpdateSource final : public UpdateSource {
public:
    void setOnUpdate(Sampler::UpdateCallback callback) override { callback_ = std::move(callback); }
    void start() override { ++starts; }
    void setVisible(bool visible) override { visibility.push_back(visible); }
    void setHelperStats(std::vector<ProcessStatsWire> stats) override { statsBatches.push_back(std::move(stats)); }
    void setVisibleInterval(double seconds) override { visibleIntervals.push_back(seconds); }
    void setNetworkDetail(bool on) override { networkDetail = on; }
    void setPortsWanted(bool on) override { portsWanted = on; }
    void restoreTimeline(std::vector<Timeline::Minute> recorded, double currentMinute) override
    {
        restored.emplace_back(std::move(recorded), currentMinute);
    }

    // Hands an update to the model as the sampler's queue would.
    void emitUpdate(const Sampler::Update& update) { callback_(update); }

    int starts = 0;
    std::vector<bool> visibility;
    std::vector<std::vector<ProcessStatsWire>> statsBatches;
    std::vector<double> visibleIntervals;
    bool networkDetail = false;
    bool portsWanted = false;
    std::vector<std::pair<std::vector<Timeline::Minute>, double>> restored;
    // Filled in by the harness's makeSampler, so a test can check the options the model chose for
    // its sampler.
    Sampler::Options options;

private:
    // Empty until setOnUpdate is called. emitUpdate calls it unchecked, and an empty std::function
    // throws.
    Sampler::UpdateCallback callback_;
};

struct RecordingNotifier final : AlertNotifier {
    void notify(const AlertEvent& event, bool passive) override { sent.emplace_back(event, passive); }
    std::vector<std::pair<AlertEvent, bool>> sent;
};

// The read count lets a test tell that focus was not consulted at all from focus that was
// consulted and off.
struct FakeFocus final : FocusStatus {
    bool isInFocus() override
    {
        ++reads;
        return on;
    }
    bool on = false;
    int reads = 0;
};

struct CountingSound final : AlertSoundPlayer {
    void playAlertSound() override { ++plays; }
    int plays = 0;
};

// shown keeps the events for the whole test, while current follows show and dismiss because
// shownEvent() must answer for this moment. A dismissal is counted even when no banner was up.
struct FakeBanner final : BannerPresenter {
    void show(const AlertEvent& event, AppModel&) override
    {
        shown.push_back(event);
        current = event;
    }
    std::optional<AlertEvent> shownEvent() const override { return current; }
    void dismiss() override
    {
        current.reset();
        ++dismissals;
    }
    std::vector<AlertEvent> shown;
    std::optional<AlertEvent> current;
    int dismissals = 0;
};

// refresh() brings no stats by itself; a test calls onStats with the batch it wants the helper to
// have answered.
struct FakeHelper final : HelperLink {
    void setOnStats(std::function<void(std::vector<ProcessStatsWire>)> handler) override { onStats = handler; }
    void refresh() override { ++refreshes; }
    std::function<void(std::vector<ProcessStatsWire>)> onStats;
    int refreshes = 0;
};

// Neither call writes a file, so a test can check the folder it was asked to render into, but
// finds nothing there from this fake.
struct FakeWidgets final : WidgetFeedSink {
    void update(const Sampler::Update&, const AppModel&) override { ++updates; }
    void render(const Sampler::Update&, const AppModel&, const std::filesystem::path& folder) override
    {
        renders.push_back(folder);
    }
    int updates = 0;
    std::vector<std::filesystem::path> renders;
};

// Dialogs the test answers by hand.
struct FakeDialogs final : DialogPresenter {
    void present(const Dialog& dialog, std::function<void(bool)> done) override
    {
        shown.push_back(dialog);
        answers.push_back(std::move(done));
    }
    // Answers the newest dialog.
    void answer(bool firstButton)
    {
        // The callback leaves the list before it runs, because it may present another dialog, and
        // that push_back could move the storage under a callback still inside it. With two dialogs
        // waiting, the second is answered first. One must be waiting, as back() on an empty vector
        // is undefined.
        auto done = std::move(answers.back());
        answers.pop_back();
        done(firstButton);
    }
    std::vector<Dialog> shown;
    std::vector<std::function<void(bool)>> answers;
};

// launch and activate report success for whatever they are given. launchCommand does not look at
// the disk: "/opt/Editor" gives {"/usr/bin/open-app", "/opt/Editor"}.
struct FakeWorkspace final : Workspace {
    void copyText(const std::string& text) override { copied.push_back(text); }
    void open(const std::filesystem::path& path) override { opened.push_back(path); }
    bool launch(const std::vector<std::string>& arguments) override
    {
        launched.push_back(arguments);
        return true;
    }
    std::optional<std::vector<std::string>> launchCommand(const std::string& bundlePath) override
    {
        return std::vector<std::string>{"/usr/bin/open-app", bundlePath};
    }
    void reveal(const std::filesystem::path& path) override { revealed.push_back(path); }
    bool activate(std::int32_t pid) override
    {
        activated.push_back(pid);
        return true;
    }
    std::vector<std::string> copied;
    std::vector<std::int32_t> activated;
    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> revealed;
    std::vector<std::vector<std::string>> launched;
};

// Signals that fail with a chosen error, and count what was asked.
struct RefusingSignaller final : ProcessSignaller {
    int send(const ProcessKey&, int signal) override
    {
        sent.push_back(signal);
        return error;
    }
    // The process counts as running whatever was sent, so code that checks after a signal finds it
    // still there.
    bool isRunning(const ProcessKey&) override { return true; }
    int error = EPERM;
    std::vector<int> sent;
};

class ModelHarness {
public:
    explicit ModelHarness(std::vector<std::string> launchArguments = {})
        : settings(folder.path("config/settings.json")), calendar(0)
    {
        // The arguments go in before a model exists, so its constructor sees them as well as
        // start().
        settings.setLaunchArguments(launchArguments);
        support = folder.path("support");
        std::filesystem::create_directories(support);
    }

    // The services the model is built on; tests may change them before build().
    AppServices services()
    {
        AppServices made;
        // The services hold plain pointers to members, and the lambdas below capture this, so the
        // harness must outlive whatever is built from them.
        made.settings = &settings;
        made.clock = &clock;
        made.calendar = &calendar;
        made.main = &main;
        // The work is finished when this returns, so no test waits for a thread. Anything it posts
        // to the main executor still needs runPending().
        made.background = [](std::function<void()> work) { work(); };
        made.supportFolder = support;
        made.makeSampler = [this](std::shared_ptr<const ProcessGuide>, Sampler::Options options) {
            auto source = std::make_unique<FakeUpdateSource>();
            source->options = options;
            // Taken before ownership passes to the caller; the pointer is good for as long as the
            // model keeps its source.
            sampler = source.get();
            return source;
        };
        made.openHistory = [this]() -> std::shared_ptr<HistoryStore> {
            // With the default of false the model gets a null store. A test that wants history
            // sets historyOpens before build().
            if (!historyOpens)
                return nullptr;
            db::DatabaseError error;
            return std::shared_ptr<HistoryStore>(HistoryStore::open(support + "/history.sqlite", error));
        };
        made.importEarlierHistory = [this](const std::shared_ptr<HistoryStore>&,
                                           const std::shared_ptr<const ProcessGuide>&, bool wanted) {
            // Records whether the model wanted the import, and answers with no first look.
            importWanted.push_back(wanted);
            return std::optional<FirstLook>();
        };
        made.home = folder.path("home");
        made.notifier = &notifier;
        made.focus = &focus;
        made.sound = &sound;
        made.banner = &banner;
        made.helper = &helper;
        made.widgets = &widgets;
        made.dialogs = &dialogs;
        made.workspace = &workspace;
        // Delayed work does not run by itself: a test checks the delay in first and calls second
        // when that time should have come.
        made.after = [this](double seconds, std::function<void()> work) { scheduled.emplace_back(seconds, work); };
        return made;
    }

    AppModel& build() { return build(services()); }
    AppModel& build(AppServices made)
    {
        // On a second build the new model is constructed before the old one is destroyed, so both
        // exist for a moment on the same fakes.
        model = std::make_unique<AppModel>(std::move(made));
        model->start();
        return *model;
    }

    // One sampler update delivered and handled on the main thread.
    void deliver(const Sampler::Update& update)
    {
        // The first call hands over the update, the second runs what the model queued for its main
        // thread. Without the second, that work would still be pending when the test checks.
        sampler->emitUpdate(update);
        main.runPending();
    }

    // Declared before settings, whose path comes from it: members are initialised in declaration
    // order.
    TemporaryFolder folder;
    std::string support;
    SettingsStore settings;
    FakeClock clock{1000, 1'800'000'000};
    FixedOffsetCalendar calendar;
    ManualMainExecutor main;
    std::atomic<bool> historyOpens = false; // read on the history queue
    std::vector<bool> importWanted;
    RecordingNotifier notifier;
    FakeFocus focus;
    CountingSound sound;
    FakeBanner banner;
    FakeHelper helper;
    FakeWidgets widgets;
    FakeDialogs dialogs;
    FakeWorkspace workspace;
    std::vector<std::pair<double, std::function<void()>>> scheduled;
    FakeUpdateSource* sampler = nullptr;
    // Declared last so that it is destroyed first, while the fakes, settings and folder it points
    // to still exist.
    std::unique_ptr<AppModel> model;
};

// An update at the clock's present with the given rows and verdict.
inline Sampler::Update updateAt(const FakeClock& clock, std::vector<AppGroup> apps = {},
                                Verdict verdict = Verdict::starting())
{
    Sampler::Update update;
    update.snapshot.at = clock.now();
    update.snapshot.uptime = clock.uptime();
    update.snapshot.apps = std::move(apps);
    update.verdict = std::move(verdict);
    return update;
}

// Fields not set here, such as processes, keep AppGroup's defaults.
inline AppGroup row(std::string id, std::string name, double cpuShare, AppGroup::Kind kind = AppGroup::Kind::app)
{
    AppGroup group;
    group.id = std::move(id);
    group.name = std::move(name);
    group.kind = kind;
    group.cpuShare = cpuShare;
    return group;
}

} // namespace quorvel::testing
