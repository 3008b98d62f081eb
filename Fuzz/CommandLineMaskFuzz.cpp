// Masks arbitrary argument vectors: the input is split at NUL bytes into arguments, as /proc/<pid>/cmdline
// holds them. Checks that masking never crashes, stays linear (libFuzzer's -timeout catches a slow input),
// and never lets a character through that would act on a terminal: a control character, a right-to-left
// override, an invalid UTF-8 byte.
#include "QuorvelCore/ProcessDetails/CommandLineMask.hpp"
#include "QuorvelShared/VisibleText.hpp"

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
    if (!quorvel::VisibleText::isPlain(line))
        std::abort();
    return 0;
}
