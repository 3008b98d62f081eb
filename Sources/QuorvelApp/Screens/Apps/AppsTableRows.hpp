#pragma once
// The row model of the apps table: one row per app group that the search keeps, in the chosen sort; under an
// expanded group of two or more processes its first processes (at most five, a selected one always among
// them) and one row summing the rest. Rows point into the snapshot they were built from and are valid while
// it is; each also keeps its identity by value, so rows of a snapshot already gone can still be compared with
// new ones. The arrow keys move the selection over the same rows.

#include "QuorvelApp/Model/AppModelTypes.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel::AppsTable {

// Processes an expanded group lists in full; from one more on, the first four and a summary row.
inline constexpr std::size_t listedInFull = 5;
inline constexpr std::size_t listedBeforeRest = 4;

struct Row {
    enum class Kind { group, child, rest };
    Kind kind = Kind::group;
    const AppGroup* group = nullptr;
    // A child row's process.
    const ProcessSample* process = nullptr;
    // A rest row's summary of the processes it stands for.
    int count = 0;
    double cpu = 0;
    std::uint64_t memory = 0;
    std::optional<double> watts;
    // The identity, copied out of the snapshot: the group's id, and a child row's process.
    std::string groupId;
    ProcessKey processKey;

    static Row of(Kind kind, const AppGroup& group, const ProcessSample* process = nullptr);

    // "g:" + group id, "p:" + pid + ":" + start, "r:" + group id.
    std::string identity() const;
    // What selecting this row selects; none for a rest row.
    std::optional<Selection> selection() const;
    // Same identity, without building the texts; reads only what the rows keep by value.
    bool sameIdentity(const Row& other) const;
};

struct Options {
    std::string search;
    std::set<std::string> expanded;
    std::optional<Selection> selection;
    SortColumn sortColumn = SortColumn::cpu;
    bool sortAscending = false;
};

// The groups ordered by the sort column; a stable sort, so equal keys keep the snapshot's order, except the
// CPU order, which orders equal shares by name ascending in both directions.
std::vector<const AppGroup*> sorted(std::vector<const AppGroup*> groups, SortColumn column, bool ascending);
std::vector<Row> rows(const std::vector<AppGroup>& apps, const Options& options);

// The accessibility name of a group row's chevron, "Collapse " or "Expand " + the group's name; empty for
// any other row and for a group of fewer than two processes, whose chevron is hidden.
std::string chevronLabel(const Row& row, const std::set<std::string>& expanded);

enum class ArrowKey { up, down, left, right };

struct SelectionState {
    std::optional<Selection> selection;
    std::set<std::string> expanded;
    friend bool operator==(const SelectionState&, const SelectionState&) = default;
};

// Up and Down step through the group and process rows (never a rest row); Right expands a selected group,
// Left collapses it or moves from a process to its group.
SelectionState moveSelection(ArrowKey key, const std::vector<Row>& rows, SelectionState state);

} // namespace quorvel::AppsTable
