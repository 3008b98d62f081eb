// QuorvelHelper: the privileged helper. Started by systemd when a client connects to its socket (or with
// --socket PATH for tests), it serves every process's counters and the fans to the app and the companion tool,
// and ends itself after a minute without requests while it holds no fans. Every start first gives back fans an
// earlier run left under manual control; with --recover-fans (the boot unit) that is all it does.

#include "CSysInfo/CSysInfo.h"
#include "Platform/SMC/HwmonSMCTransport.hpp"
#include "Platform/SMC/SharedSMC.hpp"
#include "Platform/SMC/SimulatedSMCTransport.hpp"
#include "Platform/Sensors/TemperatureSensors.hpp"
#include "QuorvelCore/Localization/LinuxEnglish.hpp"
#include "QuorvelHelper/FanController.hpp"
#include "QuorvelHelper/HelperListener.hpp"
#include "QuorvelHelper/HelperService.hpp"
#include "QuorvelHelper/IdleExit.hpp"
#include "QuorvelHelper/LocalSessions.hpp"
#include "QuorvelHelper/SelfTest.hpp"
#include "QuorvelHelper/SleepWatch.hpp"
#include "QuorvelShared/HelperSecurity.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <malloc.h>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace quorvel;

namespace {

struct Options {
    bool selfTest = false;
    // Give back any fans an earlier run left under manual control, then end (the boot unit).
    bool recoverOnly = false;
    std::optional<std::string> socketPath;
    // A simulated SMC key table instead of the machine's hwmon fans (tests and demonstrations).
    std::optional<std::string> smcFixture;
    // Where the hwmon fans are read and driven: "/" but for tests and demonstrations on a fixture tree.
    std::string hwmonRoot = "/";
    // Where the original fan modes are kept while the fans are held, so a crash is mended at the next start.
    std::string fanState = "/run/quorvel/fan-modes.json";
    double idleTick = IdleExit::tickSeconds;
    double idleAfter = IdleExit::idleSeconds;
    // How long a connection may take to send a whole frame (tests shorten it).
    double frameSeconds = HelperListener::Limits{}.frameSeconds;
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            return i + 1 < argc ? std::optional<std::string>(argv[++i]) : std::nullopt;
        };
        if (argument == "--self-test")
            options.selfTest = true;
        else if (argument == "--recover-fans")
            options.recoverOnly = true;
        else if (argument == "--hwmon-root")
            options.hwmonRoot = value().value_or("/");
        else if (argument == "--socket")
            options.socketPath = value();
        else if (argument == "--smc-fixture")
            options.smcFixture = value();
        else if (argument == "--fan-state")
            options.fanState = value().value_or(options.fanState);
        else if (argument == "--idle-tick")
            options.idleTick = std::atof(value().value_or("30").c_str());
        else if (argument == "--idle-after")
            options.idleAfter = std::atof(value().value_or("60").c_str());
        else if (argument == "--frame-timeout") {
            double seconds = std::atof(value().value_or("").c_str());
            if (seconds > 0 && seconds <= 3600)
                options.frameSeconds = seconds;
        }
    }
    return options;
}

[[noreturn]] void endProcess(int status)
{
    std::fflush(nullptr);
    _exit(status);
}

int selfTest(FanController& fans)
{
    csysinfo::ProcessBuffer buffer;
    std::vector<ProcessStatsWire> stats = HelperService::read(buffer);
    std::size_t bytes = ProcessStatsWire::encodeBatch(stats).value_or("").size();
    std::printf("%s\n", SelfTest::processLine(stats.size(), getuid(), bytes, HelperSecurity::ownTeamID()).c_str());
    std::printf("%s\n", SelfTest::fanLine(fans.status()).c_str());
    return 0;
}

// SIGTERM: give the fans back, then end with status 0. SIGTERM is blocked in every thread and read here.
void watchTermination(FanController& fans)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    int fd = signalfd(-1, &set, SFD_CLOEXEC);
    if (fd < 0)
        return;
    std::thread([fd, &fans] {
        signalfd_siginfo info;
        while (read(fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
        }
        fans.releaseOnQueue();
        std::fputs("Quorvel: stopping; the fans are back with the system\n", stderr);
        endProcess(0);
    }).detach();
}

