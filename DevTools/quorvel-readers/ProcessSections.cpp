// Sections of the per-process readers: processes, ps, ports, traffic.

#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/ProcessBuffer.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Readers/NettopReader.hpp"
#include "QuorvelCore/Readers/PSFallback.hpp"
#include "QuorvelCore/Readers/PortsReader.hpp"
#include "Section.hpp"

#include <algorithm>
#include <map>
#include <unistd.h>

namespace quorvel::devtool {
namespace {

json::Value skipped(const char* why)
{
    return {{"skipped", why}};
}

std::vector<csi_proc> listProcesses()
{
    // The static buffer is shared by every call, so the records are copied into a vector before
    // returning. Each caller then holds a table of its own that does not depend on what the buffer
    // does next.
    static csysinfo::ProcessBuffer buffer;
    csysinfo::ProcessBuffer::Listing listing = buffer.listMachine(true);
    return std::vector<csi_proc>(listing.records, listing.records + listing.count);
}

// CPU use comes from the difference between two listings: first() stores the baseline, and read()
// lists again and divides the growth in CPU time by the elapsed time. Calling read() without
// first() would leave no baseline, so each cpuOfOneCore would be null.
class ProcessesSection final : public Section {
public:
    void first(Context& context) override
    {
        // The key pairs the pid with its start time, so a pid reused by a new process between the
        // two readings does not match the old one's counters. Records without usage are left out
        // because there is nothing to subtract from.
        for (const csi_proc& process : listProcesses())
            if (process.has_rusage)
                before_[{process.pid, process.start_usec}] = process;
        // The time is taken after the listing here and in read(), so the interval runs between
        // matching points of the two readings.
        at_ = context.clock->uptime();
    }

