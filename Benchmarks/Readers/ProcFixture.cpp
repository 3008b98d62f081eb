/*
 * Builds a small imitation of /proc in a temporary folder, which readers can be pointed at through
 * root(). The constructor writes the machine-wide stat file and then calls start() for each
 * generated pid; end() and the destructor remove what was written. Values are computed from the
 * pid, so two fixtures of the same size hold the same processes apart from the user id.
 */
#include "ProcFixture.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace quorvel::bench {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// One line in the layout of /proc/<pid>/stat, with remainders of the pid giving variety. Pid 1003
// gets utime 1003 % 97 = 33, stime 1003 % 13 = 2, 1 + 1003 % 9 = 5 threads, start time 2003 and
// 303 resident pages. The arguments must stay in the order of the format's fields.
std::string statText(int pid, const std::string& name)
{
    char text[512];
    snprintf(text, sizeof text,
             "%d (%s) S 1 %d %d 0 -1 4194560 %d 0 12 0 %d %d 0 0 20 0 %d 0 %d 12345678 %d "
             "18446744073709551615 1 1 0 "
             "0 0 0 0 4096 0 0 0 0 17 %d 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
             pid, name.c_str(), pid, pid, pid * 7, pid % 97, pid % 13, 1 + pid % 9, 1000 + pid,
             300 + pid % 500, pid % 8);
    return text;
}

// The thread count uses the same formula as statText, so both files agree on it. The user id fills
// the real, effective, saved and file system columns. For pid 1003, VmRSS is 1800 + 403 = 2203 kB.
std::string statusText(int pid, const std::string& name, uid_t uid)
{
    char text[2048];
    snprintf(
        text, sizeof text,
        "Name:\t%s\nUmask:\t0022\nState:\tS "
        "(sleeping)\nTgid:\t%d\nNgid:\t0\nPid:\t%d\nPPid:\t1\nTracerPid:\t0\n"
        "Uid:\t%u\t%u\t%u\t%u\nGid:\t0\t0\t0\t0\nFDSize:\t64\nGroups:\t "
        "\nNStgid:\t%d\nNSpid:\t%d\nNSpgid:\t%d\n"
        "NSsid:\t%d\nKthread:\t0\nVmPeak:\t    8000 kB\nVmSize:\t    8000 kB\nVmLck:\t       0 kB\nVmPin:\t  "
        "     0 kB\n"
        "VmHWM:\t    %d kB\nVmRSS:\t    %d kB\nRssAnon:\t     %d kB\nRssFile:\t    1600 kB\nRssShmem:\t      "
        " 0 kB\n"
        "VmData:\t     360 kB\nVmStk:\t     132 kB\nVmExe:\t      20 kB\nVmLib:\t    1528 kB\nVmPTE:\t      "
        "44 kB\n"
        "VmSwap:\t       0 kB\nHugetlbPages:\t       0 kB\nCoreDumping:\t0\nTHP_enabled:\t1\n"
        "untag_mask:\t0xffffffffffffffff\nThreads:\t%d\nSigQ:\t0/96347\nSigPnd:\t0000000000000000\n"
        "ShdPnd:\t0000000000000000\nSigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n"
        "SigCgt:\t0000000000000000\nCapInh:\t0000000000000000\nCapPrm:\t000001ffffffffff\n"
        "CapEff:\t000001ffffffffff\nCapBnd:\t000001ffffffffff\nCapAmb:\t0000000000000000\nNoNewPrivs:\t0\n"
        "Seccomp:\t0\nSeccomp_filters:\t0\nSpeculation_Store_Bypass:\tvulnerable\n"
        "SpeculationIndirectBranch:\talways enabled\nCpus_allowed:\tff\nCpus_allowed_list:\t0-7\n"
        "Mems_allowed:\t00000000,00000001\nMems_allowed_list:\t0\nvoluntary_ctxt_switches:\t%d\n"
        "nonvoluntary_ctxt_switches:\t%d\n",
        name.c_str(), pid, pid, uid, uid, uid, uid, pid, pid, pid, pid, 2000 + pid % 700, 1800 + pid % 600,
        200 + pid % 300, 1 + pid % 9, pid % 50, pid % 7);
    return text;
}

// Totals grow with the pid and are above zero for the generated ones: pid 1003 has read 1003 ×
// 4096 = 4,108,288 bytes. The products are ints, so pids must stay below 524,288; 2,000 processes
// reach only 6,997.
std::string ioText(int pid)
{
    char text[256];
    snprintf(text, sizeof text,
             "rchar: %d\nwchar: %d\nsyscr: 10\nsyscw: 5\nread_bytes: %d\nwrite_bytes: "
             "%d\ncancelled_write_bytes: 0\n",
             pid * 100, pid * 50, pid * 4096, pid * 512);
    return text;
}

} // namespace

ProcFixture::ProcFixture(size_t processes)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-proc-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::filesystem::path proc = std::filesystem::path(root_) / "proc";
    std::filesystem::create_directories(proc);
    // btime is the boot time that the start ticks in the per-process stat files count from.
    writeFile(proc / "stat", "cpu  1 0 1 1 0 0 0 0 0 0\nbtime 1700000000\n");
    for (size_t i = 0; i < processes; ++i)
        start(1000 + static_cast<int>(i) * 3);
}

void ProcFixture::start(int pid)
{
    // Undoes the constructor's numbering: pid 1003 gives 1 and "worker-1", and pid 1153 gives 51
    // and the same name again. The division rounds down, so pid 1001 shares index 0 with pid 1000.
    // Every tenth index gets a name with a space, which a parser splitting on spaces would
    // misread.
    int i = (pid - 1000) / 3;
    std::string name = i % 10 == 0 ? "Web Content" : "worker-" + std::to_string(i % 50);
    std::filesystem::path folder = std::filesystem::path(root_) / "proc" / std::to_string(pid);
    std::filesystem::create_directory(folder);
    writeFile(folder / "stat", statText(pid, name));
    // The processes belong to the user who runs the benchmark.
    writeFile(folder / "status", statusText(pid, name, geteuid()));
    writeFile(folder / "io", ioText(pid));
}

void ProcFixture::end(int pid)
{
    // A pid that isn't in the tree is no error, as remove_all accepts a missing path.
    std::filesystem::remove_all(std::filesystem::path(root_) / "proc" / std::to_string(pid));
}

ProcFixture::~ProcFixture()
{
    std::filesystem::remove_all(root_);
}

} // namespace quorvel::bench
