#pragma once
// Whether an agent is doing something, waiting for the user, or neither.

#include <optional>

namespace quorvel {

struct AgentState {
    enum class Case { waitingForYou, working, idle };

    Case kind = Case::idle;
    // For waitingForYou: when the agent finished its turn (seconds since 1970), when known.
    std::optional<double> since;

    static AgentState waitingForYou(std::optional<double> since) { return {Case::waitingForYou, since}; }
    static AgentState working() { return {Case::working, std::nullopt}; }
    static AgentState idle() { return {Case::idle, std::nullopt}; }

    // waitingForYou beats working beats idle.
    int precedence() const { return kind == Case::waitingForYou ? 2 : kind == Case::working ? 1 : 0; }

    friend bool operator==(const AgentState&, const AgentState&) = default;
};

} // namespace quorvel
