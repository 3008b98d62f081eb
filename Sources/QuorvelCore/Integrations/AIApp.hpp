#pragma once
// The AI apps the MCP server can be registered with.

#include "QuorvelCore/Model/RawValue.hpp"

namespace quorvel {

enum class AIApp { claudeDesktop, claudeCode, codex, cursor };

template <> struct RawValues<AIApp> {
    static constexpr std::array<std::pair<AIApp, std::string_view>, 4> table{{
        {AIApp::claudeDesktop, "claudeDesktop"},
        {AIApp::claudeCode, "claudeCode"},
        {AIApp::codex, "codex"},
        {AIApp::cursor, "cursor"},
    }};
};

} // namespace quorvel
