// quorvel-bench readers [--passes N] [--root DIR]: milliseconds of CPU time per read of each machine reader.
#include "ReaderBench.hpp"

#include "CSysInfo/CSysInfo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Returns the exit code, so that main can print the usage and leave in one statement.
int usage()
{
    fputs("usage: quorvel-bench readers [--passes N] [--root DIR]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::string(argv[1]) != "readers")
        return usage();
    int passes = 100;
    std::string root = "/";
    for (int i = 2; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--passes" && i + 1 < argc) {
            char* end = nullptr;
            long value = strtol(argv[++i], &end, 10);
            // Trailing text such as `12x` leaves `end` on the x and is refused. The upper bound
            // also guarantees that the value fits the int cast below; 0 is allowed.
            if (*end != '\0' || value < 0 || value > 1000000)
                return usage();
            passes = int(value);
        } else if (argument == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else {
            return usage();
        }
    }
    // Has to come before run(): the network row reads through CSysInfo and not through the `root`
    // argument, so both must be given the same folder.
    csi_set_root(root.c_str());
    printf("%d reads per reader, milliseconds of process CPU time per read\n", passes);
    for (const quorvel::ReaderBench::Row& row :
         quorvel::ReaderBench::run(passes, quorvel::FeatureFlags::shared(), root))
        printf("%-26s %10.4f\n", row.name.c_str(), row.milliseconds);
    return 0;
}
