#pragma once
// A generated history database of seven days: about 30 apps every minute, a whole-machine row every minute,
// the hours rolled up, and a few hundred incidents. Built once per benchmark run in a private folder.

#include "QuorvelCore/History/HistoryStore.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace quorvel::bench {

struct HistoryDatabase {
    static constexpr int apps = 30;
    static constexpr int days = 7;

    std::filesystem::path folder;
    std::string path;
    std::shared_ptr<HistoryStore> store;
    // The end of the generated span (a minute start) and the first minute after it.
    std::int64_t now = 0;

    static HistoryDatabase& shared();
    ~HistoryDatabase();

    // One minute as the recorder writes it: `count` app rows and one whole-machine row.
    std::vector<MinuteSample> minuteRows(std::int64_t t, int count) const;
    std::vector<AppRecord> appRecords(int count) const;
    SystemMinute systemRow(std::int64_t t) const;
};

// Percentile `p` (0 to 1) of `samples`, which it sorts.
double percentile(std::vector<double>& samples, double p);

} // namespace quorvel::bench
