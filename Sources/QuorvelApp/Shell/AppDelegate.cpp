#include "QuorvelApp/Shell/AppDelegate.hpp"

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/MenuBar/ReadoutItemsController.hpp"
#include "QuorvelApp/MenuBar/ReadoutSettings.hpp"
#include "QuorvelApp/MenuBar/StatusItemController.hpp"
#include "QuorvelApp/MenuBar/TrayStatusItemHost.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Design/DesktopColorScheme.hpp"
#include "QuorvelApp/Alerts/NotchBanner.hpp"
#include "QuorvelApp/Dialogs/DialogSheetPresenter.hpp"
#include "QuorvelApp/Requests/RequestListener.hpp"
#include "QuorvelApp/Screens/InstallScreens.hpp"
#include "QuorvelApp/Widgets/AppWidgetFeed.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelApp/Model/LiveAppServices.hpp"
#include "QuorvelApp/Disks/UDisksVolumeService.hpp"
#include "QuorvelApp/Model/QtMainExecutor.hpp"
#include "QuorvelApp/Shell/HelperBridge.hpp"
#include "Platform/LoginItem/AutostartLoginItem.hpp"
#include "QuorvelApp/Settings/SettingsTabs.hpp"
#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Integrations/AIAppConnector.hpp"
#include "QuorvelCore/Integrations/CommandLineTool.hpp"
#include "QuorvelApp/Shell/SettingsWindow.hpp"
#include "QuorvelApp/Shell/TerminationSignal.hpp"
#include "QuorvelApp/Shell/Updates.hpp"
#include "QuorvelApp/Shell/WindowActivator.hpp"
#include "Platform/DesktopWindows/WindowCloser.hpp"
#include "QuorvelApp/Window/MainWindow.hpp"
#include "QuorvelApp/Window/WindowPlacement.hpp"
#include "QuorvelCore/Ask/SharedVerdict.hpp"
#include "QuorvelCore/Devices/AppVolume/PulseAppVolumeTap.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"
#include "QuorvelCore/Devices/BluetoothReader.hpp"
#include "QuorvelCore/Devices/SoundReader.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace quorvel {

namespace {

// With QUORVEL_STARTUP_TRACE set, the first time each start-up moment is reached it is written to standard
// error, for the start-up benchmark.
void traceStartup(const char* moment)
{
    static const bool tracing = std::getenv("QUORVEL_STARTUP_TRACE") != nullptr;
    static std::set<std::string> seen;
    if (!tracing || !seen.insert(moment).second)
        return;
    std::fprintf(stderr, "Quorvel: %s\n", moment);
}

} // namespace

AppDelegate::AppDelegate(int argc, char** argv) : settings_(SettingsStore::standard())
{
    settings_.setLaunchArguments(argc, argv);
}

AppDelegate::~AppDelegate()
{
    // The windows and the panel go before the model they read.
    window_.reset();
    settingsWindow_.reset();
    readouts_.reset();
    statusItem_.reset();
    model_.reset();
}

