/*
 * Adds up the agents' token use for the current day from their JSONL logs. read finds the files
 * changed since midnight and hands each to scan, which reads on from the saved offset, cuts the
 * bytes into whole lines and passes them through consume to the parser for the file's kind. The
 * parsers put counts into tokens_ through add and keep per-file facts in FileState, from which the
 * Codex states are rebuilt at the end. files_, seen_ and tokens_ are cleared together, since
 * dropping only the offsets would read lines again into totals that already hold them.
 */
#include "QuorvelCore/Agents/AgentTokenReader.hpp"

#include "QuorvelCore/Agents/InternetDateTime.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quorvel {

namespace {

// Every line worth parsing carries one of these; a byte search is far cheaper than a JSON parse.
constexpr std::string_view usageMark = "\"usage\"";
constexpr std::string_view tokenMark = "\"token_count\"";
constexpr std::string_view metaMark = "\"session_meta\"";
// Left open at the end so that one search finds both "task_started" and "task_complete".
constexpr std::string_view taskMark = "\"task_";

bool contains(std::string_view text, std::string_view mark)
{
    return text.find(mark) != std::string_view::npos;
}

double modifiedAt(const struct stat& info)
{
    return static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
}

// The names are collected and the directory closed before any subfolder is entered, so the
// recursion holds no more than one directory open at a time.
void walk(const std::string& folder, double since, int level, int depth, std::vector<std::string>& found)
{
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    // readdir gives no fixed order. Sorting makes it repeatable which of several files is credited
    // with a message id they share.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = folder + "/" + name;
        struct stat info {};
        // lstat does not follow links, so a link is neither a directory nor a regular file below
        // and drops out; a loop of links cannot trap the walk.
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            // The top folder is level 1, so a depth of 4 reaches files up to three folders below
            // it.
            if (level < depth)
                walk(path, since, level + 1, depth, found);
            continue;
        }
        if (!S_ISREG(info.st_mode) || !name.ends_with(".jsonl") || name.size() == 6)
            continue;
        if (modifiedAt(info) >= since)
            found.push_back(std::move(path));
    }
}

std::optional<CodexLimits::Window> limitsWindow(const json::Value& limits, std::string_view key)
{
    const json::Value* window = json::member(limits, key);
    if (!window || !window->is_object())
        return std::nullopt;
    // A window without a used share is dropped as a whole, while a missing length becomes 0
    // through integer. A share of 130 is held at 100.
    auto used = json::number(*window, "used_percent");
    if (!used)
        return std::nullopt;
    CodexLimits::Window parsed;
    parsed.usedPercent = std::clamp(*used, 0.0, 100.0);
    parsed.minutes = AgentTokenReader::integer(json::member(*window, "window_minutes"));
    parsed.resetsAt = json::number(*window, "resets_at");
    return parsed;
}

} // namespace

std::optional<double> AgentTokenReader::timestampOf(const json::Value& object) const
{
    auto text = json::string(object, "timestamp");
    std::optional<double> at = text ? parseInternetDateTime(*text) : std::nullopt;
    // Relies on now_, which read sets before any line is parsed.
    if (!at || *at < earliestStamp || *at > now_ + latestStampAhead)
        return std::nullopt;
    return at;
}

std::optional<double> AgentTokenReader::date(std::string_view text)
{
    return parseInternetDateTime(text);
}

std::int64_t AgentTokenReader::integer(const json::Value* value)
{
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    if (!value)
        return 0;
    // Tested ahead of the general integer case so that a figure above the signed maximum is held
    // there.
    if (value->is_number_unsigned()) {
        auto raw = value->get<std::uint64_t>();
        return raw > static_cast<std::uint64_t>(most) ? most : static_cast<std::int64_t>(raw);
    }
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float()) {
        double raw = std::trunc(value->get<double>());
        if (std::isnan(raw))
            return 0;
        // 2^63 is exactly representable; anything at or past it is held at the range's ends.
        if (raw >= 9223372036854775808.0)
            return most;
        // The comparison is strict because -2^63 itself fits. Casting a double outside the range
        // would be undefined, so both ends are dealt with before the cast.
        if (raw < -9223372036854775808.0)
            return least;
        return static_cast<std::int64_t>(raw);
    }
    return 0;
}

