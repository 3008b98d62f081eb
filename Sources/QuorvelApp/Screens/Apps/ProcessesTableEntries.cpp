/*
 * Flattens the groups into one list of entries, filters it, sorts it in place, and turns a single
 * process into its cell texts. An entry is just two pointers into `apps`, so that vector must stay
 * alive and unchanged for as long as the entries are used. A missing figure is replaced by a low
 * number for sorting, while a missing CPU or thread count is shown as a dash.
 */
#include "QuorvelApp/Screens/Apps/ProcessesTableEntries.hpp"

#include "QuorvelApp/Screens/Apps/AppsTableCells.hpp"
#include "QuorvelApp/Screens/Apps/SearchQuery.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <optional>

namespace quorvel::ProcessesTable {

namespace {

// The process id a query names exactly, as its decimal text: "51" names pid 51, "051" names none.
std::optional<std::int32_t> pidNamed(const std::string& query)
{
    // Ten digits are as many as INT32_MAX has, and the cap also keeps std::stoll from throwing:
    // the largest text let through, 9999999999, fits a long long.
    if (query.empty() || query.size() > 10 || !std::all_of(query.begin(), query.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    const long long value = std::stoll(query);
    // 2147483648 passes the length check and is refused here. Comparing the number's own text with
    // the query refuses leading zeros, while a lone "0" is accepted.
    if (value > INT32_MAX || std::to_string(value) != query)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Sorts the entries themselves by a key read from each process: no copies of names or keyed pairs, so a
// large list sorts without allocating more than the sort's own buffer.
template <class Less>
void sortBy(std::vector<Entry>& entries, bool ascending, Less less)
{
    // Descending order swaps the arguments instead of reversing the list, so entries with equal
    // keys keep their incoming order both ways: pids 7 and 9 of the same user stay 7, 9.
    if (ascending)
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry& a, const Entry& b) { return less(*a.process, *b.process); });
    else
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry& a, const Entry& b) { return less(*b.process, *a.process); });
}

// The names compared as their lower-cased bytes (the same order as comparing lower-cased copies).
bool nameBefore(const ProcessSample& a, const ProcessSample& b)
{
    // ASCII letters only, as the lower-casing of the C locale does; other bytes compare as they are.
    const auto lower = [](char c) {
        // Unsigned, so that bytes of 0x80 and above sort after ASCII; as a signed char they would
        // be negative and come first.
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
    };
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [&](char x, char y) { return lower(x) < lower(y); });
}

std::uint64_t memoryKey(const ProcessSample& p)
{
    // Unknown memory ties with a measured 0, so it comes first in ascending order and last in
    // descending.
    return p.memory().value_or(0);
}

void sortByCPU(std::vector<Entry>& entries, bool ascending)
{
    // Equal CPU: the lower pid first in both directions.
    std::stable_sort(entries.begin(), entries.end(), [ascending](const Entry& a, const Entry& b) {
        // An unknown CPU counts as -1 rather than 0, which keeps it apart from an idle process:
        // below it when ascending, after it when descending.
        const double x = a.process->cpuOfOneCore.value_or(-1);
        const double y = b.process->cpuOfOneCore.value_or(-1);
        if (x != y)
            return ascending ? x < y : x > y;
        return a.process->pid < b.process->pid;
    });
}

} // namespace

// A search for "51" keeps the process with pid 51 and any whose name contains "51", but not pid
// 510. The group's name is not consulted, and a search that trims to nothing keeps every process.
std::vector<Entry> entries(const std::vector<AppGroup>& apps, std::string_view search, SortColumn column,
                           bool ascending)
{
    const SearchQuery query(search);
    // Empty unless the query is a plain number. A pid never equals an empty optional, so a word is
    // matched against names alone.
    const std::optional<std::int32_t> pid = pidNamed(query.trimmed());
    std::vector<Entry> result;
    std::size_t total = 0;
    for (const AppGroup& group : apps)
        total += group.processes.size();
    // The total is an upper bound, so filling the list needs one allocation however many processes
    // the filter lets through.
    result.reserve(total);
    for (const AppGroup& group : apps)
        for (const ProcessSample& process : group.processes)
            if (query.isEmpty() || process.pid == pid || query.matches(process.name))
                result.push_back({&process, &group});
    if (result.empty())
        return result;
    switch (column) {
    case SortColumn::name:
        sortBy(result, ascending, nameBefore);
        break;
    case SortColumn::pid:
        sortBy(result, ascending, [](const ProcessSample& a, const ProcessSample& b) { return a.pid < b.pid; });
        break;
    case SortColumn::memory:
        sortBy(result, ascending,
               [](const ProcessSample& a, const ProcessSample& b) { return memoryKey(a) < memoryKey(b); });
        break;
    case SortColumn::threads:
        sortBy(result, ascending, [](const ProcessSample& a, const ProcessSample& b) {
            return a.threads.value_or(0) < b.threads.value_or(0);
        });
        break;
    case SortColumn::user:
        // Users are ordered by number, not by the name shown: uid 0 comes before uid 501 whatever
        // they are called.
        sortBy(result, ascending, [](const ProcessSample& a, const ProcessSample& b) { return a.uid < b.uid; });
        break;
    // The doing, energy and safe columns have no cell in this table, so a sort left on one of them
    // falls back to CPU.
    case SortColumn::cpu:
    case SortColumn::doing:
    case SortColumn::energy:
    case SortColumn::safe:
        sortByCPU(result, ascending);
        break;
    }
    return result;
}

Cells cells(const ProcessSample& process)
{
    Cells cells;
    cells.name = process.name;
    cells.pid = std::to_string(process.pid);
    // A measured 0 is formatted as a number and only an unmeasured CPU becomes a dash, so the two
    // can be told apart.
    cells.cpu = process.cpuOfOneCore ? Format::oneDecimalIn(*process.cpuOfOneCore, Format::locale())
                                     : std::string(AppsTable::enDash);
    cells.memory = AppsTable::memoryText(process);
    cells.threads = process.threads ? trf("%lld", static_cast<long long>(*process.threads))
                                    : std::string(AppsTable::enDash);
    return cells;
}

std::string spokenLabel(const Cells& cells, const std::string& user)
{
    std::string label;
    for (const std::string* text : {&cells.name, &cells.pid, &cells.cpu, &cells.memory, &cells.threads, &user}) {
        // Skipping an empty text before adding the separator avoids a doubled or trailing ", "
        // when, for instance, the user has no name.
        if (text->empty())
            continue;
        if (!label.empty())
            label += ", ";
        label += *text;
    }
    return label;
}

} // namespace quorvel::ProcessesTable
