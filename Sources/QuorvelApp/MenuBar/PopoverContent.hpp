#pragma once
// What the popover says, as plain values built from the verdict, the snapshot and the app rows: the header,
// the culprit row with its one button, the three reading tiles and up to two rows of busy-but-normal work.

#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Verdict/Finding.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct PopoverContent {
    struct Culprit {
        enum class Button { none, fix, show };
        std::string name;
        std::string detail;
        std::optional<std::string> bundlePath;
        bool isThisMac = true;
        Button button = Button::none;
        std::string buttonTitle;
        Finding finding;
        friend bool operator==(const Culprit&, const Culprit&) = default;
    };
    struct Tile {
        std::string label;
        std::string value;
        friend bool operator==(const Tile&, const Tile&) = default;
    };
    struct BusyRow {
        std::string title;
        std::string trailing;
        std::optional<double> progress;
        std::optional<std::string> bundlePath;
        friend bool operator==(const BusyRow&, const BusyRow&) = default;
    };

    std::string word;
    std::string headline;
    std::optional<Culprit> culprit;
    std::vector<Tile> tiles;
    std::vector<BusyRow> busy;
    friend bool operator==(const PopoverContent&, const PopoverContent&) = default;

    using GroupLookup = std::function<std::optional<AppGroup>(const std::optional<std::string>&)>;
    static PopoverContent make(const Verdict& verdict, const Snapshot& snapshot, bool hasData, const GroupLookup& group);

    // The headline without one trailing period.
    static std::string headlineText(const std::string& headline);
    // The fix button's short title: "Quit", "Quit Tab" or "Open".
    static std::string shortTitle(const FixAction& action);
};

} // namespace quorvel
