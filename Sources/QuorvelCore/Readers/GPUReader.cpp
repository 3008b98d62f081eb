/*
 * Measures GPU load in two independent ways on each read: a busy percentage taken from the card
 * folders, and per-process percentages worked out from growing nanosecond counters. The second way
 * keeps state between reads: a list of the descriptors that point at DRM devices, refreshed by a
 * slow walk, and the previous time table with its clock reading. A read fetches the current times
 * through that list, compares them with the previous table, then stores the new ones. The first
 * read therefore has nothing to compare and gives no shares.
 */
#include "QuorvelCore/Readers/GPUReader.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <charconv>
#include <cstdio>
#include <set>

namespace quorvel {
namespace {

bool isNumber(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "card0", "card1" but not the connectors "card0-eDP-1".
bool isCard(std::string_view name)
{
    return name.substr(0, 4) == "card" && isNumber(name.substr(4));
}

} // namespace

void GPUReader::setRoot(std::string root)
{
    // Dropping the scan time makes the next readTimes walk the new tree at once, instead of using
    // descriptors found under the old root.
    root_ = std::move(root);
    scannedAt_.reset();
}

std::optional<GPUSample> GPUReader::readDevices(const std::string& root)
{
    std::string drm = sysfile::join(root, "sys/class/drm");
    std::optional<GPUSample> kept;
    double keptUse = 0;
    for (const std::string& card : sysfile::list(drm)) {
        if (!isCard(card))
            continue;
        std::string device = drm + "/" + card + "/device";
        std::optional<long long> busy = sysfile::readInteger(device + "/gpu_busy_percent");
        if (!busy)
            continue;
        double use = static_cast<double>(*busy);
        // The first card with a reading is accepted from -1 up and later ones must be at least as
        // busy as the kept one. Cards at 30 and 70 give 70, and on a tie the later card wins.
        if (!kept ? use >= -1 : use >= keptUse) {
            keptUse = use <= 0 ? 0 : (use > 100 ? 100 : use);
            GPUSample sample{keptUse, std::nullopt};
            // Memory is optional and comes from the same card as the percentage; a card without
            // the file still gives a sample.
            if (auto memory = sysfile::readInteger(device + "/mem_info_vram_used"); memory && *memory >= 0)
                sample.memoryBytes = static_cast<std::uint64_t>(*memory);
            kept = sample;
        }
    }
    return kept;
}

std::optional<std::pair<std::string, std::uint64_t>> GPUReader::parseFdinfo(std::string_view text)
{
    std::string pdev;
    std::string client;
    std::uint64_t nanoseconds = 0;
    bool engines = false;
    while (!text.empty()) {
        std::string_view line = TextParsing::takeLine(text);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, colon);
        std::string_view value = sysfile::trim(line.substr(colon + 1));
        if (key == "drm-pdev") {
            pdev = value;
        } else if (key == "drm-client-id") {
            client = value;
        } else if (key.substr(0, 11) == "drm-engine-" && key.substr(0, 20) != "drm-engine-capacity-") {
            // Times add up over all engines of the client: 500 ns of render and 200 ns of copy
            // give 700. A number without "ns" after it is not a time and is left out.
            std::uint64_t time = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), time);
            if (error == std::errc() && std::string_view(end, value.data() + value.size() - end).find("ns") !=
                                            std::string_view::npos) {
                nanoseconds += time;
                engines = true;
            }
        }
    }
    // The flag, not the sum, decides: an idle client whose engines all read 0 ns is still a
    // client.
    if (client.empty() || !engines)
        return std::nullopt;
    return std::make_pair(pdev + "/" + client, nanoseconds);
}

void GPUReader::rescanClients()
{
    clients_.clear();
    // Stamped before the card check, so a machine without a card also waits rescanSeconds before
    // it looks again.
    scannedAt_ = clock_->uptime();
    // Without a DRM device no process can be a client: skip the walk over every descriptor.
    bool anyCard = false;
    for (const std::string& name : sysfile::list(sysfile::join(root_, "sys/class/drm")))
        anyCard = anyCard || isCard(name);
    if (!anyCard)
        return;
    std::string proc = sysfile::join(root_, "proc");
    for (const std::string& pid : sysfile::list(proc)) {
        if (!isNumber(pid))
            continue;
        std::string fds = proc + "/" + pid + "/fd";
        for (const std::string& fd : sysfile::list(fds)) {
            std::optional<std::string> target = sysfile::readLink(fds + "/" + fd);
            if (target && target->compare(0, 9, "/dev/dri/") == 0)
                clients_[std::stoi(pid)].push_back(fd);
        }
    }
}

GPUReader::Times GPUReader::readTimes()
{
    if (!scannedAt_ || clock_->uptime() - *scannedAt_ >= rescanSeconds)
        rescanClients();
    Times times;
    std::set<std::string> counted;
    std::string proc = sysfile::join(root_, "proc");
    // The map is ordered by pid, so a client held by several processes is charged to the lowest
    // pid whose fdinfo can be read, rather than to a varying one.
    for (const auto& [pid, fds] : clients_) {
        for (const std::string& fd : fds) {
            char path[64];
            std::snprintf(path, sizeof path, "/%d/fdinfo/", pid);
            std::optional<std::string> text = sysfile::read(proc + path + fd, 8192);
            if (!text)
                continue;
            auto client = parseFdinfo(*text);
            // One client shows up once per descriptor (and in forked children): count it once.
            if (client && counted.insert(client->first).second)
                times[pid] += client->second;
        }
    }
    return times;
}

GPUReader::Shares GPUReader::shares(const Times& previous, const Times& current, double seconds,
                                    double& worst)
{
    Shares result;
    worst = 0;
    for (const auto& [pid, time] : current) {
        auto before = previous.find(pid);
        // A process without an earlier time has no difference to take, and a total that fell, as
        // when a client closes, would wrap in the unsigned subtraction.
        if (before == previous.end() || before->second > time)
            continue;
        // 500,000,000 ns over 2 seconds is 25 %. The caller must pass more than 0 seconds; read()
        // checks that the clock moved on.
        double share = static_cast<double>(time - before->second) / (seconds * 1e9) * 100;
        // Taken before the cap at 100, since read() needs the raw value to notice an impossible
        // share.
        worst = std::max(worst, share);
        if (share >= 0.05)
            result[pid] = share > 100 ? 100 : share;
    }
    return result;
}

std::pair<std::optional<GPUSample>, GPUReader::Shares> GPUReader::read()
{
    std::optional<GPUSample> sample = readDevices(root_);
    bool perProcess = flags_->isOn(FeatureFlag::agxClients);
    Times times = perProcess ? readTimes() : Times{};
    double now = clock_->uptime();
    Shares result;
    if (perProcess && previousAt_ && now > *previousAt_) {
        double worst = 0;
        result = shares(previous_, times, now - *previousAt_, worst);
        if (worst > 400) {
            flags_->turnOffForSession(FeatureFlag::agxClients,
                                      "per-app GPU time read " +
                                          std::to_string(static_cast<long long>(worst)) + "%");
            result.clear();
        }
    }
    // With the flag off the table is emptied, so a later read with it on again finds no earlier
    // times and gives no shares, instead of comparing across the gap.
    previous_ = perProcess ? std::move(times) : Times{};
    previousAt_ = now;
    return {sample, result};
}

} // namespace quorvel
