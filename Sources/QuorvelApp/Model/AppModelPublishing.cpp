// The update path: every sampler update reaches receive() on the main thread; publish() shows it only while
// the window or the popover is visible, so screens do no work while the app is hidden.

#include "QuorvelApp/Model/AppModel.hpp"

#include "Platform/Settings/SettingsStore.hpp"

#include <cmath>

namespace quorvel {

// Stores each update as the newest one and runs the work that must go on while hidden: collecting
// events, state changes, alerts, the running fix and per-sample work. Publishing then hands that
// same stored update to the screens, the widgets and the shared verdict file. The two visibility
// setters publish as well, so a surface that opens shows the newest update without waiting for the
// next pass. The hasData_ flag holds back the shared verdict and the widget rendering until the
// figures mean something.
void AppModel::receive(Sampler::Update received)
{
    // The update is immutable and shared, so the shown pointers can keep an older one alive after
    // latest_ moves on.
    latest_ = std::make_shared<const Sampler::Update>(std::move(received));
    const Sampler::Update& update = *latest_;
    if (!update.verdict.events.empty()) {
        allEvents_.insert(allEvents_.end(), update.verdict.events.begin(), update.verdict.events.end());
        trimEvents();
    }
    if (update.verdict.state != shownState_) {
        shownState_ = update.verdict.state;
        onStateChange(shownState_);
    }
    evaluateAlerts(update);
    advanceFix(update.snapshot);
    onSample(update.snapshot.system);
    if (windowVisible_ || popoverVisible_)
        publish();
}

// Keeps today's events, then enforces the capacity by erasing from the front, where the oldest are
// because receive() appends. With three events too many, the first three go. When the start of the
// day is unknown, only the capacity applies.
void AppModel::trimEvents()
{
    double now = services_.clock->now();
    std::optional<double> dayStart = services_.calendar->startOfDay(now);
    if (dayStart)
        std::erase_if(allEvents_, [&](const VerdictEvent& event) { return event.at < *dayStart; });
    if (allEvents_.size() > eventCapacity)
        allEvents_.erase(allEvents_.begin(), allEvents_.end() - static_cast<std::ptrdiff_t>(eventCapacity));
}

void AppModel::publish()
{
    // Whole minutes, so 125.9 seconds gives minute 2 and the next tick comes at 180. This runs
    // before the check for an update, so history ticks even when none has arrived.
    auto minute = static_cast<std::int64_t>(std::trunc(services_.clock->now())) / 60;
    if (minute != lastHistoryMinute_) {
        lastHistoryMinute_ = minute;
        ++historyTick_;
        emit historyTickChanged();
    }
    if (!latest_)
        return;
    // Every part published below comes from this one update.
    const std::shared_ptr<const Sampler::Update> newest = latest_;
    // The local shared pointer keeps this reference valid even if a slot run by one of the signals
    // below replaces latest_.
    const Sampler::Update& update = *newest;

    shownSnapshot_ = newest;
    emit snapshotChanged();
    shownVerdict_ = newest;
    emit verdictChanged();

    shareVerdict(update);
    if (services_.widgets)
        services_.widgets->update(update, *this);
    runFanTestIfAsked();

    if (hasData_ && !renderedWidgets_ && services_.widgets) {
        // A diagnostic that writes files: honoured from this run's command line only.
        if (auto folder = services_.settings->launchArgument("qv.renderWidgets")) {
            // Set before rendering so that it happens once per run.
            renderedWidgets_ = true;
            services_.widgets->render(update, *this, *folder);
        }
    }

    shownTimeline_ = newest;
    emit timelineChanged();
    publishEvents();

    if (!hasData_) {
        bool busy = false;
        for (const AppGroup& group : update.snapshot.apps)
            busy = busy || group.cpuShare > 0;
        // Turns true once, when some app shows CPU use or dataAfter has passed since the start.
        // Being checked last, it opens the verdict file and widget rendering only from the next
        // publish on.
        if (busy || services_.clock->now() - startedAt_ > dataAfter) {
            hasData_ = true;
            emit hasDataChanged();
        }
    }
}

void AppModel::shareVerdict(const Sampler::Update& update)
{
    if (!hasData_)
        return;
    SharedVerdict record = SharedVerdict::from(update.verdict, update.snapshot);
    // An unchanged verdict is not written again.
    if (record.says(lastSharedVerdict_))
        return;
    lastSharedVerdict_ = record;
    std::filesystem::path file = verdictFile();
    // The record and path are captured by value, so the write can run in the background without
    // touching the model.
    auto write = [record, file] { record.write(file); };
    if (services_.background)
        services_.background(write);
    else
        write();
}

std::filesystem::path AppModel::verdictFile() const
{
    return services_.supportFolder / "now.json";
}

void AppModel::setWindowVisible(bool visible)
{
    const bool changed = visible != windowVisible_;
    windowVisible_ = visible;
    // The sampler sees one combined flag, so closing the window does not slow it while the popover
    // is still open.
    if (sampler_)
        sampler_->setVisible(windowVisible_ || popoverVisible_);
    if (visible)
        publish();
    if (changed)
        emit windowVisibleChanged();
}

void AppModel::setPopoverVisible(bool visible)
{
    popoverVisible_ = visible;
    if (sampler_)
        sampler_->setVisible(windowVisible_ || popoverVisible_);
    if (visible || windowVisible_)
        publish();
}

} // namespace quorvel
