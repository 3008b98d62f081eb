/*
 * Measures what a read costs by taking the process's CPU time before and after a loop of reads.
 * readers() builds a table of closures that hold their reader objects, and run() walks it one
 * reader at a time: warm-up first, outside the measured stretch, then the timed loop, then the
 * average.
 */
#include "ReaderBench.hpp"

#include "CSysInfo/CSysInfo.h"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Readers/BatteryReader.hpp"
#include "QuorvelCore/Readers/CPUReader.hpp"
#include "QuorvelCore/Readers/DiskReader.hpp"
#include "QuorvelCore/Readers/GPUReader.hpp"
#include "QuorvelCore/Readers/HeatReader.hpp"
#include "QuorvelCore/Readers/MemoryReader.hpp"
#include "QuorvelCore/Readers/NetworkReader.hpp"

#include <limits>
#include <memory>
#include <sys/resource.h>
#include <sys/statvfs.h>

namespace quorvel {
namespace {

// The data volume's capacity for important use and its total: the two resource values the disk row asks of
// the file system (statvfs on Linux).
void readDataVolumeCapacity(const std::string& path)
{
    struct statvfs volume {};
    if (statvfs(path.c_str(), &volume) == 0) {
        // The volatile targets keep the compiler from dropping the two products, whose values
        // nobody uses. Block counts are in units of f_frsize: 1000 blocks of 4096 bytes make
        // 4096000 bytes.
        volatile unsigned long long available = volume.f_bavail * volume.f_frsize;
        volatile unsigned long long total = volume.f_blocks * volume.f_frsize;
        (void)available;
        (void)total;
    }
}

} // namespace

double ReaderBench::processCPUSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Joins whole seconds and microseconds: 2 s and 500000 µs give 2.5.
    auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::vector<ReaderBench::Reader> ReaderBench::readers(FeatureFlags& flags, const std::string& root)
{
    // Shared pointers, because the warm-up and the timed closure must work on the same object, and
    // because the closures outlive this function.
    auto heat = std::make_shared<HeatReader>(flags, root);
    auto gpu = std::make_shared<GPUReader>(flags, root);
    auto cpu = std::make_shared<CPUReader>(root);
    auto network = std::make_shared<NetworkReader>();
    std::string dataVolume = DiskReader::dataVolumePath();
    auto networkTotals = [] {
        std::uint64_t in = 0, out = 0;
        // The clock is read only when the totals can't be had; volatile keeps that read from being
        // dropped.
        if (csi_network_totals(&in, &out) != 0) {
            volatile double uptime = SystemClock::shared().uptime();
            (void)uptime;
        }
    };
    // In the disk and network rows the warm-up calls the reader itself while the timed closure
    // makes only the bare system query. The other five rows use the same call for both.
    return {
        {"heat (HID sensors + SMC)", [heat] { heat->read(); }, [heat] { heat->read(); }},
        {"gpu (overall + per app)", [gpu] { gpu->read(); }, [gpu] { gpu->read(); }},
        {"battery", [root] { BatteryReader::read(root); }, [root] { BatteryReader::read(root); }},
        {"disk", [dataVolume] { DiskReader::read(dataVolume); },
         [dataVolume] { readDataVolumeCapacity(dataVolume); }},
        {"memory", [root] { MemoryReader::read(root); }, [root] { MemoryReader::read(root); }},
        {"cpu", [cpu] { cpu->read(); }, [cpu] { cpu->read(); }},
        {"network totals", [network] { network->read(); }, networkTotals},
    };
}

std::vector<ReaderBench::Row> ReaderBench::run(int passes, FeatureFlags& flags, const std::string& root)
{
    std::vector<Row> rows;
    for (Reader& reader : readers(flags, root)) {
        reader.warmUp();
        double before = processCPUSeconds();
        for (int pass = 0; pass < passes; ++pass)
            reader.read();
        double after = processCPUSeconds();
        // 0.25 s of CPU time over 100 passes gives 2.5 ms. The test on `passes` also avoids a
        // division by zero.
        double milliseconds =
            passes > 0 ? (after - before) / passes * 1000.0 : std::numeric_limits<double>::quiet_NaN();
        rows.push_back({reader.name, milliseconds});
    }
    return rows;
}

} // namespace quorvel
