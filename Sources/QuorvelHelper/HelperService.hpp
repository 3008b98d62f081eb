#pragma once
// The helper's five operations for one admitted caller: versions, every process's counters, the fan status,
// and holding and releasing the fans. Only root and the user at this machine (LocalSessions) may hold or
// release them, and holding is for the app alone; every other admitted caller reads.

#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/ProcessBuffer.hpp"
#include "QuorvelHelper/FanController.hpp"
#include "QuorvelHelper/HelperListener.hpp"
#include "QuorvelHelper/LocalSessions.hpp"
#include "QuorvelHelper/PeerCheck.hpp"
#include "QuorvelShared/HelperProtocol.hpp"
#include "QuorvelShared/ProcessStatsWire.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvel {

class HelperService {
public:
    // `touchIdle` is called at every request; `beforeHolding` before each hold the app asks for.
    HelperService(FanController& fans, const LocalSessions& sessions, std::function<void()> touchIdle,
                  std::function<void()> beforeHolding = {});

    // `connection` records what the caller's connection has taken (a hold of the fans).
    HelperReply handle(const HelperRequest& request, const PeerIdentity& caller, ConnectionState& connection);
    HelperReply handle(const HelperRequest& request, const PeerIdentity& caller);
    // Gives back what a connection whose peer can no longer be trusted took.
    void forget(const ConnectionState& connection);

    // The process table read into `buffer` (usage and threads included), keeping the records with usage.
    static std::vector<ProcessStatsWire> read(csysinfo::ProcessBuffer& buffer);

private:
    HelperReply allProcessStats(std::uint64_t id);

    FanController& fans_;
    const LocalSessions& sessions_;
    std::function<void()> touchIdle_;
    std::function<void()> beforeHolding_;
    std::mutex bufferLock_;
    // Sized to the machine at each statistics request.
    csysinfo::ProcessBuffer buffer_;
};

} // namespace quorvel
