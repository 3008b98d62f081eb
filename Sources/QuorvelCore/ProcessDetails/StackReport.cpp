/*
 * Samples the threads of a process through procfs for a set time and turns the counts into text.
 * take lists the task directory again in each round and adds what it reads to one ThreadTally per
 * thread id, so a thread that starts or ends midway still appears if a round caught it. The
 * helpers clean up and translate the raw file contents before they are counted.
 */
#include "QuorvelCore/ProcessDetails/StackReport.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "Platform/Process/ProcessSignals.hpp"

#include <chrono>
#include <map>
#include <thread>

namespace quorvel::StackReport {

namespace {

struct ThreadTally {
    std::string name;
    std::map<std::string, int> states;
    std::map<std::string, int> waits;
    std::string stack;
};

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// The state letter after the last ")" of a stat line.
std::string stateOf(const std::string& stat)
{
    // The name inside the parentheses may itself hold ")", so the search runs from the right: "12
    // (a) b) S 1" gives S. An empty text, as when the read failed, gives "?".
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return "?";
    return std::string(1, stat[close + 2]);
}

std::string stateName(const std::string& letter)
{
    static const std::map<std::string, std::string> names = {
        {"R", "running"},         {"S", "sleeping"}, {"D", "waiting on a device"}, {"T", "stopped"},
        {"t", "stopped by a tracer"}, {"Z", "ended"}, {"I", "idle"},
    };
    auto found = names.find(letter);
    return found == names.end() ? letter : found->second;
}

} // namespace

std::optional<std::string> take(const ProcessKey& key, const Options& options)
{
    if (!ProcessSignals::isRunning(key.pid, key.start))
        return std::nullopt;
    std::filesystem::path tasks = options.procRoot / std::to_string(key.pid) / "task";
    // Keyed by the id as text, so the report lists thread 1000 before thread 999.
    std::map<std::string, ThreadTally> threads;
    int rounds = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
            std::string id = entry.path().filename().string();
            ThreadTally& tally = threads[id];
            if (tally.name.empty())
                tally.name = trimmed(sysfile::readWhole((entry.path() / "comm").string(), 65536).value_or("?"));
            std::string stat = sysfile::readWhole((entry.path() / "stat").string(), 65536).value_or("");
            tally.states[stateName(stateOf(stat))]++;
            std::string wait = trimmed(sysfile::readWhole((entry.path() / "wchan").string(), 65536).value_or(""));
            tally.waits[wait.empty() || wait == "0" ? "(running or not waiting)" : wait]++;
            // Tried again in each round until a read gives something, then kept: the report shows
            // the first stack seen, not the latest.
            if (tally.stack.empty())
                tally.stack = trimmed(sysfile::readWhole((entry.path() / "stack").string(), 65536).value_or(""));
        }
        // A task directory that cannot be opened ends the sampling, but the rounds already counted
        // are still reported.
        if (error)
            break;
        ++rounds;
        // The pause comes on top of the reading time, so 3 seconds at 0.01 give at most about 300
        // rounds.
        std::this_thread::sleep_for(std::chrono::duration<double>(options.interval));
    }
    if (rounds == 0)
        return std::nullopt;

    std::string report = "Process " + std::to_string(key.pid) + ", " + std::to_string(threads.size()) +
                         " threads, " + std::to_string(rounds) + " looks over " +
                         std::to_string(static_cast<int>(options.seconds)) + " seconds\n";
    for (const auto& [id, tally] : threads) {
        report += "\nThread " + id + " (" + tally.name + ")\n";
        for (const auto& [state, count] : tally.states)
            report += "  " + std::to_string(count) + " x " + state + "\n";
        for (const auto& [wait, count] : tally.waits)
            report += "  " + std::to_string(count) + " x waiting in " + wait + "\n";
        if (!tally.stack.empty()) {
            std::string indented = tally.stack;
            // The step of 5 passes the newline and the four spaces just written; without it the
            // same newline would be found again without end.
            for (std::size_t at = 0; (at = indented.find('\n', at)) != std::string::npos; at += 5)
                indented.replace(at, 1, "\n    ");
            report += "  kernel stack:\n    " + indented + "\n";
        }
    }
    return report;
}

} // namespace quorvel::StackReport
