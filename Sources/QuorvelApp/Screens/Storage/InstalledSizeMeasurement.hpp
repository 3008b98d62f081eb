#pragma once
// The one walk of the system's and the apps' folders this program runs at a time. A screen that asks while a
// walk is under way waits for it instead of starting a second one; the result is written to the settings
// (sizes and the time) before anyone waiting hears of it, so it is kept even when every screen that asked has
// gone. Main thread only, except the walk itself.

#include "QuorvelApp/Model/AppServices.hpp"

#include <functional>
#include <vector>

namespace quorvel {

class InstalledSizeMeasurement {
public:
    using Done = std::function<void(const StorageReader::Installed&)>;

    static InstalledSizeMeasurement& shared();

    // Starts the walk unless one is under way, and calls `done` on the main thread with its result. Without a
    // measure service nothing runs and `done` is never called.
    void measure(const AppServices& services, Done done);
    bool isRunning() const { return running_; }
    int walksStarted() const { return walks_; }

private:
    void finish(const AppServices& services, const StorageReader::Installed& installed);

    bool running_ = false;
    int walks_ = 0;
    std::vector<Done> waiting_;
};

} // namespace quorvel
