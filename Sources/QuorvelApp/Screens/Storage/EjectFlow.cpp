#include "QuorvelApp/Screens/Storage/EjectFlow.hpp"

#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Storage/StorageScreenContent.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QTimer>


namespace quorvel {

EjectFlow::EjectFlow(AppModel& model, VolumeInfo volume, std::vector<AppGroup> quitting,
                     std::function<void()> reload)
    : model_(model), volume_(std::move(volume)), quitting_(std::move(quitting)), reload_(std::move(reload))
{
}

void EjectFlow::start(AppModel& model, const VolumeInfo& volume, std::vector<AppGroup> quitting,
                      std::function<void()> reload)
{
    std::shared_ptr<EjectFlow> flow(new EjectFlow(model, volume, std::move(quitting), std::move(reload)));
    if (flow->quitting_.empty()) {
        flow->eject();
        return;
    }
    std::vector<std::string> names;
    for (const AppGroup& group : flow->quitting_)
        names.push_back(group.name);
    const storageScreen::Confirmation question = storageScreen::quitConfirmation(names, volume.name);
    model.confirm(question.title, question.text, question.button, false, [flow] {
        flow->quitHolders();
        // A wait on the main loop, not a block of it.
        auto next = [flow] { flow->eject(); };
        const AppServices& services = flow->model_.services();
        if (services.after)
            services.after(quitWait, next);
        else
            QTimer::singleShot(static_cast<int>(quitWait * 1000), &flow->model_, next);
    });
}

void EjectFlow::quitHolders()
{
    for (const AppGroup& group : quitting_) {
        if (!group.mainPID)
            continue;
        // The exact processes the list was read with: each is re-checked by its start time, so a reused
        // process id is left alone. The app is asked the polite way (its windows, so it can ask to save);
        // an app that is gone is skipped without a word.
        std::vector<ProcessKey> members;
        std::optional<ProcessKey> main;
        for (const ProcessSample& process : group.processes) {
            members.push_back(process.id());
            if (process.pid == *group.mainPID)
                main = process.id();
        }
        if (main)
            model_.askToQuit(*main, members);
    }
}

void EjectFlow::eject()
{
    VolumeService* disks = model_.services().storage.disks;
    if (!disks) {
        finish(VolumeService::Result::unavailable);
        return;
    }
    std::shared_ptr<EjectFlow> self = shared_from_this();
    disks->eject(volume_.mountPoint, [self](VolumeService::Result result) { self->finish(result); });
}

void EjectFlow::finish(VolumeService::Result result)
{
    model_.showToast(toast(result, volume_.name));
    if (reload_)
        reload_();
}

std::string EjectFlow::toast(VolumeService::Result result, const std::string& volumeName)
{
    switch (result) {
    case VolumeService::Result::ejected:
        return trf("%@ is safe to unplug.", volumeName);
    case VolumeService::Result::refused:
        break;
    case VolumeService::Result::unavailable:
        return trf("%@ can't be ejected here: this computer has no disk service running.", volumeName);
    }
    return trf("%@ is still in use. Close what's open on it and try again.", volumeName);
}

} // namespace quorvel
