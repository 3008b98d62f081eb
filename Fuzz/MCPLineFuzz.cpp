// Feeds arbitrary bytes to the MCP server's input side, cut into chunks at points the input itself chooses:
// the line framing with its limit, the strict reading of each line with its id kept as text, and the reply
// envelopes around that id (a result, an invalid request, a method error naming the method escaped). Every reply must be one line of JSON that reads back with the very same id.
#include "QuorvelCore/MCP/MCPEnvelope.hpp"
#include "QuorvelCore/MCP/MCPLineReader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// A small limit, so that the fuzzer reaches lines that are too long.
constexpr std::size_t lineLimit = 512;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

bool answer(const quorvel::MCPLineReader::Line& line)
{
    using namespace quorvel;
    check(line.text.size() <= lineLimit);
    check(line.text.find('\n') == std::string_view::npos);
    std::optional<json::Value> message = MCPEnvelope::read(line.text);
    json::Value reply = MCPEnvelope::parseError();
    const json::Value* id = message && message->is_object() ? json::member(*message, "id") : nullptr;
    if (id) {
        const json::Value* params = json::member(*message, "params");
        std::optional<std::string> method = json::string(*message, "method");
        if (!method)
            reply = MCPEnvelope::invalidRequest(*id);
        else if (params)
            reply = MCPEnvelope::result(*id, *params);
        else
            reply = MCPEnvelope::methodNotFound(*id, *method);
    } else if (message && message->is_array()) {
        reply = MCPEnvelope::invalidRequest(nullptr);
    }
    std::optional<std::string> text = MCPEnvelope::encode(reply);
    if (!text)
        return true; // a NaN cannot come from a parsed line, but an unencodable reply is simply not sent
    check(text->find('\n') == std::string::npos);
    std::optional<json::Value> back = MCPEnvelope::read(*text);
    check(back.has_value());
    if (id) {
        const json::Value* echoed = json::member(*back, "id");
        check(echoed != nullptr);
        if (json::isRaw(*id))
            check(json::rawText(*echoed) == json::rawText(*id));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte chooses the chunk size, so lines arrive split at every kind of place.
    std::size_t chunk = bytes.empty() ? 1 : static_cast<unsigned char>(bytes.front()) % 64 + 1;
    if (!bytes.empty())
        bytes.remove_prefix(1);
    quorvel::MCPLineReader reader(lineLimit);
    while (!bytes.empty()) {
        std::size_t take = std::min(chunk, bytes.size());
        reader.feed(bytes.substr(0, take), answer);
        bytes.remove_prefix(take);
    }
    reader.finish(answer);
    return 0;
}
