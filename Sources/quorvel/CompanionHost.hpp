#pragma once
// What the companion tool answers from: its own sampler over this machine, the running app's verdict from
// "now.json" (only while the pid in it runs the app), the history database opened read-only, the user's MCP
// switch read anew from the settings file, and the app's request method on the session bus.

#include "QuorvelCore/CLI/MacAnswers.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/MCP/MCPServer.hpp"
#include "QuorvelCore/Readers/PortsReader.hpp"
#include "QuorvelCore/Sampling/Sampler.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvel {

class CompanionHost {
public:
    CompanionHost();
    ~CompanionHost();
    CompanionHost(const CompanionHost&) = delete;
    CompanionHost& operator=(const CompanionHost&) = delete;

    // A look of about a second (two passes a second apart, the second at least half a second after the first
    // ended), for one answer on the command line.
    MacAnswers lookOnce(bool withPorts);

    // The latest reading of a sampler that starts at the first call and keeps running with the host; the
    // first call waits for the pass that has CPU figures.
    MacAnswers latest(bool withPorts);

    std::shared_ptr<const HistoryStore> history();
    static bool mcpIsEnabled();

    // The server's environment over this host.
    MCPServer::Environment environment();

private:
    MacAnswers answersFor(std::shared_ptr<const Sampler::Update> update);
    // The listening ports of the pass's processes, read now.
    std::vector<ListeningPort> readPorts(const Snapshot& snapshot);
    std::shared_ptr<const ProcessGuide> guide();
    Sampler& sampler();

    std::shared_ptr<const ProcessGuide> guide_;
    // A sensor the machine lacks is the app's to log; an answer on the command line carries no such line.
    FeatureFlags flags_;
    std::unique_ptr<Sampler> sampler_;
    bool started_ = false;
    // Kept between calls: it remembers which process holds each listening socket, so a call walks the
    // descriptors of new processes only.
    PortsReader ports_;
    std::mutex portsMutex_;
    // Places the listening sockets once, after the first pass, so the first call that asks for ports does not
    // walk every process's descriptors itself.
    std::thread portsWarmUp_;
    std::shared_ptr<const HistoryStore> history_;

    std::mutex mutex_;
    std::condition_variable updated_;
    // Shared with the answers made from it, so a call copies no pass.
    std::shared_ptr<const Sampler::Update> latest_;
    int passes_ = 0;
};

} // namespace quorvel