void AppDelegate::applicationDidFinishLaunching()
{
    services_ = std::make_unique<LiveAppServices>(qApp, settings_, LiveAppServices::Options{});
    main_ = std::make_unique<QtMainExecutor>(qApp);
    helper_ = std::make_unique<HelperBridge>(*main_, settings_);
    AppServices services = services_->services();
    // The app shows alerts in its own banner and links to the privileged helper.
    services.banner = &NotchBanner::shared();
    services.helper = &helper_->link();
    // Fan control and the fan check call the helper client; per-app volume sets stream volumes on the
    // sound server.
    services.helperClient = &helper_->client();
    volumeTaps_ = std::make_unique<PulseAppVolumeTapMaker>();
    services.volumeTaps = volumeTaps_.get();
    services.readSound = [] { return SoundReader::read(); };
    services.readBluetooth = [] { return BluetoothReader::read(); };
    // The widgets' snapshot and icons in the shared folder, written while something is visible.
    widgets_ = std::make_unique<AppWidgetFeed>(*main_);
    services.widgets = widgets_.get();
    // Confirmations as sheets on the main window; copied details go to the desktop clipboard.
    dialogs_ = std::make_unique<DialogSheetPresenter>();
    services.dialogs = dialogs_.get();
    services_->workspace().clipboardWriter = clipboardWriter();
    services_->workspace().windowActivator = windowActivator();
    // Quit asks an app's windows to close through the window manager, so the app can ask to save.
    windows_ = std::make_unique<X11WindowCloser>(displayConnection());
    services.windows = windows_.get();
    // Disks are ejected through the desktop's disk service on the system bus.
    disks_ = std::make_unique<UDisksVolumeService>();
    services.storage.disks = disks_.get();
    model_ = std::make_unique<AppModel>(services);
    model_->start();
    connect(model_.get(), &AppModel::snapshotChanged, this, [] { traceStartup("first update published"); });

    // 1. Appearance.
    const std::optional<Appearance> desktop = DesktopColorScheme::readDesktop();
    setApplicationAppearance(DesktopColorScheme::choose(settings_.string("qv.appearance"), desktop));

    // 2. Quit and shortcut requests from our own tools on the session bus.
    if (auto contents = Identifiers::bundleContents()) {
        requests_ = std::make_unique<RequestListener>(*model_, *contents);
        if (!requests_->start())
            std::fprintf(stderr, "Quorvel: requests from other programs are off: no session bus or the name is taken\n");
    }

    // 3. SIGTERM, read on the main loop.
    termination_ = std::make_unique<TerminationSignal>([this] { terminate(); });

    // The main window scene: the window opens at launch, its screens registered first.
    installScreens();
    window_ = std::make_unique<MainWindow>(*model_, helper_->status(), settings_);
    window_->onVisibilityEvent = [this](bool closing) { refreshVisibility(closing ? window_.get() : nullptr); };
    window_->onShown = [this] {
        traceStartup("window shown");
        if (SettingsTabs::takeLaunchArgument(settings_))
            QTimer::singleShot(2500, this, [this] { openSettingsWindow(); });
    };
    model_->openMainWindow = [this] { openMainWindow(); };
    model_->openSettingsWindow = [this] { openSettingsWindow(); };
    installMenuCommands();

    // 5–11. The panel item, its popover and the readouts.
    // The panel's colours are the desktop's, whatever the app's own appearance.
    tray_ = std::make_unique<TrayStatusItemHost>(desktop.value_or(Appearance::light));
    statusItem_ = std::make_unique<StatusItemController>(*model_, *tray_);
    model_->onStateChange = [this](HealthState state) {
        const PaneGlyph::Light light = PaneGlyph::lightFor(state);
        if (light == statusItem_->light())
            return;
        statusItem_->setLight(light);
        statusItem_->redraw();
    };
    model_->closePopover = [this] { statusItem_->closePopover(); };
    readouts_ = std::make_unique<ReadoutItemsController>(*tray_);
    readouts_->onClick = [this](QPoint click) { statusItem_->togglePopover(click); };
    model_->menuBarChanged = [this] {
        statusItem_->item().setVisible(ReadoutSettings::shared().showStatusIcon());
        statusItem_->drawn().reset();
        statusItem_->redraw();
        const SystemSample sample = model_->latest() ? model_->latest()->snapshot.system : SystemSample();
        readouts_->update(sample, ReadoutSettings::shared(), false);
    };
    model_->onSample = [this](const SystemSample& sample) { readouts_->update(sample, ReadoutSettings::shared()); };
    statusItem_->item().setVisible(ReadoutSettings::shared().showStatusIcon());
    statusItem_->drawn().reset();
    statusItem_->redraw();

    // 13, 14. Launch arguments that act later.
    if (settings_.boolValue("qv.startHidden"))
        QTimer::singleShot(2000, this, [this] { window_->close(); });
    if (settings_.boolValue("qv.popover"))
        QTimer::singleShot(3000, this, [this] { statusItem_->showPopover(); });

    // 15. The visibility watch.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { refreshVisibility(nullptr); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { applicationWillTerminate(); });
    window_->show();
    refreshVisibility(nullptr);

    // 16. Updates (never an updater on this platform).
    Updates::shared();
}

void AppDelegate::installMenuCommands()
{
    auto* updates = new QAction(QString::fromStdString(quorvel::tr("Check for Updates\u2026")), window_.get());
    updates->setEnabled(Updates::shared().hasUpdater());
    connect(updates, &QAction::triggered, this, [] { Updates::shared().checkForUpdates(); });
    window_->addAction(updates);
    const std::vector<Screen>& numbered = screens::numbered();
    for (std::size_t i = 0; i < numbered.size(); ++i) {
        const Screen screen = numbered[i];
        auto* action = new QAction(QString::fromStdString(screens::title(screen)), window_.get());
        action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(i))));
        action->setShortcutContext(Qt::ApplicationShortcut);
        connect(action, &QAction::triggered, this, [this, screen] { model_->setScreen(screen); });
        window_->addAction(action);
    }
    auto* ask = new QAction(QString::fromStdString(quorvel::tr("Ask Quorvel")), window_.get());
    ask->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    ask->setShortcutContext(Qt::ApplicationShortcut);
    connect(ask, &QAction::triggered, this, [this] { model_->setScreen(Screen::ask); });
    window_->addAction(ask);
}

