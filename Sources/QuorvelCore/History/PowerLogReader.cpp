// Reading the power log: finding its interval table and the columns we understand, and naming its apps.
#include "Platform/Database/DatabaseConnection.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/History/PowerLogImporter.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

using db::DatabaseConnection;
using db::DatabaseRow;
using db::DatabaseValue;

namespace {

// This table wins wherever it appears in the list; otherwise read() keeps the first table whose
// name contains CoalitionInterval.
constexpr const char* preferredTable = "PLCoalitionAgent_EventInterval_CoalitionInterval";
// Seconds given to an interval whose end is absent or not after its start: a row starting at 1000
// then ends at 1096.
constexpr double missingEndLength = 96;

// One role of the statement: its mapping key (empty when the mapping never lists it), its alias and the
// candidate columns in order of preference. The order is the order of the statement's columns.
struct Role {
    const char* key;
    const char* alias;
    std::vector<const char*> candidates;
};

// Position is a contract here. read() addresses roles by number, chosen[0] to chosen[3] for the
// required columns and values[0] to values[10] for the results, so inserting or moving a role
// means renumbering both.
const std::vector<Role>& roles()
{
    static const std::vector<Role> list{
        {"time", "s", {"timestamp", "timestampStart"}},
        {"cpu", "c", {"cpu_time", "cputime", "cpu_time_s"}},
        {"bundle", "b", {"BundleId", "bundle_id", "BundleID"}},
        {"launchd", "l", {"LaunchdName", "launchd_name", "CoalitionName"}},
        {"end", "e", {"timestampEnd", "timestamp_end"}},
        {"energy", "en", {"energy", "energy_nj"}},
        {"gpu", "g", {"gpu_energy_nj", "gpu_energy"}},
        {"ane", "a", {"ane_energy_nj", "ane_energy"}},
        {"", "r", {"bytesread", "bytes_read"}},
        {"", "w", {"byteswritten", "bytes_written"}},
        {"", "k", {"interrupt_wakeups", "platform_idle_wakeups"}},
    };
    return list;
}

// The table name comes from the outside file: it only ever enters SQL as a quoted identifier.
std::string quotedIdentifier(const std::string& name)
{
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

// A readable regular file; anything else (missing, no permission, a pipe that would block) is unreadable.
bool readableFile(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file passes, in line with the
    // followLinks option used when opening.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// Turning empty text into an absent value lets read() test for a missing name with the optional
// alone and keeps PowerLogRow's rule that names are never empty.
std::optional<std::string> nonEmptyText(const DatabaseValue& value)
{
    auto text = value.text();
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

// The last non-empty part between dots; the whole text when there is none.
std::string lastPart(const std::string& text)
{
    std::string last;
    size_t start = 0;
    // For "a.b." the parts are "a", "b" and an empty one after the last dot. The empty part leaves
    // `last` alone, so the result is "b". A text of dots alone comes back whole.
    while (start <= text.size()) {
        size_t dot = text.find('.', start);
        if (dot == std::string::npos)
            dot = text.size();
        if (dot > start)
            last = text.substr(start, dot - start);
        start = dot + 1;
    }
    return last.empty() ? text : last;
}

bool startsWith(const std::string& text, std::string_view prefix)
{
    // compare clips the range to the text's length, so a text shorter than the prefix simply does
    // not match.
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::string PowerLogImporter::configuredPath(const std::optional<std::string>& environment,
                                             const std::optional<std::string>& setting)
{
    // An empty value counts as unset and falls through to the next source.
    if (environment && !environment->empty())
        return *environment;
    if (setting && !setting->empty())
        return *setting;
    return systemPath;
}

std::string PowerLogImporter::defaultPath(const SettingsStore& settings)
{
    std::optional<std::string> environment;
    // getenv returns null for an unset variable, and a std::string must not be built from null,
    // hence the test before assigning.
    if (const char* value = std::getenv(environmentVariable))
        environment = value;
    return configuredPath(environment, settings.string(settingsKey));
}

// A null guide is replaced by the empty one, so the lookups can use guide_ without a check.
// `flags` is kept by reference and must outlive the importer.
PowerLogImporter::PowerLogImporter(std::shared_ptr<const ProcessGuide> guide, FeatureFlags& flags,
                                   AppResolver resolver, LogSink log)
    : guide_(guide ? std::move(guide) : ProcessGuide::empty()), flags_(flags), resolver_(std::move(resolver)),
      log_(std::move(log))
{
}

void PowerLogImporter::logLine(const std::string& line) const
{
    if (log_)
        log_(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// Works in three steps inside one transaction: pick the table, match its columns to roles(), then
// select and convert the rows. Failures tell apart an unreadable file, a file without an interval
// table and a table without the needed columns.
std::variant<PowerLogImporter::ReadResult, PowerLogFailure> PowerLogImporter::read(const std::string& path,
                                                                                   double since) const
{
    const Failure unreadable{Failure::Kind::unreadable};
    if (!readableFile(path))
        return unreadable;
    db::DatabaseError error;
    DatabaseConnection::Options options;
    options.readOnly = true;
    options.create = false;
    options.busyTimeoutMilliseconds = 5000;
    options.followLinks = true;
    auto connection = DatabaseConnection::open(path, options, error);
    if (!connection)
        return unreadable;
    // A non-empty result is an error. The transaction gives the table list, the column list and
    // the rows one consistent view, even if another process writes to the log meanwhile.
    if (connection->executeScript("BEGIN"))
        return unreadable;
    // Ends the transaction on each return path below. It is declared after `connection`, so it is
    // destroyed first and the connection is still open when COMMIT runs.
    struct EndRead {
        DatabaseConnection& c;
        ~EndRead() { c.executeScript("COMMIT"); }
    } endRead{*connection};

    auto tables = connection->fetchAll("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE "
                                       "'%CoalitionInterval%'");
    if (!tables)
        return unreadable;
    std::optional<std::string> table;
    // The preferred table ends the search at once; until then the first usable name is held as the
    // fallback.
    for (const auto& row : *tables) {
        auto name = row.empty() ? std::nullopt : row[0].text();
        if (!name)
            continue;
        if (*name == preferredTable) {
            table = *name;
            break;
        }
        if (!table)
            table = *name;
    }
    if (!table)
        return Failure{Failure::Kind::tableMissing};

    // The table name is bound here, and quoted below where SQL cannot take it as a value.
    auto columnRows = connection->fetchAll("SELECT name FROM pragma_table_info(?)", {*table});
    if (!columnRows)
        return unreadable;
    std::vector<std::string> columns;
    for (const auto& row : *columnRows)
        if (auto name = row.empty() ? std::nullopt : row[0].text())
            columns.push_back(*name);

    ReadResult result;
    result.mapping["table"] = *table;
    std::vector<std::optional<std::string>> chosen;
    // The first candidate the table has wins, whatever the table's own column order. A role
    // without a match still adds an empty slot, which keeps `chosen` aligned with roles().
    for (const Role& role : roles()) {
        std::optional<std::string> column;
        for (const char* candidate : role.candidates)
            if (std::find(columns.begin(), columns.end(), candidate) != columns.end()) {
                column = candidate;
                break;
            }
        chosen.push_back(column);
        if (column && *role.key)
            result.mapping[role.key] = *column;
    }
    // Time, CPU and at least one of the two names are required. The other columns may be missing
    // and then read as absent values.
    if (!chosen[0] || !chosen[1] || (!chosen[2] && !chosen[3]))
        return Failure{Failure::Kind::columnsMissing};

    // Columns come only from the fixed candidate lists; the one value is bound.
    std::string sql = "SELECT ";
    for (size_t i = 0; i < roles().size(); ++i) {
        if (i)
            sql += ", ";
        // Selecting NULL for a missing column keeps the result positions fixed: values[5] is the
        // energy whether or not the table has a gpu column or any other optional one.
        sql += chosen[i] ? quotedIdentifier(*chosen[i]) : "NULL";
        sql += " AS ";
        sql += roles()[i].alias;
    }
    const std::string start = quotedIdentifier(*chosen[0]);
    sql += " FROM " + quotedIdentifier(*table) + " WHERE " + start + " >= ? ORDER BY " + start;

    // Rows without a numeric start or without either name are skipped, since they can be placed
    // neither in time nor with an app.
    auto failure = connection->query(sql, {since}, [&](const DatabaseRow& values) {
        auto begin = values[0].real();
        if (!begin)
            return true;
        Row row;
        row.start = *begin;
        row.bundleID = nonEmptyText(values[2]);
        row.launchdName = nonEmptyText(values[3]);
        if (!row.bundleID && !row.launchdName)
            return true;
        // A value that is not a number counts as absent.
        double cpu = values[1].real().value_or(0);
        // Negative CPU time becomes 0, and so does NaN, because it fails the comparison.
        row.cpuSeconds = cpu > 0 ? cpu : 0;
        auto end = values[4].real();
        // This keeps `end` after `start`: a start of 500 with an end of 500 becomes 500 to 596.
        row.end = end && *end > row.start ? *end : row.start + missingEndLength;
        // These readings stay optional, so an unrecorded value remains distinct from a recorded
        // zero.
        row.energyNJ = values[5].real();
        row.gpuEnergyNJ = values[6].real();
        row.aneEnergyNJ = values[7].real();
        row.bytesRead = values[8].real();
        row.bytesWritten = values[9].real();
        row.wakeups = values[10].real();
        result.rows.push_back(std::move(row));
        return true;
    });
    // An error partway through discards the rows already collected, so callers get a full result
    // or none.
    if (failure)
        return unreadable;
    return result;
}

// byName() holds indices into entries(); when several share a name, the first one listed is used.
std::optional<GuideEntry> PowerLogImporter::entryNamed(const std::string& processName) const
{
    auto found = guide_->byName().find(processName);
    if (found == guide_->byName().end() || found->second.empty())
        return std::nullopt;
    return guide_->entries()[found->second.front()].filling(processName);
}

// Only the first entry under the name is examined. If its maker is not Apple the result is null,
// even when a later entry under that name is Apple's.
const GuideEntry* PowerLogImporter::appleEntry(const std::string& processName) const
{
    auto found = guide_->byName().find(processName);
    if (found == guide_->byName().end() || found->second.empty())
        return nullptr;
    const GuideEntry& entry = guide_->entries()[found->second.front()];
    return entry.maker == GuideEntry::Maker::apple ? &entry : nullptr;
}

// Tries the most specific source first: the bundle identifier, then the simulator, the guide, the
// Apple prefix and at last the bare launchd name. The key of the returned record is what groups
// rows into one app, so changing a key format splits an app's rows.
AppRecord PowerLogImporter::identity(const Row& row) const
{
    if (row.bundleID) {
        // The resolver may be an empty function, and calling that would throw.
        if (resolver_)
            if (auto app = resolver_(*row.bundleID))
                return {*row.bundleID, app->first, "app", app->second};
        return {*row.bundleID, readableName(*row.bundleID), "app", std::nullopt};
    }
    const std::string launchd = row.launchdName.value_or("");
    // This has to come before the general "com.apple." test below, which these names also match
    // and which would count them as macOS.
    if (startsWith(launchd, "com.apple.CoreSimulator.SimDevice"))
        return {"macos.Simulator", "Simulator", "macos", std::nullopt};
    const std::string name = lastPart(launchd);
    if (const GuideEntry* entry = appleEntry(name)) {
        GuideEntry filled = entry->filling(name);
        // When the entry's own text contains the placeholder, its owner was merely filled in from
        // the process name, so the row goes to macOS rather than to an app of that name. An owner
        // such as "Safari" gives the key "macos.Safari".
        if (filled.belongsTo == "macOS" ||
            entry->belongsTo.find(GuideEntry::appPlaceholder) != std::string::npos)
            return {"macos", tr("macOS"), "macos", std::nullopt};
        return {"macos." + filled.belongsTo, filled.belongsTo, "macos", std::nullopt};
    }
    if (startsWith(launchd, "com.apple."))
        return {"macos", tr("macOS"), "macos", std::nullopt};
    // The key keeps the full launchd name, so "org.a.helper" and "org.b.helper" stay separate apps
    // although both are shown as "helper".
    return {"exe:" + launchd, name, "unknown", std::nullopt};
}

std::string PowerLogImporter::readableName(const std::string& bundleID)
{
    std::string name = lastPart(bundleID);
    std::replace(name.begin(), name.end(), '-', ' ');
    // toupper is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char.
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// The shared "macos" record covers many processes, so its rows are shown under the process's own
// name, from the guide if known. Records such as "macos.Simulator" already name one owner and keep
// it.
std::string PowerLogImporter::label(const Row& row, const AppRecord& app) const
{
    if (app.key == "macos" && row.launchdName) {
        std::string name = lastPart(*row.launchdName);
        if (auto entry = entryNamed(name))
            return entry->displayName;
        return name;
    }
    return app.name;
}

// Absent means the flag is off, the log could not be read or it has no "ane" column. An empty list
// means the log was read but holds no Neural Engine energy since `since`.
std::optional<std::vector<PowerLogImporter::NeuralEngineUse>>
PowerLogImporter::neuralEngineUse(const std::string& path, double since) const
{
    if (!flags_.isOn(FeatureFlag::powerlogImport))
        return std::nullopt;
    auto read = this->read(path, since);
    auto* result = std::get_if<ReadResult>(&read);
    if (!result || !result->mapping.count("ane"))
        return std::nullopt;

    std::vector<NeuralEngineUse> entries;
    std::map<std::string, size_t> byID;
    double total = 0;
    for (const Row& row : result->rows) {
        if (!row.aneEnergyNJ || *row.aneEnergyNJ <= 0)
            continue;
        AppRecord app = identity(row);
        NeuralEngineUse use{app.key, app.name, app.bundlePath, app.kind == "macos", 0, 0};
        // The shared macOS record is split here into one entry per label; without its own id each
        // system process would be added into a single sum.
        if (app.key == "macos") {
            use.name = label(row, app);
            use.id = "macos:" + use.name;
        } else if (app.kind == "app" && !app.bundlePath && row.bundleID &&
                   startsWith(*row.bundleID, "com.apple.")) {
            // An Apple bundle for which no installed path was found is shown under its guide name
            // or last part and marked as system. Its id stays the bundle identifier.
            std::string name = lastPart(*row.bundleID);
            auto entry = entryNamed(name);
            use.name = entry ? entry->displayName : name;
            use.isSystem = true;
        }
        // emplace leaves an existing index alone, so the first row of an id fixes its name and
        // path and later rows only add energy. The index is taken before push_back, which makes it
        // the new entry's position.
        auto [found, added] = byID.emplace(use.id, entries.size());
        if (added)
            entries.push_back(use);
        // Nanojoules to joules: 2,500,000,000 nJ become 2.5 J.
        double joules = *row.aneEnergyNJ / 1e9;
        entries[found->second].joules += joules;
        total += joules;
    }
    // Returning here also keeps the division below from having a zero total.
    if (total <= 0)
        return std::vector<NeuralEngineUse>{};
    // Shares are fractions of the sum over the listed entries: 3 J and 1 J give 0.75 and 0.25.
    for (auto& entry : entries)
        entry.share = entry.joules / total;
    // The largest use comes first; equal ones keep the order in which they first appeared in the
    // log.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const NeuralEngineUse& a, const NeuralEngineUse& b) { return a.joules > b.joules; });
    return entries;
}

} // namespace quorvel