    json::Value read(Context& context) override
    {
        std::vector<csi_proc> table = listProcesses();
        double seconds = context.clock->uptime() - at_;
        uid_t own = geteuid();
        int withUsage = 0, ownCount = 0, ownWithUsage = 0, energyRead = 0;
        struct Row {
            const csi_proc* process;
            std::optional<double> cpu;
        };
        std::vector<Row> rows;
        for (const csi_proc& process : table) {
            // The flags are added as 0 or 1, so these sums count the processes for which each
            // condition holds.
            withUsage += process.has_rusage;
            ownCount += process.uid == own;
            ownWithUsage += process.uid == own && process.has_rusage;
            energyRead += process.has_energy;
            // Each row points into table, which must therefore stay alive and unchanged until the
            // JSON is built.
            Row row{&process, std::nullopt};
            auto earlier = before_.find({process.pid, process.start_usec});
            // A rate needs usage now, a matching baseline, elapsed time above zero to divide by,
            // and a counter that did not go backwards. Otherwise cpu stays empty and prints as
            // null, not as 0. Ticks are counted as nanoseconds: 500,000,000 more over 1 s gives
            // 50, and 3,000,000,000 more over 2 s gives 150, so a process busy on several cores
            // can pass 100.
            if (process.has_rusage && earlier != before_.end() && seconds > 0 &&
                process.cpu_ticks >= earlier->second.cpu_ticks)
                row.cpu = static_cast<double>(process.cpu_ticks - earlier->second.cpu_ticks) /
                          (seconds * 1e9) * 100;
            rows.push_back(row);
        }
        // A missing rate sorts as -1, below a measured 0, so unmeasured processes come last. The
        // stable sort keeps listing order among equals.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.cpu.value_or(-1) > b.cpu.value_or(-1); });
        json::Value top = json::Value::array();
        for (std::size_t i = 0; i < rows.size() && i < 15; ++i) {
            const csi_proc& p = *rows[i].process;
            json::Value row = {
                {"pid", p.pid},   {"ppid", p.ppid},           {"uid", p.uid},
                {"name", p.name}, {"hasUsage", p.has_rusage}, {"cpuOfOneCore", optionalNumber(rows[i].cpu)}};
            // Without usage these keys are left out altogether, so a reader of the output can tell
            // "not readable" from a real zero.
            if (p.has_rusage) {
                row["cpuSeconds"] = number(static_cast<double>(p.cpu_ticks) / 1e9);
                row["footprint"] = p.footprint;
                row["diskRead"] = p.disk_read;
                row["diskWrite"] = p.disk_write;
                row["threads"] = p.threads;
                // No per-process energy source on Linux: watts only when a counter was read.
                row["energyRead"] = p.has_energy;
                // This is the counter as read, not the growth since first(), and it is shown just
                // for rows that also have a CPU rate.
                if (p.has_energy && rows[i].cpu)
                    row["energyNJ"] = p.energy_nj;
            }
            top.push_back(row);
        }
        return {{"count", table.size()}, {"withUsage", withUsage},       {"ownUid", own},
                {"own", ownCount},       {"ownWithUsage", ownWithUsage}, {"withEnergy", energyRead},
                {"busiest", top}};
    }

private:
    std::map<std::pair<std::int32_t, std::uint64_t>, csi_proc> before_;
    double at_ = 0;
};

// first() starts ps and read() collects its result, so the pause between the two phases overlaps
// with the run of ps. On a fixture tree ps_ stays null, which is how read() knows to report the
// section as skipped.
class PSSection final : public Section {
public:
    void first(Context& context) override
    {
        if (!context.live)
            return;
        ps_ = std::make_unique<PSFallback>(*context.clock);
        ps_->refresh();
    }
    json::Value read(Context& context) override
    {
        if (!ps_)
            return skipped("ps reads the running machine only");
        // The refresh begun in first() has to finish before its rows are fetched.
        ps_->wait();
        PSFallback::Rows rows = ps_->rows();
        // The rows are copied into a vector because they must be ordered by CPU use, not by pid.
        std::vector<std::pair<std::int32_t, PSFallback::Row>> sorted(rows.begin(), rows.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.second.cpuOfOneCore > b.second.cpuOfOneCore; });
        json::Value busiest = json::Value::array();
        for (std::size_t i = 0; i < sorted.size() && i < 5; ++i)
            busiest.push_back({{"pid", sorted[i].first},
                               {"cpuOfOneCore", number(sorted[i].second.cpuOfOneCore)},
                               {"rss", sorted[i].second.rss}});
        return {{"rows", rows.size()}, {"busiest", busiest}};
    }

private:
    std::unique_ptr<PSFallback> ps_;
};

json::Value ports(Context&)
{
    // PortsReader takes ProcessSample, so the raw records are converted first. Just the identity
    // fields are set; CPU and memory keep their defaults.
    std::vector<ProcessSample> samples;
    for (const csi_proc& process : listProcesses()) {
        ProcessSample sample;
        sample.pid = process.pid;
        sample.uid = process.uid;
        sample.startTime = process.start_usec;
        sample.name = process.name;
        sample.source = process.has_rusage ? ProcessSample::Source::libproc : ProcessSample::Source::ps;
        samples.push_back(std::move(sample));
    }
    json::Value list = json::Value::array();
    for (const ListeningPort& port : PortsReader().read(samples)) {
        json::Value entry = {{"port", port.port},
                             {"pid", port.pid},
                             {"processName", port.processName},
                             {"openToNetwork", port.openToNetwork}};
        // The key is written even when no folder is known, with null as its value.
        entry["workingFolder"] = port.workingFolder ? json::Value(*port.workingFolder) : json::Value(nullptr);
        list.push_back(entry);
    }
    return list;
}

// Both phases use the same reader, which lets it compare the second reading with the first. Each
// refresh is followed by wait(), so the first reading is complete before time passes and the
// second before rates() is asked. As in the ps section, a null reader_ means a fixture tree.
class TrafficSection final : public Section {
public:
    void first(Context& context) override
    {
        if (!context.live)
            return;
        reader_ = std::make_unique<NettopReader>(*context.flags, *context.clock);
        reader_->refresh();
        reader_->wait();
    }
    json::Value read(Context& context) override
    {
        if (!reader_)
            return skipped("the traffic tool reads the running machine only");
        reader_->refresh();
        reader_->wait();
        json::Value rates = json::Value::array();
        for (const auto& [pid, rate] : reader_->rates())
            rates.push_back({{"pid", pid}, {"inBps", number(rate.inBps)}, {"outBps", number(rate.outBps)}});
        return {{"tool", NettopReader::defaultToolPath()},
                {"switchOn", context.flags->isOn(FeatureFlag::nettop)},
                {"rates", rates}};
    }

private:
    std::unique_ptr<NettopReader> reader_;
};

// These objects are built before main runs and store just a name and a factory. The section itself
// is made when main calls the factory, so a section left out by --only is not constructed.
SectionRegistration processesSection("processes", [] { return std::make_unique<ProcessesSection>(); });
SectionRegistration psSection("ps", [] { return std::make_unique<PSSection>(); });
SectionRegistration portsSection("ports", [] { return oneShot(ports); });
SectionRegistration trafficSection("traffic", [] { return std::make_unique<TrafficSection>(); });

} // namespace
} // namespace quorvel::devtool
