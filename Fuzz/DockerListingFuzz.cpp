// Reads arbitrary bytes as a container engine's whole response and its body as a container listing, the way
// the developer screen reads what a socket sent.
#include "QuorvelCore/Dev/Docker.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto body = quorvel::Docker::responseBody(bytes))
        (void)quorvel::Docker::parse(*body);
    (void)quorvel::Docker::parse(bytes);
    return 0;
}
