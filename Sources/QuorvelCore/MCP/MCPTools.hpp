#pragma once
// The descriptions of the MCP server's seven tools, in the order "tools/list" gives them.

#include "QuorvelShared/Json.hpp"

namespace quorvel::MCPTools {

json::Value descriptions();

// The texts of the tool results that are not answers.
json::Value success(const json::Value& answerJson, const std::string& text);
json::Value failure(const std::string& text);
json::Value note(const std::string& text);

} // namespace quorvel::MCPTools
