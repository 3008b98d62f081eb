// quorvel-helper-probe: talks to a running helper the way the app does, for trying the helper by hand and
// for the helper's integration tests. Prints one line per step:
//   quorvel-helper-probe --socket PATH [--stats-pid PID] [--hello-rounds N] [--hold SHARE] [--status] [--release]
//                        [--pause SECONDS] [--linger SECONDS] [--stall first|half SECONDS]
// --pause waits that long after the hello, before the other steps, on the same connection; --linger keeps the
// probe (and its connection) alive that long after the last step; --stall opens a
// connection of its own that sends nothing (first) or half a frame (half) for that long, then asks hello on it.
// Built twice: stamped as the app and as the companion tool, so a copy placed where either is installed
// shows what the helper grants each.

#include "Platform/Dispatch/MainExecutor.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelApp/Helper/SocketHelperConnection.hpp"
#include "QuorvelShared/HelperFrame.hpp"
#include "QuorvelShared/HelperProtocol.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quorvel;

namespace {

// The probe's main thread: posted work runs when the probe waits for an answer.
class WaitingMainExecutor final : public MainExecutor {
public:
    void post(std::function<void()> work) override
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
        ready_.notify_one();
    }
    void runUntil(const bool& done)
    {
        while (!done) {
            std::function<void()> next;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !work_.empty(); });
                next = std::move(work_.front());
                work_.pop_front();
            }
            next();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> work_;
};

std::string said(const HelperClient::Message& message, const char* success)
{
    return message.value_or(success);
}

// A raw connection that stalls before (or in the middle of) its first frame, then asks hello and says
// whether the helper still answered.
void stall(const std::string& socketPath, const std::string& how, double seconds)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::printf("stall: can't connect\n");
        return;
    }
    std::string frame = encodeFrame(HelperRequest::hello(1, helperProtocolVersion).encode());
    std::size_t early = how == "half" ? 2 : 0;
    [[maybe_unused]] auto sent = ::write(fd, frame.data(), early);
    std::fflush(stdout);
    usleep(static_cast<useconds_t>(seconds * 1e6));
    bool answered = false;
    if (::send(fd, frame.data() + early, frame.size() - early, MSG_NOSIGNAL) > 0) {
        pollfd entry{fd, POLLIN, 0};
        char byte;
        answered = poll(&entry, 1, 3000) == 1 && ::read(fd, &byte, 1) == 1;
    }
    std::printf("stall: %s\n", answered ? "answered" : "closed");
    close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    std::string socket(Identifiers::helperSocketPath);
    std::optional<int> statsPid;
    int helloRounds = 0;
    std::optional<double> hold;
    bool status = false, release = false;
    double linger = 0, pause = 0;
    std::optional<std::pair<std::string, double>> stalled;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        if (argument == "--socket" && hasValue)
            socket = argv[++i];
        else if (argument == "--stats-pid" && hasValue)
            statsPid = std::atoi(argv[++i]);
        else if (argument == "--hold" && hasValue)
            hold = std::atof(argv[++i]);
        else if (argument == "--hello-rounds" && hasValue)
            helloRounds = std::atoi(argv[++i]);
        else if (argument == "--status")
            status = true;
        else if (argument == "--release")
            release = true;
        else if (argument == "--linger" && hasValue)
            linger = std::atof(argv[++i]);
        else if (argument == "--pause" && hasValue)
            pause = std::atof(argv[++i]);
        else if (argument == "--stall" && i + 2 < argc) {
            std::string how = argv[++i];
            stalled = std::make_pair(how, std::atof(argv[++i]));
        }
    }

    if (stalled) {
        stall(socket, stalled->first, stalled->second);
        std::fflush(stdout);
        _exit(0);
    }

    WaitingMainExecutor main;
    QueueHelperScheduler scheduler;
    char settingsFolder[] = "/tmp/quorvel-probe-XXXXXX";
    SettingsStore settings(std::string(mkdtemp(settingsFolder)) + "/settings.json");
    HelperClient::Environment environment = HelperClient::systemEnvironment(main, scheduler, settings);
    environment.connect = [socket](std::function<void()> onInvalidated) -> std::shared_ptr<HelperConnection> {
        std::string whyNot;
        auto link = SocketHelperConnection::connect(socket, 0, std::move(onInvalidated), whyNot);
        if (!link)
            std::printf("connect: %s\n", whyNot.c_str());
        return link;
    };
    HelperClient client(std::move(environment));
    bool done = false;

    client.hello([&](bool running) {
        const HelperClient::State& state = client.state();
        std::printf("hello: %s\n", running ? ("running " + state.text).c_str()
                                           : state.kind == HelperClient::State::Kind::outdated ? "outdated"
                                                                                                 : "no answer");
        std::fflush(stdout); // a test may wait for this line while the probe lingers
        done = true;
    });
    main.runUntil(done);
    if (pause > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));

    if (statsPid) {
        done = false;
        client.setOnStats([&](std::vector<ProcessStatsWire> batch) {
            if (batch.empty())
                return;
            std::printf("stats: %zu records\n", batch.size());
            for (const ProcessStatsWire& record : batch)
                if (record.pid == *statsPid)
                    std::printf("stats: pid %d start %llu\n", record.pid,
                                static_cast<unsigned long long>(record.startUsec));
            done = true;
        });
        if (client.isPolling())
            main.runUntil(done);
        client.setOnStats({});
    }
    if (helloRounds > 0) {
        std::vector<double> micros;
        for (int round = 0; round < helloRounds; ++round) {
            done = false;
            auto start = std::chrono::steady_clock::now();
            client.hello([&](bool) { done = true; });
            main.runUntil(done);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(micros.begin(), micros.end());
        std::printf("hello rounds: %d p50 %.1f us p99 %.1f us\n", helloRounds, micros[micros.size() / 2],
                    micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]);
    }
    if (hold) {
        done = false;
        client.holdFans(*hold, 10, [&](HelperClient::Message message) {
            std::printf("hold: %s\n", said(message, "held").c_str());
            done = true;
        });
        main.runUntil(done);
    }
    if (status) {
        done = false;
        client.fanStatus([&](std::optional<FanStatusWire> fans) {
            std::printf("status: %s\n", fans ? fans->encode().value_or("?").c_str() : "none");
            done = true;
        });
        main.runUntil(done);
    }
    if (release) {
        done = false;
        client.releaseFans([&](HelperClient::Message message) {
            std::printf("release: %s\n", said(message, "released").c_str());
            done = true;
        });
        main.runUntil(done);
    }
    std::fflush(stdout);
    rmdir(settingsFolder);
    if (linger > 0)
        usleep(static_cast<useconds_t>(linger * 1e6));
    _exit(0);
}
