/*
 * Matches listening sockets to the processes that hold them by inode number and turns the matches
 * into sorted rows. Both public reads flatten their input into one list of pointers and hand it to
 * the private read, which lists the sockets, drops remembered owners that have ended, and walks
 * descriptors for inodes it cannot yet place. The maps kept between reads spare later calls most
 * of that walking, so the order matters: ended owners go before owners are looked up, and placing
 * comes before rows are built.
 */
#include "QuorvelCore/Readers/PortsReader.hpp"

#include "QuorvelShared/Json.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace quorvel {
namespace {

// Tables and descriptor lists are read into arrays that grow up to these sizes.
constexpr std::size_t mostListeners = 1 << 16;
// The buffers start at 1024 inodes or 256 listeners and grow fourfold, so inodes go 1024, 4096,
// 16384, 65536 and stop there.
constexpr std::size_t mostSockets = 1 << 16;

// A pid alone is not enough, since the system reuses pids; the start time must match too.
bool sameProcess(const ProcessKey& key, const std::unordered_map<std::int32_t, std::size_t>& living,
                 const std::vector<const ProcessSample*>& processes)
{
    auto found = living.find(key.pid);
    return found != living.end() && processes[found->second]->startTime == key.start;
}

// The text ends at the first NUL, or at 1024 bytes if there is none. A folder that cannot be read
// and the root folder both come back as none.
std::optional<std::string> workingFolder(std::int32_t pid)
{
    char folder[1024] = {};
    if (!csi_process_cwd(pid, folder, sizeof folder))
        return std::nullopt;
    std::string text = json::validUtf8(std::string_view(folder, strnlen(folder, sizeof folder)));
    if (text == "/")
        return std::nullopt;
    return text;
}

} // namespace

void PortsReader::readListeners()
{
    if (listeners_.size() < 256)
        listeners_.resize(256);
    for (;;) {
        int count = csi_listening_sockets(listeners_.data(), static_cast<int>(listeners_.size()));
        // A full buffer may mean there were more sockets than fit, so a count is accepted once it
        // leaves room to spare or the cap is reached.
        if (static_cast<std::size_t>(count) < listeners_.size() || listeners_.size() >= mostListeners) {
            listeners_.resize(static_cast<std::size_t>(std::max(count, 0)));
            return;
        }
        listeners_.resize(listeners_.size() * 4);
    }
}

void PortsReader::forgetEnded(const std::unordered_map<std::int32_t, std::size_t>& living,
                              const std::vector<const ProcessSample*>& processes)
{
    // The final loop of read looks owners up with living.at, which would throw for an ended
    // process left in here.
    std::erase_if(owners_, [&](const auto& owner) { return !sameProcess(owner.second, living, processes); });
    // Stale entries do no harm, because a reused pid has another start time and so another key.
    // They are swept once they pile up: with 400 living processes, at 465 entries.
    if (walked_.size() > living.size() + 64)
        std::erase_if(walked_,
                      [&](const auto& walked) { return !sameProcess(walked.first, living, processes); });
}

void PortsReader::walk(const Candidate& candidate, std::unordered_set<std::uint64_t>& unplaced)
{
    if (inodes_.size() < 1024)
        inodes_.resize(1024);
    int count = 0;
    for (;;) {
        count = csi_socket_inodes(candidate.process->pid, inodes_.data(), static_cast<int>(inodes_.size()));
        // The comparison is signed, so a negative count ends the loop at once instead of growing
        // the buffer.
        if (count < static_cast<int>(inodes_.size()) || inodes_.size() >= mostSockets)
            break;
        inodes_.resize(inodes_.size() * 4);
    }
    // A negative count marks the process as closed to us, and place then skips it for as long as
    // this key lives.
    walked_[candidate.key] = count >= 0;
    for (int i = 0; i < count; ++i) {
        // Erasing tells whether the inode was still wanted. When several processes share a socket,
        // as after a fork, the first one walked becomes its owner.
        if (unplaced.erase(inodes_[static_cast<std::size_t>(i)]) != 0)
            owners_[inodes_[static_cast<std::size_t>(i)]] = candidate.key;
    }
}