void watchIdleness(const Options& options, IdleExit& idle, FanController& fans, HelperListener& listener)
{
    std::thread([&options, &idle, &fans, &listener] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::duration<double>(options.idleTick));
            if (idle.secondsIdle() < options.idleAfter)
                continue;
            // Stop taking connections first, then decide, release and end in one step on the fan queue,
            // so no hold can come in between.
            listener.pauseAccepting();
            fans.exclusively([&](bool holding) {
                if (holding || idle.secondsIdle() < options.idleAfter)
                    return;
                fans.releaseOnQueue();
                endProcess(0);
            });
            listener.resumeAccepting();
        }
    }).detach();
}

} // namespace

int main(int argc, char** argv)
{
    LinuxEnglish::use();
    Options options = parse(argc, argv);
    // A statistics batch and its encoding are tens of kilobytes each, every five seconds: from their own
    // mappings they go back to the system when freed instead of staying resident in the heap.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024);
    // Before any thread starts, so that SIGTERM reaches only the signalfd.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    const uid_t uid = geteuid();
    HwmonSMCTransport* hwmon = nullptr;
    if (options.smcFixture) {
        auto simulated = SimulatedSMCTransport::fromFile(*options.smcFixture);
        if (!simulated) {
            std::fprintf(stderr, "Quorvel: %s is not an SMC key table\n", options.smcFixture->c_str());
            return 1;
        }
        setSharedSMCTransport(std::make_unique<SimulatedSMCTransport>(std::move(*simulated)));
    } else {
        auto transport = std::make_unique<HwmonSMCTransport>(options.hwmonRoot,
                                                             uid == 0 && !options.selfTest ? options.fanState : "");
        hwmon = transport.get();
        setSharedSMCTransport(std::move(transport));
    }

    // A fixture tree's fans are judged by its own sensors.
    if (options.hwmonRoot != "/")
        setSharedSensorRoot(options.hwmonRoot);

    IdleExit idle;
    LogindSessions sessions;
    FanController::Environment environment;
    environment.smc = &sharedSMC();
    environment.uid = uid;
    environment.touchIdle = [&idle] { idle.touch(); };
    environment.holderMayKeep = [&sessions](uid_t holder) { return sessions.mayChangeFans(holder); };
    if (hwmon)
        environment.restoreSavedModes = [hwmon] { hwmon->restoreSavedModes(); };
    FanController fans(std::move(environment));

    if (options.selfTest)
        return selfTest(fans);
    // First of all, before the socket is even looked at: a helper that died during a hold (systemd starts
    // it again at once) hands the fans back without waiting for a client.
    fans.recoverOnStart();
    if (options.recoverOnly)
        return 0;

    std::optional<int> socket = HelperListener::inheritedSocket();
    if (!socket && options.socketPath) {
        std::string error;
        socket = HelperListener::bindSocket(*options.socketPath, error);
        if (!socket) {
            std::fprintf(stderr, "Quorvel: can't listen on %s: %s\n", options.socketPath->c_str(), error.c_str());
            return 1;
        }
    }
    if (!socket) {
        std::fputs("Quorvel: no socket; start the helper through its systemd socket or with --socket PATH\n", stderr);
        return 1;
    }

    watchTermination(fans);

    std::optional<std::string> team = HelperSecurity::ownTeamID();
    if (!team)
        std::fputs("Quorvel: this helper carries no team, so it serves nobody\n", stderr);
    PeerPolicy policy =
        PeerPolicy::forHelperAt(Identifiers::ownExecutable().value_or("").string(), team, sessions);
    // Until the first hold the fans are with the system and a release before sleep has nothing to give back,
    // so the sleep watch (and the system bus) waits for the first hold.
    HelperService service(fans, sessions, [&idle] { idle.touch(); },
                          [&fans] { SleepWatch::start([&fans] { fans.releaseOnQueue(); }); });
    HelperListener::Limits limits;
    limits.frameSeconds = options.frameSeconds;
    HelperListener listener(
        *socket, std::move(policy),
        [&service](const HelperRequest& request, const PeerIdentity& caller, ConnectionState& connection) {
            return service.handle(request, caller, connection);
        },
        [&idle] { idle.touch(); }, [&service](const ConnectionState& connection) { service.forget(connection); },
        limits, [&sessions](uid_t uid) { return sessions.mayChangeFans(uid); });
    idle.touch();
    watchIdleness(options, idle, fans, listener);
    listener.run();
    endProcess(0);
}
