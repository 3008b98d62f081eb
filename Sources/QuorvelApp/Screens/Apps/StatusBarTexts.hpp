#pragma once
// The texts of the Apps screen's status bar: the machine's CPU, memory and energy, how far the numbers can be
// trusted, and what the app itself costs.

#include "QuorvelCore/Model/Snapshot.hpp"

#include <string>

namespace quorvel::StatusBarTexts {

struct Item {
    std::string label;
    std::string value;
    friend bool operator==(const Item&, const Item&) = default;
};

// A text with an optional help text shown on hover.
struct Note {
    std::string text;
    std::string help;
    friend bool operator==(const Note&, const Note&) = default;
};

Item cpu(bool hasData, const Snapshot& snapshot);
// "8.0 of 16 GB": the used number shares the total's unit; it keeps its own when the units differ.
Item memory(bool hasData, const Snapshot& snapshot);
// The machine's power, else the apps' summed power ("Energy, apps only").
Item energy(bool hasData, const Snapshot& snapshot);
Note trust(const Snapshot& snapshot);
Note ownCost(const Snapshot& snapshot);

} // namespace quorvel::StatusBarTexts
