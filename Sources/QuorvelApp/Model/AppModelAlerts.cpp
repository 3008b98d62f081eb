// The app side of alerting: the alert log, the stored rules, the three delivery settings, and delivery as a
// banner or a desktop notification, paced so alerts never come in a stream.

#include "QuorvelApp/Model/AppModel.hpp"

#include "Platform/Settings/SettingKeys.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Alerts/AlertLog.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel {

std::filesystem::path AppModel::alertLogFile() const
{
    return AlertLog::file(services_.supportFolder);
}

int AppModel::unreadAlerts() const
{
    int count = 0;
    for (const AlertEvent& event : alerts_)
        count += event.isRead ? 0 : 1;
    return count;
}

void AppModel::setAlertDelivery(AlertDelivery delivery)
{
    alertDelivery_ = delivery;
    emit alertSettingsChanged();
    SettingKeys::alertDelivery.write(*services_.settings, rawValue(delivery));
}

void AppModel::setAlertSound(bool on)
{
    alertSound_ = on;
    emit alertSettingsChanged();
    SettingKeys::alertSound.write(*services_.settings, on);
}

void AppModel::setPauseDuringFocus(bool on)
{
    pauseDuringFocus_ = on;
    emit alertSettingsChanged();
    SettingKeys::pauseDuringFocus.write(*services_.settings, on);
}

void AppModel::update(const AlertRule& rule)
{
    auto found = std::find_if(rules_.begin(), rules_.end(), [&](const AlertRule& r) { return r.id == rule.id; });
    if (found == rules_.end())
        return;
    *found = rule;
    AlertLog::saveRules(*services_.settings, rules_);
    // The engine keeps its quiet periods and trackers; only its rule list changes.
    alertEngine_.rules = rules_;
    emit rulesChanged();
}

void AppModel::saveAlerts()
{
    AlertLog::save(alerts_, alertLogFile());
    emit alertsChanged();
}

void AppModel::markAllAlertsRead()
{
    for (AlertEvent& event : alerts_)
        event.isRead = true;
    saveAlerts();
}

void AppModel::markAnswered(const Uuid& id, const std::string& answer)
{
    auto found = std::find_if(alerts_.begin(), alerts_.end(), [&](const AlertEvent& e) { return e.id == id; });
    if (found == alerts_.end())
        return;
    found->isRead = true;
    found->answer = answer;
    saveAlerts();
}

void AppModel::ignore(const AlertEvent& event)
{
    markAnswered(event.id, "ignore");
    // Before the first update there is no snapshot uptime; 0 would end the quiet time long ago, so the
    // uptime clock stands in for it.
    const double uptime = latest_ ? latest_->snapshot.uptime : services_.clock->uptime();
    alertEngine_.ignore(event, uptime);
}

void AppModel::evaluateAlerts(const Sampler::Update& update)
{
    for (const AlertEvent& event : alertEngine_.evaluate(update.snapshot, update.verdict))
        deliver(event);
    double t = update.snapshot.uptime;
    if (t - lastProcessWatch_ >= processWatchEvery) {
        lastProcessWatch_ = t;
        watchNewProcesses(update.snapshot);
    }
    if (t - lastStartupCheck_ >= startupCheckEvery) {
        lastStartupCheck_ = t;
        checkStartupItems();
    }
    dismissBannerForGoneGroup(update.snapshot);
}

void AppModel::dismissBannerForGoneGroup(const Snapshot& snapshot)
{
    if (!services_.banner)
        return;
    auto shown = services_.banner->shownEvent();
    if (!shown || !shown->groupID)
        return;
    for (const AppGroup& group : snapshot.apps)
        if (group.id == *shown->groupID)
            return;
    services_.banner->dismiss();
}

void AppModel::deliver(const AlertEvent& event)
{
    alerts_.push_back(event);
    saveAlerts();
    if (!bannerPacing_.allowsBanner(event, latestUptime()))
        return;
    if (alertSound_ && services_.sound)
        services_.sound->playAlertSound();
    bool passive = pauseDuringFocus_ && services_.focus && services_.focus->isInFocus();
    if (alertDelivery_ == AlertDelivery::notch && !passive) {
        if (services_.banner)
            services_.banner->show(event, *this);
        return;
    }
    notify(event, passive);
}

void AppModel::notify(const AlertEvent& event, bool passive)
{
    if (services_.notifier)
        services_.notifier->notify(event, passive);
}

void AppModel::act(const AlertEvent& event)
{
    // Only read here: the answer "quit" is recorded once the person confirmed and the quit was sent, so a
    // Cancel leaves the alert actionable.
    auto found = std::find_if(alerts_.begin(), alerts_.end(), [&](const AlertEvent& e) { return e.id == event.id; });
    if (found != alerts_.end() && !found->isRead) {
        found->isRead = true;
        saveAlerts();
    }
    if (event.groupID && latest_) {
        auto finding = AlertEngine::fix(*event.groupID, latest_->snapshot, latest_->verdict);
        if (finding && finding->action) {
            perform(*finding->action, finding, event.id);
            return;
        }
    }
    auto row = latestGroup(event.groupID.value_or(""));
    if (!row) {
        showToast(quorvel::tr("It has already stopped."));
        return;
    }
    showInApps(row->id, std::nullopt);
}

} // namespace quorvel
