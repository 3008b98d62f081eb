// quorvel-nettop: one sample of per-process TCP traffic, printed as nettop's comma-separated table
// (",bytes_in,bytes_out," then "name.pid,in,out,"). It takes nettop's own arguments for that table,
// "-P -L 1 -x -J bytes_in,bytes_out", so the traffic reader runs it unchanged.
#include "ProcessTraffic.hpp"
#include "SocketCounters.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* usage = "usage: quorvel-nettop [-P] [-x] [-L 1] [-J bytes_in,bytes_out]\n";

bool acceptArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "-P" || argument == "-x")
            continue; // per-process summary and raw numbers are the only form there is
        if ((argument == "-L" || argument == "-J") && i + 1 < argc) {
            std::string value = argv[++i];
            if (argument == "-L" && value != "1")
                return false;
            if (argument == "-J" && value != "bytes_in,bytes_out")
                return false;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!acceptArguments(argc, argv)) {
        fputs(usage, stderr);
        return 2;
    }
    auto sockets = quorvel::nettop::readTcpSocketCounters();
    if (!sockets) {
        fputs("quorvel-nettop: the kernel's socket diagnostics could not be read\n", stderr);
        return 1;
    }
    quorvel::nettop::writeCsv(stdout, quorvel::nettop::attributeToProcesses("", *sockets));
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}
