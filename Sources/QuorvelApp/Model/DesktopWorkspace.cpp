/*
 * Carries out what the model asks of the desktop: signalling processes, opening, launching and
 * revealing files, and keeping a folder for reports. Programs are started detached from an
 * argument list with no shell in between, so spaces and quotes in a path need no escaping. The
 * result of launchCommand has the shape launch expects, program first.
 */
#include "QuorvelApp/Model/DesktopWorkspace.hpp"

#include "Platform/Bundles/DesktopAppCatalog.hpp"
#include "Platform/Bundles/DesktopEntry.hpp"
#include "Platform/FileManager/FileManagerRevealer.hpp"
#include "Platform/Process/ProcessSignals.hpp"
#include "Platform/SysFiles/SysFile.hpp"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <thread>

namespace quorvel {

int ExactProcessSignaller::send(const ProcessKey& key, int signal)
{
    // The start goes along with the pid because the system can give a finished process's pid to a
    // new one.
    return ProcessSignals::send(key.pid, key.start, signal);
}

bool ExactProcessSignaller::isRunning(const ProcessKey& key)
{
    return ProcessSignals::isRunning(key.pid, key.start);
}

void DesktopWorkspace::copyText(const std::string& text)
{
    if (clipboardWriter)
        clipboardWriter(text);
}

bool DesktopWorkspace::activate(std::int32_t pid)
{
    return windowActivator && pid > 0 && windowActivator(pid);
}

void DesktopWorkspace::open(const std::filesystem::path& path)
{
    QProcess::startDetached(QStringLiteral("/usr/bin/xdg-open"), {QString::fromStdString(path.string())});
}

bool DesktopWorkspace::launch(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;
    QStringList rest;
    // Counting starts at 1 because element 0 is the program itself, passed separately below.
    for (std::size_t i = 1; i < arguments.size(); ++i)
        rest << QString::fromStdString(arguments[i]);
    return QProcess::startDetached(QString::fromStdString(arguments.front()), rest);
}

std::optional<std::vector<std::string>> DesktopWorkspace::launchCommand(const std::string& bundlePath)
{
    // An app whose bundle path is its desktop file, else the installed app that plays that bundle path.
    if (bundlePath.ends_with(".desktop")) {
        // The read is given a limit of 1 << 20 bytes (1 MiB). An unreadable file, a failed parse
        // or an entry without a command falls through to the catalog.
        auto text = sysfile::readWhole(bundlePath, 1 << 20);
        auto entry = text ? DesktopEntry::parse(*text, std::filesystem::path(bundlePath).stem().string()) : std::nullopt;
        if (entry && !entry->execArguments.empty())
            return entry->execArguments;
    }
    // Loaded on the first call that gets this far and kept for the rest of the run, so the app
    // pointer below stays valid.
    static const DesktopAppCatalog catalog = DesktopAppCatalog::load(DesktopAppCatalog::systemOptions());
    if (const DesktopApp* app = catalog.appAtBundlePath(bundlePath); app && !app->entry.execArguments.empty())
        return app->entry.execArguments;
    return std::nullopt;
}

void DesktopWorkspace::reveal(const std::filesystem::path& path)
{
    // The D-Bus call may wait for a file manager to start; the fallback is started back on the main thread.
    std::thread([path] {
        // The returned value says whether the fallback was queued, not whether xdg-open started.
        FileManagerRevealer revealer([](const std::filesystem::path& folder) {
            return QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [folder] {
                    QProcess::startDetached(QStringLiteral("/usr/bin/xdg-open"), {QString::fromStdString(folder.string())});
                },
                Qt::QueuedConnection);
        });
        revealer.reveal(path);
    }).detach();
}

std::optional<std::filesystem::path> ReportFolder::get()
{
    // Held through creation, so two first callers can't make two folders.
    std::lock_guard guard(lock_);
    if (folder_)
        return folder_;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative value falls back to the temporary folder.
    std::filesystem::path base = runtime && runtime[0] == '/' ? runtime : std::filesystem::temp_directory_path();
    // mkdtemp rewrites the six X's in place, so pattern holds the real path afterwards. After a
    // failure folder_ stays empty and the next call tries again.
    std::string pattern = (base / "quorvel-samples-XXXXXX").string();
    // mkdtemp makes the folder 0700 under a name no one could have planted.
    if (!mkdtemp(pattern.data()))
        return std::nullopt;
    folder_ = pattern;
    return folder_;
}

} // namespace quorvel
