#pragma once
// The seven live readings the panel can show beside the glyph, each as an item of its own, as a short text
// or a small graph of its last 24 values.

#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelCore/Model/SystemSample.hpp"

#include <array>
#include <optional>
#include <string>

namespace quorvel {

enum class ReadoutKind { cpu, memory, temperature, fans, network, battery, graphics };
enum class ReadoutStyle { text, graph };

template <> struct RawValues<ReadoutKind> {
    static constexpr std::array<std::pair<ReadoutKind, std::string_view>, 7> table{{
        {ReadoutKind::cpu, "cpu"},
        {ReadoutKind::memory, "memory"},
        {ReadoutKind::temperature, "temperature"},
        {ReadoutKind::fans, "fans"},
        {ReadoutKind::network, "network"},
        {ReadoutKind::battery, "battery"},
        {ReadoutKind::graphics, "graphics"},
    }};
};
template <> struct RawValues<ReadoutStyle> {
    static constexpr std::array<std::pair<ReadoutStyle, std::string_view>, 2> table{{
        {ReadoutStyle::text, "text"},
        {ReadoutStyle::graph, "graph"},
    }};
};

struct Reading {
    std::string text;
    // Where the value stands, 0 to 1 (the caller clamps).
    double level = 0;
    friend bool operator==(const Reading&, const Reading&) = default;
};

namespace readouts {

// Every kind, in declaration order.
const std::array<ReadoutKind, 7>& allKinds();
std::string title(ReadoutKind kind);
std::string title(ReadoutStyle style);
// Network and graphics start as graphs, the rest as text.
ReadoutStyle defaultStyle(ReadoutKind kind);
// The reading of one kind, or none when the sample lacks what it needs.
std::optional<Reading> reading(ReadoutKind kind, const SystemSample& sample);

} // namespace readouts
} // namespace quorvel
