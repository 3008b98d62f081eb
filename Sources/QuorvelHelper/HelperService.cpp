#include "QuorvelHelper/HelperService.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <cstdlib>

namespace quorvel {
namespace {

// Members of the helper's group who are not at this machine read, but leave the fans alone.
std::string notAtThisComputer()
{
    return tr("Only the person using this computer can change its fans.");
}

json::Value optionalText(const std::optional<std::string>& text)
{
    return text ? json::Value(*text) : json::Value(nullptr);
}

} // namespace

HelperService::HelperService(FanController& fans, const LocalSessions& sessions, std::function<void()> touchIdle,
                             std::function<void()> beforeHolding)
    : fans_(fans), sessions_(sessions), touchIdle_(std::move(touchIdle)), beforeHolding_(std::move(beforeHolding))
{
}

std::vector<ProcessStatsWire> HelperService::read(csysinfo::ProcessBuffer& buffer)
{
    csysinfo::ProcessBuffer::Listing listing = buffer.listMachine(true);
    std::vector<ProcessStatsWire> stats;
    stats.reserve(static_cast<std::size_t>(listing.count));
    for (int i = 0; i < listing.count; ++i) {
        const csi_proc& record = listing.records[i];
        if (!record.has_rusage)
            continue;
        stats.push_back(ProcessStatsWire{record.pid, record.start_usec, record.cpu_ticks, record.footprint,
                                         record.energy_nj, record.disk_read, record.disk_write, record.threads});
    }
    return stats;
}

HelperReply HelperService::allProcessStats(std::uint64_t id)
{
    std::vector<ProcessStatsWire> stats;
    {
        std::lock_guard lock(bufferLock_);
        stats = read(buffer_);
        // The helper sits idle for seconds between requests: its records and the process table's kept files
        // go back to the system, so it returns to its idle size whatever the machine's process count. The next
        // request opens the files again, a few milliseconds per thousand processes.
        buffer_.release();
        csi_release_processes();
    }
    // Encoded after the buffer is free again, so a second caller does not wait for it.
    std::optional<std::string> batch = ProcessStatsWire::encodeBatch(stats);
    if (!batch)
        return HelperReply{id, json::Value::array({nullptr, "Couldn't encode the process list."})};
    HelperReply reply{id, json::Value::array({std::move(*batch), nullptr})};
    return reply;
}

HelperReply HelperService::handle(const HelperRequest& request, const PeerIdentity& caller)
{
    ConnectionState connection;
    return handle(request, caller, connection);
}

void HelperService::forget(const ConnectionState& connection)
{
    if (connection.holdsFans)
        fans_.release();
}

HelperReply HelperService::handle(const HelperRequest& request, const PeerIdentity& caller,
                                  ConnectionState& connection)
{
    if (touchIdle_)
        touchIdle_();
    switch (request.operation) {
    case HelperOperation::hello:
        // The caller's version is not looked at: deciding whether this helper will do is the caller's job.
        return HelperReply{request.id, json::Value::array({helperVersion, helperProtocolVersion})};
    case HelperOperation::allProcessStats:
        return allProcessStats(request.id);
    case HelperOperation::fanStatus:
        return HelperReply{request.id, json::Value::array({optionalText(fans_.status().encode())})};
    case HelperOperation::holdFans:
        if (caller.role != PeerIdentity::Role::app)
            return HelperReply{request.id, json::Value::array({tr("Only the Quorvel app may change the fans.")})};
        if (!sessions_.mayChangeFans(caller.uid))
            return HelperReply{request.id, json::Value::array({notAtThisComputer()})};
    {
        if (beforeHolding_)
            beforeHolding_();
        std::optional<std::string> refused = fans_.hold(request.share, request.leaseSeconds, caller.uid);
        connection.holdsFans = connection.holdsFans || !refused;
        return HelperReply{request.id, json::Value::array({optionalText(refused)})};
    }
    case HelperOperation::releaseFans:
        if (!sessions_.mayChangeFans(caller.uid))
            return HelperReply{request.id, json::Value::array({notAtThisComputer()})};
        connection.holdsFans = false;
        return HelperReply{request.id, json::Value::array({optionalText(fans_.release())})};
    }
    return HelperReply{request.id, json::Value::array()};
}

} // namespace quorvel
