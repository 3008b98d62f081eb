/*
 * Connects screen types to the places that create them, by storing builder functions and
 * constructing no widget itself. Main screens go to the shared ScreenFactory under their Screen
 * value, while the side panel and the two sheets go into static slots on AppsScreen and
 * MainWindow. Each builder receives the AppModel when it is called, so this can run before a model
 * exists, but it has to run before a screen or sheet is asked for.
 */
#include "QuorvelApp/Screens/InstallScreens.hpp"

#include "QuorvelApp/Screens/Agents/AgentsScreen.hpp"
#include "QuorvelApp/Screens/Alerts/AlertsScreen.hpp"
#include "QuorvelApp/Screens/Apps/AppsScreen.hpp"
#include "QuorvelApp/Screens/Ask/AskScreen.hpp"
#include "QuorvelApp/Screens/Battery/BatteryScreen.hpp"
#include "QuorvelApp/Screens/Bluetooth/BluetoothScreen.hpp"
#include "QuorvelApp/Screens/Cpu/CPUScreen.hpp"
#include "QuorvelApp/Screens/Developer/DeveloperScreen.hpp"
#include "QuorvelApp/Screens/Graphics/GraphicsScreen.hpp"
#include "QuorvelApp/Screens/Heat/HeatScreen.hpp"
#include "QuorvelApp/Screens/History/HistoryScreen.hpp"
#include "QuorvelApp/Screens/Memory/MemoryScreen.hpp"
#include "QuorvelApp/Screens/Network/NetworkScreen.hpp"
#include "QuorvelApp/Screens/Overview/FixSheet.hpp"
#include "QuorvelApp/Screens/Overview/OverviewScreen.hpp"
#include "QuorvelApp/Screens/ProcessPanel/ProcessPanel.hpp"
#include "QuorvelApp/Screens/Report/ReportSheet.hpp"
#include "QuorvelApp/Screens/Sound/SoundScreen.hpp"
#include "QuorvelApp/Screens/Startup/StartupScreen.hpp"
#include "QuorvelApp/Screens/Storage/StorageScreen.hpp"
#include "QuorvelApp/Window/MainWindow.hpp"
#include "QuorvelApp/Window/ScreenFactory.hpp"

namespace quorvel {

namespace {

// View must be constructible from an AppModel reference alone. The widget is created without a
// parent, so whoever calls the builder has to place it in a parent or delete it.
template <class View> void add(Screen screen)
{
    ScreenFactory::shared().add(screen, [](AppModel& model) -> QWidget* { return new View(model); });
}

} // namespace

void installScreens()
{
    add<OverviewScreen>(Screen::overview);
    add<AppsScreen>(Screen::apps);
    add<CPUScreen>(Screen::cpu);
    add<MemoryScreen>(Screen::memory);
    add<GraphicsScreen>(Screen::graphics);
    add<NetworkScreen>(Screen::network);
    add<DeveloperScreen>(Screen::developer);
    add<AgentsScreen>(Screen::agents);
    add<BatteryScreen>(Screen::battery);
    add<HeatScreen>(Screen::heat);
    add<AlertsScreen>(Screen::alerts);
    add<StartupScreen>(Screen::startup);
    add<AskScreen>(Screen::ask);
    add<HistoryScreen>(Screen::history);
    add<StorageScreen>(Screen::storage);
    add<SoundScreen>(Screen::sound);
    add<BluetoothScreen>(Screen::bluetooth);

    // Each slot holds one builder and assignment replaces it, so running this again leaves a
    // single builder per slot.
    AppsScreen::panelBuilder() = [](AppModel& model) -> QWidget* { return new ProcessPanel(model); };
    MainWindow::fixSheetBuilder() = [](AppModel& model) -> QWidget* { return new FixSheet(model); };
    MainWindow::reportSheetBuilder() = [](AppModel& model) -> QWidget* { return new ReportSheet(model); };
}

} // namespace quorvel
