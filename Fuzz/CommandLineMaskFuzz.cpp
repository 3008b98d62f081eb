// Masks arbitrary argument vectors: the input is split at NUL bytes into arguments, as /proc/<pid>/cmdline
// holds them. Checks that masking never crashes, stays linear (libFuzzer's -timeout catches a slow input),
// and never lets a raw control character through.
#include "QuorvelCore/ProcessDetails/CommandLineMask.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back().push_back(static_cast<char>(data[i]));
    }
    std::string line = quorvel::CommandLineMask::maskedLine(arguments);
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            std::abort();
    return 0;
}