void PortsReader::place(const std::vector<Candidate>& candidates, std::vector<bool>& walkedNow,
                        std::unordered_set<std::uint64_t>& unplaced, bool walkedBefore)
{
    for (std::size_t i = 0; i < candidates.size() && !unplaced.empty(); ++i) {
        auto walked = walked_.find(candidates[i].key);
        // The first call of place adds to walked_, so by the second call those processes look like
        // old ones; walkedNow keeps them from being walked twice in one read.
        if (walkedNow[i] || (walked != walked_.end()) != walkedBefore)
            continue;
        if (walked != walked_.end() && !walked->second)
            continue; // closed to us for this process's whole life
        walkedNow[i] = true;
        walk(candidates[i], unplaced);
    }
}

std::vector<ListeningPort> PortsReader::read(const std::vector<ProcessSample>& processes)
{
    std::vector<const ProcessSample*> inOrder;
    inOrder.reserve(processes.size());
    for (const ProcessSample& process : processes)
        inOrder.push_back(&process);
    return read(inOrder);
}

std::vector<ListeningPort> PortsReader::read(const std::vector<AppGroup>& rows)
{
    std::vector<const ProcessSample*> inOrder;
    for (const AppGroup& row : rows)
        for (const ProcessSample& process : row.processes)
            inOrder.push_back(&process);
    return read(inOrder);
}

std::vector<ListeningPort> PortsReader::read(const std::vector<const ProcessSample*>& processes)
{
    readListeners();
    std::unordered_map<std::int32_t, std::size_t> living;
    living.reserve(processes.size());
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const ProcessSample& process = *processes[i];
        if (process.source != ProcessSample::Source::libproc || process.pid <= 0)
            continue;
        // With a repeated pid the first sample wins, and living and candidates stay in step.
        if (living.emplace(process.pid, i).second)
            candidates.push_back({&process, ProcessKey{process.pid, process.startTime}});
    }
    forgetEnded(living, processes);

    std::unordered_set<std::uint64_t> listening;
    std::unordered_set<std::uint64_t> unplaced;
    for (const csi_listener& listener : listeners_) {
        listening.insert(listener.inode);
        // Sockets already placed, or already given up on, cost no walk. When nothing is left here,
        // the read walks no process at all.
        if (!owners_.contains(listener.inode) && !unowned_.contains(listener.inode))
            unplaced.insert(listener.inode);
    }
    // Inode numbers can be reused, so a socket that stopped listening must be forgotten, or a
    // later one with its number would inherit the old answer.
    std::erase_if(unowned_, [&](std::uint64_t inode) { return !listening.contains(inode); });
    std::erase_if(owners_, [&](const auto& owner) { return !listening.contains(owner.first); });
    if (!unplaced.empty()) {
        std::vector<bool> walkedNow(candidates.size(), false);
        place(candidates, walkedNow, unplaced, false);
        // A process walked at an earlier read may have started listening since.
        place(candidates, walkedNow, unplaced, true);
        // What is left after both rounds is remembered as having no owner we can see.
        unowned_.insert(unplaced.begin(), unplaced.end());
    }

    // One row per process and port; open to the network when any of its sockets on that port is.
    std::vector<ListeningPort> ports;
    std::vector<std::size_t> order; // the owner's place in `processes`
    std::map<std::pair<std::int32_t, int>, std::size_t> rows;
    std::unordered_map<std::int32_t, std::optional<std::string>> folders;
    for (const csi_listener& listener : listeners_) {
        auto owner = owners_.find(listener.inode);
        if (owner == owners_.end())
            continue;
        std::size_t index = living.at(owner->second.pid);
        const ProcessSample& process = *processes[index];
        // ports.size() is the place the new row is about to take. A process listening on port 8080
        // on both loopback and an outside address gets one row, marked open.
        auto [row, added] = rows.try_emplace({process.pid, listener.port}, ports.size());
        if (!added) {
            ports[row->second].openToNetwork = ports[row->second].openToNetwork || !listener.loopback;
            continue;
        }
        // A process with several ports has its folder read once per read, and a failed lookup is
        // kept as well.
        auto folder = folders.find(process.pid);
        if (folder == folders.end())
            folder = folders.emplace(process.pid, workingFolder(process.pid)).first;
        ports.push_back({listener.port, process.pid, process.name, !listener.loopback, folder->second});
        order.push_back(index);
    }
    std::vector<std::size_t> sorted(ports.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = i;
    // Indices are sorted rather than rows, because order runs parallel to ports and would lose its
    // match if the rows moved.
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(ports[a].port, order[a]) < std::pair(ports[b].port, order[b]);
    });
    std::vector<ListeningPort> result;
    result.reserve(ports.size());
    for (std::size_t i : sorted)
        result.push_back(std::move(ports[i]));
    return result;
}

} // namespace quorvel
