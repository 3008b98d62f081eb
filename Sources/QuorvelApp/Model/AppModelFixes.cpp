// Fix sessions: after a one-click fix quit an app or a process, measure whether the machine got better,
// let the person undo the quit, and watch for the problem coming back when asked.

#include "QuorvelApp/Model/AppModel.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel {

void AppModel::notePendingFix(const Finding& finding)
{
    // The uptime clock: a wall clock set back or forward must not open or block a session.
    pendingFix_ = PendingFix{finding, services_.clock->uptime()};
}

void AppModel::beginFix(const AppGroup& group, const std::string& what, const std::optional<std::string>& reopenPath,
                        const std::optional<std::string>& note, std::optional<ProcessKey> closing)
{
    if (!pendingFix_)
        return;
    if (!(services_.clock->uptime() - pendingFix_->uptime < fixWindow))
        return;
    if (!pendingFix_->finding.groupID || *pendingFix_->finding.groupID != group.id)
        return;
    Finding finding = pendingFix_->finding;
    pendingFix_.reset();
    double t = latestUptime();
    FixSession session{.watch = FixWatch(group.id, fixPoints_, t, 1),
                       .appName = group.name,
                       .what = what,
                       .bundlePath = group.bundlePath,
                       .reopenPath = reopenPath,
                       .note = note,
                       .findingID = finding.id,
                       .tellMe = true,
                       .startedUptime = t,
                       .nowUptime = t,
                       .closing = closing,
                       .stillOpen = closing.has_value()};
    setFix(std::move(session));
    openMainWindow();
}

void AppModel::advanceFix(const Snapshot& snapshot)
{
    fixPoints_.push_back(FixPoint::of(snapshot));
    if (fixPoints_.size() > fixPointCapacity)
        fixPoints_.erase(fixPoints_.begin(), fixPoints_.end() - static_cast<std::ptrdiff_t>(fixPointCapacity));
    if (!fix_)
        return;
    // An app asked to close may wait for the person (a save question) long after the watch ends: followed
    // until it is gone, so the sheet never calls it fixed while it is still open.
    if (fix_->closing && fix_->stillOpen && !snapshot.findGroup(*fix_->closing)) {
        fix_->stillOpen = false;
        if (fix_->watch.isDone())
            emit fixChanged();
    }
    if (fix_->watch.isDone())
        return;
    fix_->watch.add(fixPoints_.back());
    fix_->nowUptime = snapshot.uptime;
    emit fixChanged();
}

void AppModel::finishFix()
{
    if (!fix_)
        return;
    if (fix_->tellMe && fix_->watch.isDone() && !fix_->waitingForPerson())
        alertEngine_.watchForReturn(fix_->findingID, fix_->appName, latestUptime());
    setFix(std::nullopt);
}

void AppModel::undoFix()
{
    if (!fix_ || !fix_->reopenPath)
        return;
    if (services_.workspace)
        if (auto command = services_.workspace->launchCommand(*fix_->reopenPath))
            services_.workspace->launch(*command);
    std::string name = fix_->appName;
    setFix(std::nullopt);
    showToast(trf("%@ is opening again.", name));
}

} // namespace quorvel
