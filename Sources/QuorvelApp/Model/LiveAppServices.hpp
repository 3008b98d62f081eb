#pragma once
// The services of the app on this machine: the standard settings, the support folder (created 0700), the
// bundled process guide, the real sampler with the desktop's apps, the history database, the power-log
// import, trust and startup-item reads, desktop notifications, do-not-disturb and the alert chime. Owns
// what it makes; it must outlive the model it serves.

#include "QuorvelApp/Model/AppServices.hpp"
#include "QuorvelApp/Model/DesktopAlertServices.hpp"
#include "QuorvelApp/Model/DesktopWorkspace.hpp"
#include "QuorvelApp/Model/QtMainExecutor.hpp"

#include "Platform/Dispatch/SerialQueue.hpp"

#include <memory>

namespace quorvel {

class LiveAppServices {
public:
    struct Options {
        // The support folder; the user's own when empty.
        std::filesystem::path supportFolder;
        // A guide file to use instead of the bundled one.
        std::filesystem::path guideFile;
    };

    // `context` is the application object whose thread is the main thread.
    LiveAppServices(QObject* context, SettingsStore& settings, Options options);
    ~LiveAppServices();

    AppServices services();
    DesktopWorkspace& workspace() { return workspace_; }
    // This run's private folder of sample reports, made on first use.
    std::optional<std::filesystem::path> reportFolder() { return reports_.get(); }

private:
    SettingsStore& settings_;
    Options options_;
    QtMainExecutor main_;
    // Background work at utility priority, one task after another.
    SerialQueue utility_{"app.quorvel.utility", SerialQueue::Priority::utility};
    // Reads a person is waiting for (the process panel's details), never queued behind a stack sample.
    SerialQueue interactive_{"app.quorvel.interactive"};
    // The walk of the system's and the apps' folders: long, so it never holds up the other background work.
    SerialQueue storage_{"app.quorvel.storage", SerialQueue::Priority::utility};
    DesktopAlertNotifier notifier_;
    DesktopFocusStatus focus_;
    ChimeSoundPlayer sound_;
    OfflineHelperLink helper_;
    ExactProcessSignaller signaller_;
    DesktopWorkspace workspace_;
    ReportFolder reports_;
};

} // namespace quorvel
