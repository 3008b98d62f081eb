// Pausing and resuming a process, a three-second stack report of it, and copying what the app knows about
// an app row or a process.

#include "QuorvelApp/Model/AppModel.hpp"

#include "Platform/Dispatch/MainExecutor.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/VisibleText.hpp"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

// Acts on one process or app row and reports the outcome with a toast. Pausing goes through the
// signaller, and suspended_ remembers which processes this model has stopped. A stack report
// starts on the main thread, is written by a background job and comes back through the main
// executor, so the job holds only copies and a weak pointer to the model. The infoText overloads
// build the plain text that the copyInfo overloads put on the clipboard.
void AppModel::toggleSuspend(const ProcessSample& process)
{
    ProcessKey key = process.id();
    bool paused = suspended_.contains(key);
    // A key already in suspended_ gets SIGCONT, any other SIGSTOP. A missing signaller counts as
    // ESRCH. The set changes only after a result of 0, so a failed signal leaves the recorded
    // state as it was.
    int failure = services_.signaller ? services_.signaller->send(key, paused ? SIGCONT : SIGSTOP) : ESRCH;
    if (failure != 0) {
        showToast(trf("Quorvel can\u2019t pause %@. It belongs to macOS.", process.name));
        return;
    }
    if (paused)
        suspended_.erase(key);
    else
        suspended_.insert(key);
    emit suspendedChanged();
}

// Every byte that is not an ASCII letter, digit, dot, underscore or hyphen becomes one underscore,
// so a slash cannot add a folder level and a multi-byte character turns into several underscores.
// For example "../My App" with pid 42 becomes ".._My_App", loses its leading dots and gives
// "_My_App-42-sample.txt".
std::string AppModel::reportFileName(const ProcessSample& process)
{
    // Process names are chosen by the process: only plain characters reach the file name.
    std::string safe;
    for (char c : process.name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        safe += plain ? c : '_';
    }
    // Leading dots would make the report a hidden file. A name that is empty or only dots gives
    // npos here and falls back to "process", so "..." with pid 7 ends as "process-7-sample.txt".
    std::size_t firstKept = safe.find_first_not_of('.');
    safe = firstKept == std::string::npos ? std::string() : safe.substr(firstKept);
    if (safe.empty())
        safe = "process";
    return safe + "-" + std::to_string(process.pid) + "-sample.txt";
}

void AppModel::sample(const ProcessSample& process)
{
    showToast(trf("Sampling %@ for 3 seconds\u2026", process.name));
    std::optional<std::filesystem::path> folder = services_.reportFolder ? services_.reportFolder() : std::nullopt;
    auto failed = [this, name = process.name] { showToast(trf("Couldn\u2019t sample %@.", name)); };
    // All three services are needed, so this is settled before any existing report is removed.
    if (!folder || !services_.sampleProcess || !services_.background) {
        failed();
        return;
    }
    std::filesystem::path report = *folder / reportFileName(process);
    // A report left by an earlier sample of the same process is replaced, never written through.
    ::unlink(report.c_str());
    // The job may outlive the model, so what it needs is copied here and it never touches this.
    // The weak pointer is locked only back on the main thread.
    std::weak_ptr<AppModel*> model = alive_;
    auto write = services_.sampleProcess;
    MainExecutor* main = services_.main;
    ProcessKey key = process.id();
    std::string name = process.name;
    services_.background([model, write, main, key, name, report] {
        bool written = false;
        // O_EXCL makes the open fail if anything, even a symbolic link, has taken the path since
        // the unlink. A failed open leaves written false and ends in the failure toast. Mode 0600
        // keeps the report private to the user.
        int fd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            written = write(key, fd);
            ::close(fd);
            // A failed run may have written part of the report, so the file is removed.
            if (!written)
                ::unlink(report.c_str());
        }
        main->post([model, written, report, name] {
            auto alive = model.lock();
            if (!alive)
                return;
            AppModel& self = **alive;
            if (written && self.services_.workspace)
                self.services_.workspace->open(report);
            else
                self.showToast(trf("Couldn\u2019t sample %@.", name));
        });
    });
}

std::string AppModel::infoText(const AppGroup& group)
{
    // Copied text may be pasted into a terminal: names and paths carry no line breaks or escape sequences.
    using VisibleText::escaped;
    std::string text = escaped(group.name) + ": " + escaped(group.doing);
    text += "\n" + trf("CPU %@ of the whole Mac, memory %@, %@ processes", Format::percent(group.cpuShare, true),
                       Format::memory(group.memory), std::to_string(group.processes.size()));
    text += "\n" + trf("Safe to quit? %@", group.safe.label);
    if (group.bundlePath)
        text += "\n" + escaped(*group.bundlePath);
    return text;
}

std::string AppModel::infoText(const ProcessSample& process)
{
    using VisibleText::escaped;
    std::string text = trf("%@ (PID %@)", escaped(process.name), std::to_string(process.pid));
    // The line is left out when no CPU figure is known. One decimal is kept, so 12.34 is shown as
    // 12.3.
    if (process.cpuOfOneCore) {
        char number[32];
        std::snprintf(number, sizeof number, "%.1f", *process.cpuOfOneCore);
        text += "\n" + trf("CPU %@%% of one core", std::string(number));
    }
    // The footprint is preferred and the approximate resident size stands in for it. With neither,
    // no memory line is added.
    if (auto memory = process.footprint ? process.footprint : process.rssApprox)
        text += "\n" + trf("Memory %@", Format::memory(*memory));
    if (process.path)
        text += "\n" + escaped(*process.path);
    return text;
}

void AppModel::reveal(const std::string& path)
{
    // The error_code overload makes a failed check count as "not there" instead of throwing, so a
    // path that has since vanished does nothing.
    std::error_code error;
    if (services_.workspace && !path.empty() && std::filesystem::exists(path, error))
        services_.workspace->reveal(path);
}

void AppModel::copyInfo(const AppGroup& group)
{
    if (services_.workspace)
        services_.workspace->copyText(infoText(group));
    showToast(quorvel::tr("Copied"));
}

void AppModel::copyInfo(const ProcessSample& process)
{
    if (services_.workspace)
        services_.workspace->copyText(infoText(process));
    showToast(quorvel::tr("Copied"));
}

} // namespace quorvel
