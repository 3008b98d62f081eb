// A caller's array for csi_list_processes that fits the machine.
#pragma once

#include "CSysInfo/CSysInfo.h"

#include <functional>
#include <memory>

namespace quorvel::csysinfo {

// Sized from the last listing's total before each listing, grown and listed once more when the machine outgrew
// it since, and given back when the machine shrinks well below it. Records are left uninitialised: the
// listing writes every record it returns.
class ProcessBuffer {
public:
    // pid_max allows millions of processes; past this many the listing keeps the most active and says it was
    // cut. Far above any real machine, it bounds what a flood of processes can make the program hold.
    static constexpr int maximumRecords = 65536;

    struct Listing {
        const csi_proc* records = nullptr;
        int count = 0;
        // More processes were read than kept: the machine is past maximumRecords.
        bool partial = false;
    };

    // csi_process_total's and csi_list_processes' contracts, so a fake machine can stand in.
    using Total = std::function<int()>;
    using Lister = std::function<int(csi_proc* out, int capacity)>;

    Listing list(const Total& total, const Lister& lister);
    // This machine, through the process table.
    Listing listMachine(bool wantThreads);
    // Frees the array; the next listing allocates it again.
    void release();

    int capacity() const { return capacity_; }

private:
    void fit(int processes);

    std::unique_ptr<csi_proc[]> records_;
    int capacity_ = 0;
};

} // namespace quorvel::csysinfo
