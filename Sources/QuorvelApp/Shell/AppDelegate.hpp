#pragma once
// Wires the app together at launch, in order: the appearance, SIGTERM, the panel item with its popover and
// the readouts connected to the model, the delayed "qv.startHidden" and "qv.popover" actions and the watch
// on the main window's visibility. It takes the app down cleanly too: SIGTERM and a normal quit both give
// the fans back, stop per-app volume, flush history and remove the verdict file.

#include "QuorvelApp/Settings/SettingsContext.hpp"
#include "QuorvelApp/Shell/VisibilityRule.hpp"

#include <QObject>

#include <memory>

class QWidget;

namespace quorvel {

class AppModel;
class AppVolumeTapMaker;
class AppWidgetFeed;
class DialogPresenter;
class RequestListener;
class HelperBridge;
class LiveAppServices;
class QtMainExecutor;
class MainWindow;
class ReadoutItemsController;
class SettingsStore;
class SettingsWindow;
class LoginItem;
class AIAppConnector;
class CommandLineTool;
class StatusItemController;
class TerminationSignal;
class TrayStatusItemHost;
class UDisksVolumeService;
class WindowCloser;

class AppDelegate : public QObject {
public:
    AppDelegate(int argc, char** argv);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    // A normal quit: flush history, then give the fans back, stop per-app volume, remove the verdict file.
    void applicationWillTerminate();
    // SIGTERM: give the fans back and stop per-app volume first, then flush history and remove the verdict
    // file; the process ends with status 0.
    [[noreturn]] void terminate();

    // Recomputes whether the main window is seen; `closing` is a window that is closing now.
    void refreshVisibility(const QWidget* closing);

    AppModel& model() { return *model_; }
    MainWindow& mainWindow() { return *window_; }

private:
    void openMainWindow();
    void openSettingsWindow();
    SettingsContext settingsContext();
    void installMenuCommands();
    // True the first time only: a quit that follows SIGTERM (or the reverse) cleans up nothing twice.
    bool beginCleanUp();
    void giveBackFansAndVolume();

    SettingsStore& settings_;
    std::unique_ptr<LiveAppServices> services_;
    std::unique_ptr<QtMainExecutor> main_;
    std::unique_ptr<HelperBridge> helper_;
    std::unique_ptr<AppVolumeTapMaker> volumeTaps_;
    std::unique_ptr<DialogPresenter> dialogs_; // outlives the model that shows them
    std::unique_ptr<AppWidgetFeed> widgets_;   // likewise
    std::unique_ptr<UDisksVolumeService> disks_; // likewise
    std::unique_ptr<WindowCloser> windows_;      // likewise
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<RequestListener> requests_;
    std::unique_ptr<TerminationSignal> termination_;
    std::unique_ptr<TrayStatusItemHost> tray_;
    std::unique_ptr<StatusItemController> statusItem_;
    std::unique_ptr<ReadoutItemsController> readouts_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<AIAppConnector> connector_;
    std::unique_ptr<CommandLineTool> commandLine_;
    bool cleanedUp_ = false;
};

} // namespace quorvel
