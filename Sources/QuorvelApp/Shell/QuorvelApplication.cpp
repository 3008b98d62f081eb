#include "QuorvelApp/Shell/QuorvelApplication.hpp"

#include "QuorvelApp/MenuBar/AppIconArt.hpp"
#include "QuorvelApp/Shell/AppDelegate.hpp"

#include <QApplication>
#include <QPixmapCache>

#include <cstdlib>

namespace quorvel::QuorvelApplication {

namespace {

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

} // namespace

std::optional<std::string> platformFor(const std::optional<std::string>& qpaPlatform,
                                       const std::optional<std::string>& display)
{
    if (qpaPlatform)
        return std::nullopt;
    return display ? "xcb" : "offscreen";
}

int run(int argc, char** argv)
{
    if (const auto platform = platformFor(environment("QT_QPA_PLATFORM"), environment("DISPLAY")))
        setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    // The installed desktop entry's name, so a desktop matches the windows with the entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("app.vennicot.Quorvel"));
    QApplication application(argc, argv);
    // Qt keeps every picture file it loads in its pixmap cache (10 MB by default), among them the 512-pixel
    // theme pictures (1 MB each) that the app's icons are drawn from once; the app keeps its own small copies
    // (IconCache), so Qt's cache holds only small pictures.
    QPixmapCache::setCacheLimit(pixmapCacheKilobytes);
    QApplication::setWindowIcon(AppIconArt::icon());
    // Closing the last window never quits: the app lives on in the panel.
    QApplication::setQuitOnLastWindowClosed(false);
    AppDelegate delegate(argc, argv);
    delegate.applicationDidFinishLaunching();
    const int status = QApplication::exec();
    delegate.applicationWillTerminate();
    return status;
}

} // namespace quorvel::QuorvelApplication
