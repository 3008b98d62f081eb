#pragma once
// Ejecting one disk, after quitting the apps that keep files open on it: ask first (only when there are apps
// to quit), ask each app to quit the polite way (AppModel::askToQuit: its windows asked to close, else
// SIGTERM to its main process, only while that exact process still runs), wait two seconds, ask the disk
// service to unmount and eject, say how it went and let the screen read the disks again. The flow keeps itself alive until it ends, so leaving the screen does not stop it.

#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Storage/VolumeInfo.hpp"
#include "QuorvelCore/Storage/VolumeService.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

class AppModel;

class EjectFlow : public std::enable_shared_from_this<EjectFlow> {
public:
    // Seconds the quit apps get to close their files before the eject.
    static constexpr double quitWait = 2;

    // Starts the flow for `volume`, quitting `quitting` first. `reload` runs at the end whatever happened; the
    // caller guards it against a screen that has gone.
    static void start(AppModel& model, const VolumeInfo& volume, std::vector<AppGroup> quitting,
                      std::function<void()> reload);

    // The toast for each answer of the disk service.
    static std::string toast(VolumeService::Result result, const std::string& volumeName);

private:
    EjectFlow(AppModel& model, VolumeInfo volume, std::vector<AppGroup> quitting, std::function<void()> reload);

    void quitHolders();
    void eject();
    void finish(VolumeService::Result result);

    AppModel& model_;
    VolumeInfo volume_;
    std::vector<AppGroup> quitting_;
    std::function<void()> reload_;
};

} // namespace quorvel
