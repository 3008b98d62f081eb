/*
 * Turns app groups into the flat row list and works out what an arrow key does to it. rows() drops
 * the groups the search rejects, sorts pointers to the others and writes a group row for each,
 * with child and rest rows after an expanded one. moveSelection() reads a finished list and
 * returns a new state; an expansion it changes shows only once the rows are built again.
 */
#include "QuorvelApp/Screens/Apps/AppsTableRows.hpp"

#include "QuorvelApp/Screens/Apps/SearchQuery.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>

namespace quorvel::AppsTable {

namespace {

// One matching process name keeps the whole group; its other processes are not filtered out of the
// expansion.
bool keeps(const AppGroup& group, const SearchQuery& query)
{
    if (query.isEmpty() || query.matches(group.name))
        return true;
    return std::any_of(group.processes.begin(), group.processes.end(),
                       [&](const ProcessSample& process) { return query.matches(process.name); });
}

// Orders by a key computed once per group; `ascending` turns the key order, never the CPU tie-break.
template <class Key>
void sortByKey(std::vector<const AppGroup*>& groups, bool ascending, Key key)
{
    using Value = decltype(key(*groups.front()));
    std::vector<std::pair<Value, const AppGroup*>> keyed;
    keyed.reserve(groups.size());
    for (const AppGroup* group : groups)
        keyed.emplace_back(key(*group), group);
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        // Descending swaps the operands instead of negating the result, so equal keys still
        // compare as equal and the stable sort keeps their order.
        return ascending ? a.first < b.first : b.first < a.first;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        groups[i] = keyed[i].second;
}

// Five processes are all listed and leave no rest row; six give four child rows and a rest row
// counting two. If the sixth is the selected one, it becomes a fifth child row and the rest row
// counts one.
void appendExpansion(std::vector<Row>& rows, const AppGroup& group, const std::optional<Selection>& selection)
{
    const std::vector<ProcessSample>& processes = group.processes;
    const std::size_t listed = processes.size() <= listedInFull ? processes.size() : listedBeforeRest;
    const ProcessKey* selectedKey = selection ? selection->processKey() : nullptr;
    std::optional<std::size_t> pulledOut;
    for (std::size_t i = 0; i < listed; ++i)
        rows.push_back(Row::of(Row::Kind::child, group, &processes[i]));
    // The search starts after the listed processes, so a selected one among them is not added
    // twice.
    if (selectedKey != nullptr)
        for (std::size_t i = listed; i < processes.size(); ++i)
            if (processes[i].id() == *selectedKey) {
                pulledOut = i;
                rows.push_back(Row::of(Row::Kind::child, group, &processes[i]));
                break;
            }
    Row rest = Row::of(Row::Kind::rest, group);
    for (std::size_t i = listed; i < processes.size(); ++i) {
        // An empty pulledOut equals no index, so nothing is skipped when no process was pulled
        // out.
        if (pulledOut == i)
            continue;
        const ProcessSample& process = processes[i];
        ++rest.count;
        rest.cpu += process.cpuShare.value_or(0);
        rest.memory += process.memory().value_or(0);
        // Watts stay empty until one process has a reading, so unknown energy is not summed to
        // zero, while missing CPU and memory count as zero.
        if (process.watts)
            rest.watts = rest.watts.value_or(0) + *process.watts;
    }
    if (rest.count > 0)
        rows.push_back(rest);
}

} // namespace

std::string Row::identity() const
{
    switch (kind) {
    case Kind::group:
        return "g:" + group->id;
    case Kind::child:
        // The start time tells apart processes that were given the same pid one after another.
        return "p:" + std::to_string(process->pid) + ":" + std::to_string(process->startTime);
    case Kind::rest:
        break;
    }
    return "r:" + group->id;
}

std::optional<Selection> Row::selection() const
{
    switch (kind) {
    case Kind::group:
        return Selection::group(group->id);
    case Kind::child:
        return Selection::process(process->id());
    case Kind::rest:
        break;
    }
    return std::nullopt;
}

Row Row::of(Kind kind, const AppGroup& group, const ProcessSample* process)
{
    Row row;
    row.kind = kind;
    row.group = &group;
    row.process = process;
    row.groupId = group.id;
    if (process != nullptr)
        row.processKey = process->id();
    return row;
}

bool Row::sameIdentity(const Row& other) const
{
    // The group row and the rest row of one group share their groupId; only the kind keeps them
    // apart.
    if (kind != other.kind)
        return false;
    if (kind == Kind::child)
        return processKey == other.processKey;
    return groupId == other.groupId;
}

std::vector<const AppGroup*> sorted(std::vector<const AppGroup*> groups, SortColumn column, bool ascending)
{
    if (groups.empty())
        return groups;
    switch (column) {
    case SortColumn::name:
        sortByKey(groups, ascending, [](const AppGroup& g) { return TextParsing::lowercased(g.name); });
        break;
    case SortColumn::doing:
        sortByKey(groups, ascending, [](const AppGroup& g) { return TextParsing::lowercased(g.doing); });
        break;
    case SortColumn::memory:
        sortByKey(groups, ascending, [](const AppGroup& g) { return g.memory; });
        break;
    case SortColumn::energy:
        // A group without a reading sorts below one at 0: first when ascending, last when
        // descending.
        sortByKey(groups, ascending, [](const AppGroup& g) { return g.watts.value_or(-1); });
        break;
    case SortColumn::safe:
        sortByKey(groups, ascending, [](const AppGroup& g) { return g.safe.label; });
        break;
    case SortColumn::cpu:
    case SortColumn::pid:
    case SortColumn::threads:
    case SortColumn::user:
        std::stable_sort(groups.begin(), groups.end(), [ascending](const AppGroup* a, const AppGroup* b) {
            if (a->cpuShare != b->cpuShare)
                return ascending ? a->cpuShare < b->cpuShare : a->cpuShare > b->cpuShare;
            return a->name < b->name;
        });
        break;
    }
    return groups;
}

std::string chevronLabel(const Row& row, const std::set<std::string>& expanded)
{
    if (row.kind != Row::Kind::group || row.group->processes.size() < 2)
        return {};
    return (expanded.count(row.group->id) ? tr("Collapse ") : tr("Expand ")) + row.group->name;
}

std::vector<Row> rows(const std::vector<AppGroup>& apps, const Options& options)
{
    const SearchQuery query(options.search);
    std::vector<const AppGroup*> kept;
    kept.reserve(apps.size());
    for (const AppGroup& group : apps)
        if (keeps(group, query))
            kept.push_back(&group);
    kept = sorted(std::move(kept), options.sortColumn, options.sortAscending);

    std::vector<Row> result;
    // An expansion adds at most six rows: four listed, one pulled out and the rest row; five
    // listed in full need one fewer.
    result.reserve(kept.size() + options.expanded.size() * (listedInFull + 1));
    for (const AppGroup* group : kept) {
        result.push_back(Row::of(Row::Kind::group, *group));
        if (group->processes.size() >= 2 && options.expanded.count(group->id) > 0)
            appendExpansion(result, *group, options.selection);
    }
    return result;
}

SelectionState moveSelection(ArrowKey key, const std::vector<Row>& rows, SelectionState state)
{
    std::vector<const Row*> targets;
    targets.reserve(rows.size());
    for (const Row& row : rows)
        if (row.kind != Row::Kind::rest)
            targets.push_back(&row);
    // Also keeps targets.size() - 1 below from wrapping around on an empty list.
    if (targets.empty())
        return state;
    // Stays empty when the selected row is not listed, for instance because its group is collapsed
    // or the search dropped it; Up and Down then both go to the first row.
    std::optional<std::size_t> current;
    if (state.selection)
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (targets[i]->selection() == state.selection) {
                current = i;
                break;
            }
    const std::string* selectedGroup = state.selection ? state.selection->groupID() : nullptr;
    switch (key) {
    case ArrowKey::down:
        // Clamped at the last row: with three targets and current at 2, min(3, 2) stays at 2.
        state.selection = targets[current ? std::min(*current + 1, targets.size() - 1) : 0]->selection();
        break;
    case ArrowKey::up:
        state.selection = targets[current && *current > 0 ? *current - 1 : 0]->selection();
        break;
    case ArrowKey::right:
        if (selectedGroup != nullptr)
            state.expanded.insert(*selectedGroup);
        break;
    // On a process the first Left moves to its group and leaves it expanded; a second Left then
    // collapses it.
    case ArrowKey::left:
        if (selectedGroup != nullptr)
            state.expanded.erase(*selectedGroup);
        else if (current && targets[*current]->kind == Row::Kind::child)
            state.selection = Selection::group(targets[*current]->group->id);
        break;
    }
    return state;
}

} // namespace quorvel::AppsTable