std::vector<std::string> AgentTokenReader::logs(const std::string& folder, double since, int depth)
{
    std::vector<std::string> found;
    walk(folder, since, 1, depth, found);
    return found;
}

AgentTokens AgentTokenReader::read(double now, const Calendar& calendar)
{
    now_ = now;
    // If the calendar gives no start of day, the UTC day is used: the time is rounded down to a
    // multiple of 86400 seconds.
    double midnight = calendar.startOfDay(now).value_or(std::floor(now / 86400) * 86400);
    std::string day = std::to_string(midnight);
    // Midnight itself identifies the day, so a time zone change that moves it also starts afresh.
    // Offsets return to 0, and the parsers leave out the lines stamped before the new midnight.
    if (day != day_) {
        day_ = day;
        files_.clear();
        seen_.clear();
        tokens_ = AgentTokens();
    }

    constexpr std::string_view projectsFolder = "/.claude/projects/";
    for (const std::string& path : logs(home_ + "/.claude/projects", midnight, 4)) {
        size_t at = path.rfind(projectsFolder);
        if (at == std::string::npos)
            continue;
        size_t start = at + projectsFolder.size();
        size_t end = path.find('/', start);
        // The project key is the first component below the projects folder:
        // "/home/u/.claude/projects/site/a.jsonl" gives "site".
        scan(path, AgentKind::claudeCode, path.substr(start, end == std::string::npos ? end : end - start),
             midnight, calendar);
    }
    // The key starts empty because a Codex path does not supply the folder; codexLine takes it
    // from the session_meta line.
    for (const std::string& path : logs(home_ + "/.codex/sessions", midnight, 5))
        scan(path, AgentKind::codex, "", midnight, calendar);

    rebuildCodexStates();
    return tokens_;
}

void AgentTokenReader::scan(const std::string& path, AgentKind kind, const std::string& key, double midnight,
                            const Calendar& calendar)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO. The type is then checked on the open
    // descriptor, so the check holds for the very file that is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    FileState fresh{0, kind, key, std::nullopt, std::nullopt, std::nullopt};
    auto saved = files_.find(path);
    FileState state = saved == files_.end() ? fresh : saved->second;
    std::uint64_t length = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    if (length < state.offset)
        state = fresh; // truncated or replaced: read it again from the start
    if (length == state.offset) {
        files_[path] = state;
        ::close(fd);
        return;
    }
    if (length - state.offset > unreadLimit) {
        state.offset = length;
        files_[path] = state;
        ::close(fd);
        return;
    }

    // Holds the start of a line whose newline has not been read yet. position runs ahead with each
    // block, while state.offset moves only when a newline is found, so an unfinished line at the
    // end of the file is read again next time.
    std::string pending;
    std::string block(blockBytes, '\0');
    bool skippingLongLine = false;
    std::uint64_t position = state.offset;
    for (;;) {
        ssize_t got = ::pread(fd, block.data(), block.size(), static_cast<off_t>(position));
        // A read error ends the loop just as the end of the file does.
        if (got <= 0)
            break;
        position += static_cast<std::uint64_t>(got);
        std::string_view piece(block.data(), static_cast<size_t>(got));
        size_t lastNewline = piece.rfind('\n');
        if (lastNewline == std::string_view::npos) {
            // The length is tested before appending, so pending stays within lineLimit here
            // however long the line grows.
            if (skippingLongLine || pending.size() + piece.size() > lineLimit) {
                skippingLongLine = true;
                pending.clear();
            } else {
                pending.append(piece);
            }
            continue;
        }
        std::string_view complete = piece.substr(0, lastNewline + 1);
        if (skippingLongLine) {
            // The rest of the over-long line ends at the first newline; it is dropped unread.
            size_t firstNewline = complete.find('\n');
            state.offset = position - static_cast<std::uint64_t>(got) + firstNewline + 1;
            // Lines after that first newline in the same block are still consumed.
            complete.remove_prefix(firstNewline + 1);
            skippingLongLine = false;
            pending.clear();
        }
        // With nothing carried over, the lines are parsed straight from the block without a copy.
        if (pending.empty()) {
            consume(complete, state, midnight, calendar);
        } else {
            pending.append(complete);
            consume(pending, state, midnight, calendar);
            pending.clear();
        }
        // If a block of 50 bytes read from 100 has its last newline at index 39, the offset
        // becomes 150 - 50 + 39 + 1 = 140 and the last 10 bytes go to pending.
        state.offset = position - static_cast<std::uint64_t>(got) + lastNewline + 1;
        pending.assign(piece.substr(lastNewline + 1));
        if (pending.size() > lineLimit) {
            skippingLongLine = true;
            pending.clear();
        }
    }
    if (skippingLongLine)
        state.offset = position; // the tail of the long line is not a line of its own
    // state is a working copy that the line parsers change. Writing it back whole keeps the
    // folder, running total and task state in step with the offset.
    files_[path] = state;
    ::close(fd);
}

