#pragma once
// The JSON-RPC side of the MCP server: reading one line as a message and writing the three reply envelopes.
// A request's id is kept as the exact text it was written in, so it goes back unchanged (digits beyond 64
// bits, a lone surrogate escape).

#include "QuorvelShared/JsonRaw.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::MCPEnvelope {

// The line as JSON (any top level), with a string or number id kept as its text; absent when it is not JSON.
std::optional<json::Value> read(std::string_view line);

json::Value result(const json::Value& id, json::Value result);
// The method is outside text read by a model: it is escaped like every name in a text answer (VisibleText).
json::Value methodNotFound(const json::Value& id, const std::string& method);
// A message that is JSON but no request: a batch (id null), or a request whose method is missing or not a
// string (its id).
json::Value invalidRequest(const json::Value& id);
json::Value parseError();

// The reply as one line of compact JSON without its line feed; absent when it cannot be encoded.
std::optional<std::string> encode(const json::Value& reply);

} // namespace quorvel::MCPEnvelope
