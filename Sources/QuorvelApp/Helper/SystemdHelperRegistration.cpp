/*
 * Reads the socket unit's state and changes the helper's three units by running systemctl through
 * pkexec. status() answers directly, while registering and unregistering build an argument list
 * for run(), which works on a thread of its own. done is called there even if the command failed,
 * so callers learn the outcome from status().
 */
#include "QuorvelApp/Helper/HelperRegistration.hpp"

#include "Platform/Process/ChildProcess.hpp"
#include "Platform/Systemd/UnitDomain.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <cstdio>
#include <thread>

namespace quorvel {
namespace {

// Used both as unit names and as file names inside unitFolder_.
constexpr const char* socketUnit = "app.vennicot.helper.socket";
constexpr const char* serviceUnit = "app.vennicot.helper.service";
// Gives the fans back at boot (after a power loss during a hold).
constexpr const char* recoveryUnit = "app.vennicot.helper-recover.service";

class SystemdHelperRegistration final : public HelperRegistration {
public:
    explicit SystemdHelperRegistration(std::string unitFolder) : unitFolder_(std::move(unitFolder)) {}

    Status status() override
    {
        // Only the socket unit decides the answer; the service and recovery units are not looked
        // at. requiresApproval is never returned here.
        UnitDomain domain = UnitDomain::system("/");
        if (!domain.defines(socketUnit))
            return Status::notFound;
        return domain.state(socketUnit) == UnitDomain::State::enabled ? Status::enabled : Status::notRegistered;
    }

    void registerService(std::function<void()> done) override
    {
        // Full paths let systemctl link units that lie outside its own folders; --now also starts
        // them.
        run({"enable", "--now", "--", unitFolder_ + "/" + socketUnit, unitFolder_ + "/" + serviceUnit,
             unitFolder_ + "/" + recoveryUnit},
            std::move(done));
    }

    void unregisterService(std::function<void()> done) override
    {
        // Names are enough here, since registering has already linked the files.
        run({"disable", "--now", "--", socketUnit, serviceUnit, recoveryUnit}, std::move(done));
    }

    void openApprovalSettings() override
    {
        std::fputs("Quorvel: the helper needs no separate approval on this system\n", stderr);
    }

private:
    // pkexec asks the person for an administrator's password; it may take a while, so off the main thread.
    void run(std::vector<std::string> arguments, std::function<void()> done)
    {
        // pkexec takes the program to run as its first argument, ahead of that program's own.
        arguments.insert(arguments.begin(), "/usr/bin/systemctl");
        // Holds its own copies and not this, so the detached thread doesn't depend on the object's
        // lifetime.
        std::thread([arguments = std::move(arguments), done = std::move(done)] {
            ChildProcess::Options options;
            options.path = "/usr/bin/pkexec";
            options.arguments = arguments;
            // Leaves five minutes, which include the time spent at the password prompt.
            options.timeoutSeconds = 300;
            ChildProcess::Result result = ChildProcess::run(options);
            if (!result.succeeded())
                std::fprintf(stderr, "Quorvel: changing the helper's registration didn't work (status %d)\n",
                             result.exitCode);
            done();
        }).detach();
    }

    std::string unitFolder_;
};

} // namespace

std::shared_ptr<HelperRegistration> makeSystemdHelperRegistration(std::string unitFolder)
{
    // A folder given by the caller wins; otherwise the units come from the app's bundle.
    if (unitFolder.empty())
        if (auto contents = Identifiers::bundleContents())
            unitFolder = (*contents / "Library/systemd").string();
    return std::make_shared<SystemdHelperRegistration>(std::move(unitFolder));
}

} // namespace quorvel
