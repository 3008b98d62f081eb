#pragma once
// The live machine behind the model's signals, sample reports and workspace: exact-process signals through
// pidfds, stack reports in a private folder under $XDG_RUNTIME_DIR, files opened with xdg-open, apps started
// from their desktop entry's Exec as an argument vector, files shown through the desktop's file manager.

#include "QuorvelApp/Model/AppServices.hpp"

#include <mutex>

namespace quorvel {

class ExactProcessSignaller final : public ProcessSignaller {
public:
    int send(const ProcessKey& key, int signal) override;
    bool isRunning(const ProcessKey& key) override;
};

class DesktopWorkspace final : public Workspace {
public:
    // The clipboard belongs to the GUI: the app installs its writer; without one nothing is copied.
    std::function<void(const std::string&)> clipboardWriter;
    // So do the windows: the app installs what raises a process's window; without it nothing is raised.
    std::function<bool(std::int32_t)> windowActivator;

    void copyText(const std::string& text) override;
    void open(const std::filesystem::path& path) override;
    bool launch(const std::vector<std::string>& arguments) override;
    std::optional<std::vector<std::string>> launchCommand(const std::string& bundlePath) override;
    // Asks the session's file manager off the main thread; without one, opens the parent folder.
    void reveal(const std::filesystem::path& path) override;
    bool activate(std::int32_t pid) override;
};

// A private folder (0700) for this run's sample reports, made on first use under $XDG_RUNTIME_DIR (else the
// temporary folder). Thread-safe.
class ReportFolder {
public:
    std::optional<std::filesystem::path> get();

private:
    std::mutex lock_;
    std::optional<std::filesystem::path> folder_;
};

} // namespace quorvel
