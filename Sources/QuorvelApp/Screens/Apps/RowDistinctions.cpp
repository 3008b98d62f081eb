/*
 * Finds the short text that separates rows of the same name. distinctions counts the names and
 * calls its callback only for repeated ones; a Distinguisher has the signature for that callback.
 * It gathers a process's facts and user name, lets distinction choose the text, and keeps the
 * result under the process key. interpreterSubject does the finest work, walking the arguments to
 * find a script or module.
 */
#include "QuorvelApp/Screens/Apps/RowDistinctions.hpp"

#include "QuorvelCore/Grouping/Grouper.hpp"

#include <array>
#include <map>
#include <filesystem>

namespace quorvel::AppsTable {

namespace {

// Options of the common interpreters that take the next argument as their value, which is then no script.
bool takesValue(const std::string& option)
{
    // Only exact matches count: "-W" followed by "ignore" uses up two arguments, while "-Wignore"
    // is one option that already holds its value.
    static const std::array<std::string_view, 8> options{"-W", "-X", "-Q", "-I", "-r", "--require", "--import", "-cp"};
    for (std::string_view known : options)
        if (option == known)
            return true;
    return false;
}

// Programs that only start the next one (env, sudo, nice, timeout): their arguments are settings, values and
// the next command, never a script of theirs, and may carry secrets (env API_KEY=...). Nothing of them is shown.
bool startsAnotherProgram(std::string_view name)
{
    static const std::array<std::string_view, 20> names{"env",   "nice",   "ionice", "nohup",   "setsid", "sudo",   "su",
                                                        "doas",  "runuser", "timeout", "stdbuf", "taskset", "chrt", "xargs",
                                                        "time",  "watch",  "flock",  "script",  "login",  "tmux"};
    for (std::string_view known : names)
        if (name == known)
            return true;
    return false;
}

// The group must have at least one process, since front() is the fallback; distinctions checks
// this before calling. A main pid that is not among the processes also leads to the first one.
const ProcessSample& representative(const AppGroup& group)
{
    if (group.kind == AppGroup::Kind::app && group.mainPID)
        for (const ProcessSample& process : group.processes)
            if (process.pid == *group.mainPID)
                return process;
    return group.processes.front();
}

std::string fileName(const std::string& path)
{
    // "/srv/app/serve.py" gives "serve.py". A path ending in a slash has no file name and is
    // returned whole.
    std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

} // namespace

std::optional<std::string> interpreterSubject(const ProcessSample& process, const std::vector<std::string>& arguments)
{
    // The first argument is taken to be the program itself, so fewer than two means that nothing
    // was handed to it.
    if (!Grouper::isInterpreter(process.name) || startsAnotherProgram(process.name) || arguments.size() < 2)
        return std::nullopt;
    // For python -W ignore /srv/serve.py, i is 1 at "-W", the value at 2 is skipped, and 3 gives
    // "serve.py". The walk ends there, so the script's own arguments are never looked at.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-m" || argument == "-jar")
            return i + 1 < arguments.size() ? std::optional<std::string>(arguments[i + 1]) : std::nullopt;
        // The flag itself is returned, not the code that follows it.
        if (argument == "-c" || argument == "-e" || argument == "--eval")
            return argument;
        // A setting handed to the script (NAME=value) is no script, and may be a secret.
        if (argument == "--" || argument == "-" || argument.find('=') != std::string::npos)
            continue;
        if (argument.starts_with("-")) {
            // If the option is the last argument, this steps past the end, the loop stops and
            // there is no subject.
            if (takesValue(argument))
                ++i;
            continue;
        }
        return fileName(argument);
    }
    return std::nullopt;
}

std::string distinction(const ProcessSample& process, const ProcessFacts& facts, std::uint32_t ownUid,
                        const std::string& userName, const std::string& home)
{
    if (auto subject = interpreterSubject(process, facts.arguments))
        return *subject;
    if (process.uid != ownUid)
        return userName;
    if (!facts.folder)
        return {};
    const std::string& folder = *facts.folder;
    // With home "/home/user", "/home/user/src" becomes "~/src". The added slash keeps
    // "/home/user2" from matching, and leaving out a home of "/" keeps the root folder from being
    // written "~".
    if (!home.empty() && home != "/" && (folder == home || folder.starts_with(home + "/")))
        return "~" + folder.substr(home.size());
    return folder;
}

std::vector<std::string> distinctions(const std::vector<Row>& rows,
                                      const std::function<std::string(const ProcessSample&)>& distinguish)
{
    // The counting needs a pass of its own: in a single pass the first of two equal names would
    // still look unique.
    std::map<std::string, int> groupNames;
    // Children are counted per group, so the same name under two different groups is no clash.
    std::map<std::pair<const AppGroup*, std::string>, int> childNames;
    for (const Row& row : rows) {
        if (row.kind == Row::Kind::group)
            ++groupNames[row.group->name];
        else if (row.kind == Row::Kind::child)
            ++childNames[{row.group, row.process->name}];
    }
    std::vector<std::string> made(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // An empty group is passed over because representative needs a process; its text stays
        // empty.
        if (row.kind == Row::Kind::group && groupNames[row.group->name] > 1 && !row.group->processes.empty())
            made[i] = distinguish(representative(*row.group));
        else if (row.kind == Row::Kind::child && childNames[{row.group, row.process->name}] > 1)
            made[i] = distinguish(*row.process);
    }
    return made;
}

Distinguisher::Distinguisher(Reader reader, std::uint32_t ownUid, UserName userName, std::string home)
    : reader_(std::move(reader)), ownUid_(ownUid), userName_(std::move(userName)), home_(std::move(home))
{
}

std::string Distinguisher::operator()(const ProcessSample& process)
{
    // A text stays as first made for its key, so a later change of working folder does not show
    // until the memory is cleared.
    const ProcessKey key = process.id();
    if (auto known = known_.find(key); known != known_.end())
        return known->second;
    // At 4096 keys a new process empties the whole map and becomes its first entry; the others are
    // read again when next asked about.
    if (known_.size() >= capacity)
        known_.clear();
    // Without a reader the facts are default-constructed, and without a name lookup the number
    // stands in, so uid 501 reads "501".
    const ProcessFacts facts = reader_ ? reader_(process) : ProcessFacts{};
    const std::string user = userName_ ? userName_(process.uid) : std::to_string(process.uid);
    return known_[key] = distinction(process, facts, ownUid_, user, home_);
}

} // namespace quorvel::AppsTable
