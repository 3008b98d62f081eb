#pragma once
// The columns of the apps and processes tables: titles, sort columns, alignment and where each one lies for
// a given width. The header and every row take their geometry from the same list, so they always line up.

#include "QuorvelApp/Model/AppModelTypes.hpp"

#include <string>
#include <vector>

namespace quorvel {

struct TableColumn {
    std::string title;
    SortColumn sort = SortColumn::name;
    // Right-aligned content; the header draws its arrow before the title.
    bool trailing = false;
    double x = 0;
    double width = 0;
    // Extra inset of the header cell from the column's leading edge.
    double headerInset = 0;

    double right() const { return x + width; }
};

namespace TableColumns {

// The apps table narrows while the side panel stands beside it, and keeps the safe column while it is still
// 520 wide.
struct AppsLayout {
    bool compact = false;
    bool showsSafe = true;
    friend bool operator==(const AppsLayout&, const AppsLayout&) = default;
};
inline constexpr double safeColumnFrom = 520;
AppsLayout appsLayout(bool hasSelection, double width);

// Where both tables sit in the pane, so switching between them moves nothing; the right inset narrows while
// the side panel stands beside them.
inline constexpr int insetLeft = 24;
inline constexpr int insetTop = 2;
inline constexpr int insetRight = 28;
inline constexpr int insetRightCompact = 20;

// The apps table: App, What it's doing (not compact), CPU, Memory, Energy (not compact), Safe to quit?
// (when shown). App and Doing share the width the fixed columns leave.
std::vector<TableColumn> apps(double width, bool compact, bool showsSafe);
// The processes table: Process, PID, % CPU, Memory, Threads, User.
std::vector<TableColumn> processes(double width);

// The header's sort chevron: "chevron.up" or "chevron.down" on the sort column, none elsewhere.
std::string arrow(SortColumn column, SortColumn sortColumn, bool ascending);

} // namespace TableColumns

} // namespace quorvel
