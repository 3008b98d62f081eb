// QuorvelWidgets: the four widgets on the desktop, drawn from the snapshot the app shares.
//
//   QuorvelWidgets                           shows the widgets the person keeps, below other windows
//   QuorvelWidgets --render KIND --out FILE  draws one widget (status, topapps, today, batteries) to a PNG
//                  [--preview]               ... from the sample snapshot instead of the shared folder
//   QuorvelWidgets --print-timeline          prints the timeline the widgets would show, as JSON
//
// "-qv.appearance dark|light" picks the appearance, as it does for the app; otherwise the desktop's choice.
// The shared group comes from the information property list beside the program (key "QuorvelAppGroup").

#include "HostSettings.hpp"
#include "QuorvelProvider.hpp"
#include "TimelineText.hpp"
#include "WidgetHost.hpp"
#include "WidgetWindow.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Design/DesktopColorScheme.hpp"
#include "QuorvelCore/Localization/LinuxEnglish.hpp"
#include "QuorvelShared/HelperSecurity.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <QApplication>
#include <QBuffer>
#include <QDBusConnection>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace quorvel;

namespace {

constexpr const char* infoFile = "QuorvelWidgets.plist";
constexpr const char* busName = "app.quorvel.QuorvelWidgets";

struct Options {
    bool printTimeline = false;
    bool preview = false;
    std::optional<WidgetKind> render;
    std::optional<std::string> out;
    bool valid = true;
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--print-timeline")
            options.printTimeline = true;
        else if (argument == "--preview")
            options.preview = true;
        else if (argument == "--render" && hasValue) {
            options.render = WidgetKinds::fromName(argv[++i]);
            options.valid = options.valid && options.render.has_value();
        } else if (argument == "--out" && hasValue)
            options.out = argv[++i];
        else if (argument.starts_with("-qv.") && hasValue)
            ++i; // a setting for this run, read by the settings store
        else
            options.valid = false;
    }
    if (options.render.has_value() != options.out.has_value() || (options.render && options.printTimeline))
        options.valid = false;
    return options;
}

// The shared folder as the property list beside the program names it, worked out at each request.
std::optional<std::filesystem::path> sharedFolder()
{
    const std::optional<std::filesystem::path> self = Identifiers::ownExecutable();
    if (!self)
        return std::nullopt;
    return QuorvelProvider::folder(QuorvelProvider::groupFromInfo(self->parent_path() / infoFile),
                                   HelperSecurity::ownTeamID());
}

// The appearance the app draws in: "qv.appearance" from this run's arguments or else the app's settings,
// when it names one; otherwise the desktop's choice (asked only then, over the session bus).
Appearance appearance(const SettingsStore& store)
{
    std::optional<std::string> chosen = store.launchArgument("qv.appearance");
    if (!chosen)
        chosen = SettingsStore::standard().string("qv.appearance");
    if (chosen == "dark" || chosen == "light")
        return DesktopColorScheme::choose(chosen, std::nullopt);
    return DesktopColorScheme::choose(chosen, DesktopColorScheme::readDesktop());
}

void useOffscreenUnlessNamed()
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

int renderOne(int argc, char** argv, const Options& options, const SettingsStore& store)
{
    useOffscreenUnlessNamed();
    QGuiApplication application(argc, argv);
    const QuorvelEntry entry = QuorvelProvider::snapshotEntry(options.preview, sharedFolder(), SystemClock::shared());
    const QImage image = WidgetWindow::render(*options.render, entry, appearance(store), 2);
    QByteArray png;
    QBuffer buffer(&png);
    std::string error;
    // Through a fresh file renamed over the name, so a link at the name is replaced, never written through.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") ||
        !AtomicFile::write(*options.out, std::string_view(png.constData(), static_cast<size_t>(png.size())),
                           &error)) {
        std::fprintf(stderr, "QuorvelWidgets: couldn't write %s%s%s\n", options.out->c_str(),
                     error.empty() ? "" : ": ", error.c_str());
        return 1;
    }
    return 0;
}

int runHost(int argc, char** argv, SettingsStore& store)
{
    const bool named = std::getenv("QT_QPA_PLATFORM") != nullptr;
    const bool x11 = std::getenv("DISPLAY") != nullptr && *std::getenv("DISPLAY") != '\0';
    const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr && *std::getenv("WAYLAND_DISPLAY") != '\0';
    if (!named && !x11 && !wayland) {
        std::fputs("QuorvelWidgets: there is no display to show the widgets on\n", stderr);
        return 1;
    }
    // The below state is an X11 request: under XWayland too, the host speaks X11.
    if (!named && x11)
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication::setApplicationName(QStringLiteral("QuorvelWidgets"));
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QDBusConnection bus = QDBusConnection::sessionBus();
    // One host per session: a second one would put every widget on the desktop twice.
    if (bus.isConnected() && !bus.registerService(QString::fromLatin1(busName))) {
        std::fputs("QuorvelWidgets: the widgets are already on the desktop\n", stderr);
        return 0;
    }
    HostSettings settings(store);
    WidgetHost::Environment environment;
    environment.folder = sharedFolder;
    environment.settings = &settings;
    environment.appearance = appearance(store);
    WidgetHost host(environment);
    if (!host.listen(bus))
        std::fputs("QuorvelWidgets: no session bus; the widgets update every five minutes only\n", stderr);
    host.start();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    quorvel::LinuxEnglish::use();
    const Options options = parse(argc, argv);
    if (!options.valid) {
        std::fputs("usage: QuorvelWidgets [--render status|topapps|today|batteries --out FILE [--preview]]"
                   " [--print-timeline] [-qv.appearance dark|light]\n",
                   stderr);
        return 2;
    }
    SettingsStore store(HostSettings::defaultFile());
    store.setLaunchArguments(argc, argv);
    if (options.printTimeline) {
        std::fputs((TimelineText::json(QuorvelProvider::timeline(sharedFolder(), SystemClock::shared())) + "\n").c_str(),
                   stdout);
        return 0;
    }
    if (options.render)
        return renderOne(argc, argv, options, store);
    return runHost(argc, argv, store);
}
