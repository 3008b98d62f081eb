#pragma once
// How much CPU time one read of each machine reader costs, so the cadences of the sampling pass can be
// judged. Runs the readers many times in a row on the calling thread and reports milliseconds of the
// process's CPU time (user + system, so waits in system calls do not count and work on other threads does)
// per read.

#include "QuorvelCore/Flags/FeatureFlags.hpp"

#include <functional>
#include <string>
#include <vector>

namespace quorvel {

class ReaderBench {
public:
    struct Row {
        std::string name;
        double milliseconds = 0;
    };

    // One reader of the table, with its own state: `warmUp` once, then `read` as often as measured.
    struct Reader {
        std::string name;
        std::function<void()> warmUp;
        std::function<void()> read;
    };

    // The seven readers in table order (heat, gpu, battery, disk, memory, cpu, network totals), made fresh.
    // Readers that keep state read `root`; the network totals read wherever CSysInfo points.
    static std::vector<Reader> readers(FeatureFlags& flags, const std::string& root = "/");

    // One row per reader: a warm-up read, then `passes` timed reads. With `passes` 0 (or negative) nothing
    // is timed and every value is not a number. Not to be run while a sampler runs in the same process: the
    // stateful system-information functions have one caller at a time.
    static std::vector<Row> run(int passes, FeatureFlags& flags = FeatureFlags::shared(),
                                const std::string& root = "/");

    // User plus system CPU seconds of this process.
    static double processCPUSeconds();
};

} // namespace quorvel