void AgentTokenReader::consume(std::string_view lines, FileState& state, double midnight,
                               const Calendar& calendar)
{
    while (!lines.empty()) {
        size_t newline = lines.find('\n');
        std::string_view line = lines.substr(0, newline);
        lines.remove_prefix(newline == std::string_view::npos ? lines.size() : newline + 1);
        if (line.empty())
            continue;
        if (state.kind == AgentKind::codex)
            codexLine(line, state, midnight, calendar);
        else
            claudeLine(line, state, midnight, calendar);
    }
}

void AgentTokenReader::claudeLine(std::string_view line, FileState& state, double midnight,
                                  const Calendar& calendar)
{
    if (!contains(line, usageMark))
        return;
    auto object = json::parse(line, json::Kind::object);
    if (!object || json::string(*object, "type") != "assistant")
        return;
    const json::Value* message = json::member(*object, "message");
    if (!message || !message->is_object())
        return;
    const json::Value* usage = json::member(*message, "usage");
    if (!usage || !usage->is_object())
        return;
    auto at = timestampOf(*object);
    if (!at || *at < midnight)
        return;
    std::int64_t count = 0;
    // Only these three figures count, a missing one as 0: 1200, 300 and 500 give 2000. Limiting
    // each before adding also rules out overflow.
    for (const char* key : {"input_tokens", "cache_creation_input_tokens", "output_tokens"}) {
        std::int64_t figure = integer(json::member(*usage, key));
        if (figure < 0 || figure > lineTokenLimit)
            return;
        count += figure;
    }
    if (count > lineTokenLimit)
        return;
    if (auto id = json::string(*message, "id")) {
        // The id is recorded only after the other checks pass, so a rejected line does not use it
        // up. Lines without an id are counted each time.
        if (!seen_.insert(*id).second)
            return; // counted before, in this file or another
    }
    add(count, AgentKind::claudeCode, state.key, *at, calendar);
}

