#pragma once
// Whether the helper is registered with the system, and registering or removing it. On Linux the helper is a
// systemd socket unit ("app.vennicot.helper.socket") with its service and a boot unit that gives the fans back;
// registering links and enables all three from the app's bundle through pkexec, with an argument vector. A
// simulated backend stands in for tests.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class HelperRegistration {
public:
    enum class Status { enabled, requiresApproval, notFound, notRegistered };

    virtual ~HelperRegistration() = default;
    virtual Status status() = 0;
    // Each runs `done` once finished (on any thread); failures are not reported, the next status tells.
    virtual void registerService(std::function<void()> done) = 0;
    virtual void unregisterService(std::function<void()> done) = 0;
    // Where the user allows the helper; nothing to open on Linux but a log line.
    virtual void openApprovalSettings() = 0;
};

// The system's units: enabled when the socket unit is linked from a wants folder, not registered when its
// file is there but not enabled, not found when there is no unit file.
std::shared_ptr<HelperRegistration> makeSystemdHelperRegistration(std::string unitFolder = {});

// A registration whose status is set by hand, moving to `afterRegister` / `afterUnregister` on each call.
class SimulatedHelperRegistration final : public HelperRegistration {
public:
    explicit SimulatedHelperRegistration(Status status) : status_(status) {}
    Status status() override { return status_; }
    void registerService(std::function<void()> done) override
    {
        ++registers;
        if (afterRegister)
            status_ = *afterRegister;
        done();
    }
    void unregisterService(std::function<void()> done) override
    {
        ++unregisters;
        if (afterUnregister)
            status_ = *afterUnregister;
        done();
    }
    void openApprovalSettings() override { ++approvalsOpened; }

    void setStatus(Status status) { status_ = status; }
    std::optional<Status> afterRegister;
    std::optional<Status> afterUnregister;
    int registers = 0;
    int unregisters = 0;
    int approvalsOpened = 0;

private:
    Status status_;
};

} // namespace quorvel
