// Requests from other programs: the companion tool asks to quit an app by name, a shortcut asks to quit the
// busiest app. Neither quits anything by itself: both end in the same confirmation as a click on Quit, and
// they share one quiet time so a caller cannot pile up dialogs.

#include "QuorvelApp/Model/AppModel.hpp"

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelShared/RequestContract.hpp"

namespace quorvel {

const std::vector<AppGroup>& AppModel::currentRows() const
{
    // The newest update: while nothing is visible the shown snapshot is empty or hours old.
    return latest_ ? latest_->snapshot.apps : snapshot().apps;
}

bool AppModel::requestQuietTimePassed() const
{
    return services_.clock->uptime() - lastQuitRequest_ > requestQuietTime;
}

void AppModel::acceptRequest()
{
    lastQuitRequest_ = services_.clock->uptime();
    setScreen(Screen::apps);
    closePopover();
    openMainWindow();
}

void AppModel::handleQuitRequest(const std::string& name)
{
    if (!services_.settings->boolValue(QuitRequest::enabledKey) || !requestQuietTimePassed())
        return;
    const std::vector<AppGroup>& rows = currentRows();
    auto row = std::find_if(rows.begin(), rows.end(), [&](const AppGroup& g) { return g.name == name; });
    if (row == rows.end() || row->kind != AppGroup::Kind::app)
        return;
    if (row->safe.kind == SafeToQuit::restarts || row->safe.kind == SafeToQuit::no)
        return;
    AppGroup chosen = *row;
    acceptRequest();
    quit(chosen,
         trf("An AI app connected to Quorvel asked to quit %@. Nothing happens unless you say so. Save your work in "
             "%@ first.",
             chosen.name, chosen.name),
         false);
}

void AppModel::handleShortcutRequest()
{
    if (!requestQuietTimePassed())
        return;
    acceptRequest();
    auto row = busiestQuittable(currentRows(), Identifiers::appBundleID);
    if (!row) {
        showToast(quorvel::tr("No app is busy enough to be worth quitting."));
        return;
    }
    quit(*row,
         trf("A shortcut asked to quit the busiest app, which is %@ at %@ of your Mac. Save your work in %@ first.",
             row->name, Format::percent(row->cpuShare, false), row->name),
         false);
}

std::optional<AppGroup> AppModel::busiestQuittable(const std::vector<AppGroup>& apps, std::string_view ownBundleID)
{
    const AppGroup* best = nullptr;
    for (const AppGroup& row : apps) {
        bool candidate = row.kind == AppGroup::Kind::app && row.mainPID && row.bundleID != ownBundleID &&
                         row.id != ownBundleID && row.safe.kind != SafeToQuit::restarts &&
                         row.safe.kind != SafeToQuit::no && row.cpuShare >= busiestFloor;
        if (candidate && (!best || row.cpuShare > best->cpuShare))
            best = &row;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

} // namespace quorvel