void AgentTokenReader::codexLine(std::string_view line, FileState& state, double midnight,
                                 const Calendar& calendar)
{
    const std::string key = state.key;
    // Once the folder is known, the meta mark is no longer searched for.
    if (!contains(line, tokenMark) && !contains(line, taskMark) && !(key.empty() && contains(line, metaMark)))
        return;
    auto object = json::parse(line, json::Kind::object);
    if (!object)
        return;
    const json::Value* payload = json::member(*object, "payload");
    if (!payload || !payload->is_object())
        return;
    auto type = json::string(*object, "type");
    auto at = timestampOf(*object);

    if (type == "session_meta") {
        if (auto folder = json::string(*payload, "cwd"))
            state.key = *folder;
        return;
    }
    if (type != "event_msg")
        return;
    auto event = json::string(*payload, "type");
    if (!event)
        return;
    if (*event == "task_started") {
        state.codexState = AgentState::working();
        // Without a plausible time stamp this becomes empty, and rebuildCodexStates then leaves
        // the file out. States are not held to midnight, unlike token counts.
        state.codexStateAt = at;
        return;
    }
    if (*event == "task_complete") {
        state.codexState = AgentState::waitingForYou(at);
        state.codexStateAt = at;
        return;
    }
    if (*event != "token_count")
        return;

    const json::Value* info = json::member(*payload, "info");
    const json::Value* usage = info && info->is_object() ? json::member(*info, "total_token_usage") : nullptr;
    if (usage && usage->is_object()) {
        std::int64_t input = integer(json::member(*usage, "input_tokens"));
        std::int64_t cached = integer(json::member(*usage, "cached_input_tokens"));
        std::int64_t output = integer(json::member(*usage, "output_tokens"));
        // Negating the lowest 64-bit value would overflow, so the highest one stands in for it;
        // the same goes for previous below.
        std::int64_t fresh = saturatingAdd(input, cached == std::numeric_limits<std::int64_t>::min()
                                                      ? std::numeric_limits<std::int64_t>::max()
                                                      : -cached);
        std::int64_t total = saturatingAdd(std::max<std::int64_t>(0, fresh), output);
        std::int64_t previous = state.codexTotal.value_or(0);
        // The log reports a running total, so only the rise counts. Input 1000 with 600 cached and
        // output 50 make 450; after an earlier 300 that adds 150, and a repeat of 450 adds
        // nothing.
        std::int64_t used = saturatingAdd(total, previous == std::numeric_limits<std::int64_t>::min()
                                                     ? std::numeric_limits<std::int64_t>::max()
                                                     : -previous);
        // Stored even when the line is not counted: totals from before midnight become the base
        // for today's first rise, and a total that falls becomes the new base.
        state.codexTotal = total;
        if (at && *at >= midnight && used >= 1 && used <= lineTokenLimit)
            add(used, AgentKind::codex, key, *at, calendar);
    }
    if (const json::Value* limits = json::member(*payload, "rate_limits"))
        codexLimits(*limits, at);
}

void AgentTokenReader::codexLimits(const json::Value& rateLimits, std::optional<double> at)
{
    if (!rateLimits.is_object() || !at)
        return;
    double current =
        tokens_.codexLimits ? tokens_.codexLimits->asOf : -std::numeric_limits<double>::infinity();
    // Files are read in path order, not time order, so an older reading may arrive later and must
    // not replace a newer one. At equal times the one read last stays.
    if (*at < current)
        return;
    CodexLimits limits;
    limits.plan = json::string(rateLimits, "plan_type");
    limits.primary = limitsWindow(rateLimits, "primary");
    limits.secondary = limitsWindow(rateLimits, "secondary");
    limits.asOf = *at;
    tokens_.codexLimits = limits;
}

void AgentTokenReader::add(std::int64_t count, AgentKind kind, const std::string& key, double at,
                           const Calendar& calendar)
{
    if (count <= 0)
        return;
    auto& project = tokens_.byProject[kind][key];
    project = saturatingAdd(project, count);
    // When the calendar gives no hour, the count is still in the project's total but in no hourly
    // figure.
    if (auto hour = calendar.hourOfDay(at)) {
        auto& perHour = tokens_.byHour[kind][*hour];
        perHour = saturatingAdd(perHour, count);
    }
    auto& last = tokens_.lastActivity[kind];
    auto found = last.find(key);
    // Keeps the latest time, since lines from different files can arrive out of time order.
    if (found == last.end() || at > found->second)
        last[key] = at;
}

void AgentTokenReader::rebuildCodexStates()
{
    std::map<std::string, std::pair<double, AgentState>> newest;
    for (const auto& [path, state] : files_) {
        if (state.kind != AgentKind::codex || !state.codexState || !state.codexStateAt || state.key.empty())
            continue;
        auto found = newest.find(state.key);
        // Several sessions may share a folder, and the newest state speaks for it. On a tie the
        // first path in files_ order keeps its place.
        if (found == newest.end() || *state.codexStateAt > found->second.first)
            newest[state.key] = {*state.codexStateAt, *state.codexState};
    }
    // Cleared first so that a folder whose files no longer give a dated state disappears.
    tokens_.codexStates.clear();
    for (const auto& [key, entry] : newest)
        tokens_.codexStates[key] = entry.second;
}

} // namespace quorvel
