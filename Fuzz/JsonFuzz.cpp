// Parses arbitrary text as JSON with each top-level kind, then copies, checks and dumps what parsed: the
// steps that recursed once per level of nesting.
#include "QuorvelShared/Json.hpp"
#include "QuorvelShared/JsonReader.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (auto kind : {quorvel::json::Kind::object, quorvel::json::Kind::array, quorvel::json::Kind::any}) {
        auto value = quorvel::json::parse(text, kind);
        if (!value)
            continue;
        quorvel::json::Value copy = *value;
        (void)quorvel::json::isFinite(copy);
        (void)quorvel::json::dump(copy, 2);
        (void)quorvel::json::string(copy, "name");
        (void)quorvel::json::integer<std::int32_t>(copy, "pid");
    }
    // The lenient reading that recovers a damaged settings file takes any text as well.
    if (auto recovered = quorvel::json::parseLeniently(text))
        (void)quorvel::json::dump(*recovered, 2);
    return 0;
}
