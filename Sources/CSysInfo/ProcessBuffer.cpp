#include "CSysInfo/ProcessBuffer.hpp"

#include <algorithm>

namespace quorvel::csysinfo {

ProcessBuffer::Listing ProcessBuffer::list(const Total& total, const Lister& lister)
{
    fit(total());
    int count = lister(records_.get(), capacity_);
    if (count <= 0)
        return {records_.get(), 0, false};
    int found = total();
    if (found > count && capacity_ < maximumRecords) {
        // Processes started since the array was sized: list again into one that holds them all.
        fit(found);
        count = lister(records_.get(), capacity_);
        if (count <= 0)
            return {records_.get(), 0, false};
        found = total();
    }
    return {records_.get(), count, found > count};
}

ProcessBuffer::Listing ProcessBuffer::listMachine(bool wantThreads)
{
    return list([] { return csi_process_total(); },
                [wantThreads](csi_proc* out, int capacity) {
                    return csi_list_processes(out, capacity, wantThreads ? 1 : 0);
                });
}

void ProcessBuffer::release()
{
    records_.reset();
    capacity_ = 0;
}

void ProcessBuffer::fit(int processes)
{
    int count = std::clamp(processes, 0, maximumRecords);
    // Room for the processes a busy machine starts between two listings.
    int wanted = std::min(maximumRecords, count + count / 8 + 64);
    bool outgrown = capacity_ < wanted;
    bool oversized = capacity_ > 2 * wanted + 256;
    if (!outgrown && !oversized)
        return;
    records_.reset(); // the old array is freed before the new one is taken
    records_.reset(new csi_proc[static_cast<size_t>(wanted)]);
    capacity_ = wanted;
}

} // namespace quorvel::csysinfo
