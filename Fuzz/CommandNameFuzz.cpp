// Names a process from arbitrary /proc/<pid>/cmdline bytes. Checks that it never crashes and that a name it
// gives is a plain file name: no folder separator, no white space, nothing a terminal or a label would act on.
#include "QuorvelCore/Sampling/CommandName.hpp"
#include "QuorvelShared/VisibleText.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view commandLine(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> name = quorvel::CommandName::fromCommandLine(commandLine);
    if (name && (name->empty() || name->find_first_of("/ \t\n") != std::string::npos ||
                 !quorvel::VisibleText::isPlain(*name)))
        std::abort();
    return 0;
}
