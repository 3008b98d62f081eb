#pragma once
// Wires the app together at launch and takes it down cleanly: SIGTERM and a normal quit both give the fans
// back, stop per-app volume, flush history and remove the verdict file.

#include <memory>

class QWidget;

namespace quorvel {

class TerminationSignal;

class AppDelegate {
public:
    AppDelegate(int argc, char** argv);
    ~AppDelegate();

    void applicationDidFinishLaunching();
    // A normal quit: the same clean-up as SIGTERM, in the order a quit needs.
    void applicationWillTerminate();
    // SIGTERM: clean up and end the process with status 0.
    void terminate();

private:
    std::unique_ptr<TerminationSignal> termination_;
    std::unique_ptr<QWidget> window_;
};

} // namespace quorvel
