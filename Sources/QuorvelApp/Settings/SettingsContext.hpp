#pragma once
// What the settings pages work with: the app model and the settings, and the outside pieces each page calls,
// so tests hand in fakes.

#include <functional>
#include <memory>
#include <string>

namespace quorvel {

class AIAppConnector;
class AppModel;
class CommandLineTool;
class HelperClient;
class LoginItem;
class ReadoutSettings;
class SettingsStore;

struct SettingsContext {
    AppModel* model = nullptr;
    SettingsStore* settings = nullptr;
    ReadoutSettings* readouts = nullptr;
    // Absent when the app runs without the helper link.
    HelperClient* helper = nullptr;
    LoginItem* loginItem = nullptr;
    const AIAppConnector* connector = nullptr;
    const CommandLineTool* commandLine = nullptr;
    // Puts text on the clipboard.
    std::function<void(const std::string&)> copy;
    // The bundle's Contents folder; the Shortcuts row looks for the intents program in it.
    std::string bundleContents;
    // The user's home folder, shortened to "~" in shown paths.
    std::string home;
    // The time zone dates are shown in.
    std::string timeZone;
    // The app's version ("dev" without one) and its updater, which this platform does not have.
    std::string version = "dev";
    bool hasUpdater = false;
    std::function<void()> checkForUpdates = [] {};
};

} // namespace quorvel