void AppDelegate::openMainWindow()
{
    if (window_->isMinimized())
        window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

namespace {

// Puts `window` centred over `owner` when that is on screen, else on the screen's centre, wholly inside the
// screen's usable area with its frame. The frame's size is known once the window manager has framed the
// window; before that the window alone is placed, and `true` is returned when it is worth checking again.
bool placeOver(QWidget& window, const QWidget* owner)
{
    const bool hasOwner = owner != nullptr && owner->isVisible();
    const QScreen* screen = hasOwner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return false;
    const QRect outer = window.frameGeometry();
    const QSize margins = outer.size() - window.geometry().size();
    const std::optional<QRectF> frame =
        WindowPlacement::frameOver(hasOwner ? std::optional<QRectF>(owner->frameGeometry()) : std::nullopt,
                                   QRectF(screen->availableGeometry()), QSizeF(outer.size()));
    if (!frame)
        return false;
    const QRect placed = frame->toRect();
    if (placed.size() != outer.size())
        window.resize(placed.size() - margins);
    window.move(placed.topLeft());
    return margins.isNull();
}

} // namespace

void AppDelegate::openSettingsWindow()
{
    if (!settingsWindow_)
        settingsWindow_ = std::make_unique<SettingsWindow>(settingsContext());
    if (!settingsWindow_->isVisible() && placeOver(*settingsWindow_, window_.get())) {
        // Once framed, the window is placed again so its title bar stays on screen too.
        QTimer::singleShot(300, settingsWindow_.get(), [this] {
            const QRect available = settingsWindow_->screen()->availableGeometry();
            if (!available.contains(settingsWindow_->frameGeometry()))
                placeOver(*settingsWindow_, window_.get());
        });
    }
    settingsWindow_->show();
    settingsWindow_->raise();
    if (!settings_.boolValue("qv.alwaysVisible"))
        settingsWindow_->activateWindow();
}

SettingsContext AppDelegate::settingsContext()
{
    if (!loginItem_)
        loginItem_ = std::make_unique<AutostartLoginItem>(AutostartLoginItem::forThisApp());
    if (!connector_)
        connector_ = std::make_unique<AIAppConnector>(AIAppConnector::systemPlaces());
    if (!commandLine_)
        commandLine_ = std::make_unique<CommandLineTool>(CommandLineTool::system());
    SettingsContext context;
    context.model = model_.get();
    context.settings = &settings_;
    context.readouts = &ReadoutSettings::shared();
    context.helper = &helper_->client();
    context.loginItem = loginItem_.get();
    context.connector = connector_.get();
    context.commandLine = commandLine_.get();
    context.copy = clipboardWriter();
    if (const auto contents = Identifiers::bundleContents())
        context.bundleContents = contents->string();
    context.home = Identifiers::homeFolder().value_or(std::filesystem::path()).string();
    context.timeZone = DateText::localTimeZone();
    context.version = Updates::version();
    context.hasUpdater = Updates::shared().hasUpdater();
    context.checkForUpdates = [] { Updates::shared().checkForUpdates(); };
    return context;
}

void AppDelegate::refreshVisibility(const QWidget* closing)
{
    if (!window_ || !model_)
        return;
    // Without a display nothing is ever exposed; a shown window then counts as seen, so the app still
    // publishes and writes its files.
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    std::vector<WindowFacts> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        WindowFacts facts;
        facts.identifier = widget->objectName().toStdString();
        facts.visible = widget->isVisible();
        facts.minimized = widget->isMinimized();
        facts.exposed = offscreen ? widget->isVisible()
                                  : widget->windowHandle() != nullptr && widget->windowHandle()->isExposed();
        facts.closing = widget == closing;
        windows.push_back(facts);
    }
    const bool hidden = QGuiApplication::applicationState() == Qt::ApplicationHidden;
    const bool visible =
        VisibilityRule::mainWindowVisible(windows, hidden, settings_.boolValue("qv.alwaysVisible"));
    if (visible != model_->windowVisible())
        model_->setWindowVisible(visible);
}

bool AppDelegate::beginCleanUp()
{
    if (cleanedUp_ || !model_)
        return false;
    cleanedUp_ = true;
    return true;
}

void AppDelegate::giveBackFansAndVolume()
{
    // A held fan or a turned-down stream must never outlive the app.
    model_->fans().releaseBeforeQuitting();
    model_->volume().stopAll();
}

void AppDelegate::applicationWillTerminate()
{
    if (!beginCleanUp())
        return;
    model_->flushHistory();
    giveBackFansAndVolume();
    SharedVerdict::remove(model_->verdictFile());
}

void AppDelegate::terminate()
{
    if (beginCleanUp()) {
        giveBackFansAndVolume();
        model_->prepareToQuit();
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace quorvel
