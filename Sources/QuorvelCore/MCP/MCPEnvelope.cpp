/*
 * Reads one line as a JSON message and builds the JSON-RPC 2.0 replies, each carrying the id it is
 * given, which encode then turns into text.
 */
#include "QuorvelCore/MCP/MCPEnvelope.hpp"

#include "QuorvelShared/VisibleText.hpp"

namespace quorvel::MCPEnvelope {

namespace {

constexpr int invalidRequestCode = -32600;
constexpr int methodNotFoundCode = -32601;
constexpr int parseErrorCode = -32700;

} // namespace

std::optional<json::Value> read(std::string_view line)
{
    // The list names the member whose original text the parser keeps, so result and the error
    // replies can echo it unchanged.
    return json::parse(line, json::Kind::any, {"id"});
}

json::Value result(const json::Value& id, json::Value result)
{
    return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

json::Value methodNotFound(const json::Value& id, const std::string& method)
{
    return {{"jsonrpc", "2.0"},
            {"id", id},
            {"error", {{"code", methodNotFoundCode}, {"message", "Method not found: " + VisibleText::escaped(method)}}}};
}

json::Value invalidRequest(const json::Value& id)
{
    return {{"jsonrpc", "2.0"},
            {"id", id},
            {"error", {{"code", invalidRequestCode}, {"message", "Invalid Request"}}}};
}

json::Value parseError()
{
    // The id is null because a line that did not parse has no id to give back.
    return {{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", parseErrorCode}, {"message", "Parse error"}}}};
}

std::optional<std::string> encode(const json::Value& reply)
{
    return json::dump(reply);
}

} // namespace quorvel::MCPEnvelope
