// quorvel-ask: answers questions typed on the command line, as the Ask screen would, from a live look at this
// machine and a history file.
//
//   quorvel-ask [--history FILE | --fixture-history FILE] [--guide FILE] QUESTION...
//
// Samples the machine twice a second apart (so CPU figures are rates) and answers each question with the
// engine's text, its badge, its sources and its chart points. History is the app's own file when it exists;
// --history reads another one; --fixture-history writes the generated test week (7 days ending now) to FILE
// when FILE does not exist yet, and reads it.

#include "../Support/DeveloperGuide.hpp"
#include "../Support/TerminalText.hpp"
#include "Platform/Bundles/SystemApps.hpp"
#include "QuorvelCore/Ask/AskEngine.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelCore/Localization/LinuxEnglish.hpp"
#include "QuorvelCore/Sampling/Sampler.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "Support/AskHistoryFixture.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

struct Options {
    // Left unset, it makes openHistory use the app's own database file.
    std::optional<std::string> history;
    // True only when the last history flag given was --fixture-history; it lets openHistory create
    // the file.
    bool fixture = false;
    std::string guide;
    std::vector<std::string> questions;
};

// Each argument that is not a flag becomes one question of its own, so a question with spaces has
// to be quoted: `"is it hot" "what now"` gives two questions, while `is it hot` without quotes
// gives three.
std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if ((argument == "--history" || argument == "--fixture-history") && i + 1 < argc) {
            options.history = argv[++i];
            // Both history flags fill the same field, so the last one wins as a whole:
            // `--fixture-history a --history b` reads b and generates nothing.
            options.fixture = argument == "--fixture-history";
        } else if (argument == "--guide" && i + 1 < argc) {
            options.guide = argv[++i];
        } else if (argument.starts_with("--")) {
            // Also catches a known flag with no value after it. A question can therefore not begin
            // with two dashes.
            return std::nullopt;
        } else {
            options.questions.push_back(argument);
        }
    }
    if (options.questions.empty())
        return std::nullopt;
    return options;
}

// The generated week ends at `now`: yesterday is the local day before today, and the last three days were
// recorded live.
bool writeFixture(const std::string& path, double now)
{
    const Calendar& calendar = LocalCalendar::shared();
    testing::AskHistoryShape shape;
    shape.now = now;
    std::optional<double> today = calendar.startOfDay(now);
    // Days are stepped with the calendar because a local day can last 23 or 25 hours when the
    // clocks change; fixed 86400-second days are only the fallback. With `now` on a Wednesday at
    // 15:00, `yesterday` is Tuesday 00:00 and `installed` is Sunday 00:00.
    shape.yesterday = calendar.addingDays(today.value_or(now), -1).value_or(now - 86400);
    shape.installed = calendar.addingDays(today.value_or(now), -3).value_or(now - 3 * 86400);
    return testing::writeAskHistoryFile(path, shape);
}

// Returns null after a message on stderr when the fixture can't be written or the store can't be
// opened. The caller goes on with the null history and still answers.
std::shared_ptr<const HistoryStore> openHistory(const Options& options, double now)
{
    std::string path = options.history.value_or(Identifiers::historyDatabase().string());
    // The order of the tests matters: the fixture is written only when it was asked for and
    // nothing exists at the path, so an existing file is never overwritten.
    if (options.fixture && !std::filesystem::exists(path) && !writeFixture(path, now)) {
        std::fprintf(stderr, "quorvel-ask: couldn't write the fixture history %s\n", path.c_str());
        return nullptr;
    }
    db::DatabaseError error;
    std::unique_ptr<HistoryStore> store = HistoryStore::openReadOnly(path, error);
    if (!store)
        std::fprintf(stderr, "quorvel-ask: no history (%s: %s)\n", path.c_str(), error.message.c_str());
    return store;
}

// The second update of a fresh sampler: the first pass only sets the counters rates are measured from.
std::optional<Sampler::Update> liveUpdate(std::shared_ptr<const ProcessGuide> guide)
{
    SystemApps apps = SystemApps::load();
    Sampler sampler(std::move(guide), FeatureFlags::shared(), Sampler::Options{}, apps.bundles, apps.rules);
    // The callback captures these by reference, and they are destroyed before the sampler, so the
    // sampler is stopped on both the successful and the timed-out path before anything returns.
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<Sampler::Update> updates;
    sampler.setOnUpdate([&](const Sampler::Update& update) {
        std::lock_guard<std::mutex> hold(lock);
        updates.push_back(update);
        arrived.notify_all();
    });
    sampler.setVisible(true);
    sampler.start();
    std::unique_lock<std::mutex> wait(lock);
    // Waits at most 15 seconds. The result is the predicate's last value, so it is false only if
    // fewer than two updates had arrived by then.
    bool second = arrived.wait_for(wait, std::chrono::seconds(15), [&] { return updates.size() >= 2; });
    // Unlocked before stop(), so that a callback waiting for the mutex can finish.
    wait.unlock();
    sampler.stop();
    if (!second)
        return std::nullopt;
    // Every update is kept in order, so index 1 is the second pass even when a third arrived
    // before the stop. It is read without the mutex, which counts on no callback running once
    // stop() has returned.
    return updates[1];
}

// A source that is neither a guide entry nor a history range is labelled as the live look, "now".
std::string kindOf(const AskSource& source)
{
    if (const auto* guide = std::get_if<AskSource::Guide>(&source.kind))
        return "guide " + guide->entryID;
    if (const auto* history = std::get_if<AskSource::History>(&source.kind))
        return "history " + AskEngine::day(history->from, history->to, LocalCalendar::shared()) + " " +
               AskEngine::clock(history->from, LocalCalendar::shared()) + " to " +
               AskEngine::clock(history->to, LocalCalendar::shared());
    return "now";
}

void print(const std::string& question, const AskAnswer& answer, double now)
{
    const Calendar& calendar = LocalCalendar::shared();
    std::printf("Q: %s\nA: %s\n", devtools::terminalText(question).c_str(),
                devtools::terminalText(answer.text).c_str());
    if (!answer.isAnswer)
        std::printf("   (not an answer from this machine's data)\n");
    if (auto badge = answer.badgeLabel())
        std::printf("   badge: %s\n", devtools::terminalText(*badge).c_str());
    // Without a bundle path the last two arguments are empty strings, so the row simply ends after
    // the bracket.
    for (const AskSource& source : answer.sources)
        std::printf("   source: %s [%s]%s%s\n", devtools::terminalText(source.label).c_str(),
                    devtools::terminalText(kindOf(source)).c_str(), source.bundlePath ? " icon " : "",
                    source.bundlePath ? devtools::terminalText(*source.bundlePath).c_str() : "");
    if (const auto& chart = answer.chart) {
        std::printf("   chart: %s (%s), %zu points\n", devtools::terminalText(chart->title).c_str(),
                    devtools::terminalText(chart->peak).c_str(), chart->points.size());
        if (chart->highlight)
            std::printf("   highlight: %s %s to %s\n",
                        AskEngine::day(chart->highlight->from, now, calendar).c_str(),
                        AskEngine::clock(chart->highlight->from, calendar).c_str(),
                        AskEngine::clock(chart->highlight->to, calendar).c_str());
        // Points are packed into rows of at most 110 characters, not counting the indent. With 104
        // characters in `line` and a cell of 11, the sum of 115 is over the limit, so the row is
        // printed and the cell starts the next one.
        std::string line;
        for (const SeriesPoint& point : chart->points) {
            char cell[48];
            // snprintf cuts a longer cell at 47 characters and always ends it with a null, so
            // measuring it as a string below stays within the buffer.
            std::snprintf(cell, sizeof cell, " %s=%.1f", AskEngine::clock(point.date, calendar).c_str(),
                          point.value);
            if (line.size() + std::string_view(cell).size() > 110) {
                std::printf("  %s\n", line.c_str());
                line.clear();
            }
            line += cell;
        }
        // The loop prints a row only when the next cell doesn't fit, so the last row is still
        // waiting here.
        if (!line.empty())
            std::printf("  %s\n", line.c_str());
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    LinuxEnglish::use();
    std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(
            stderr,
            "usage: quorvel-ask [--history FILE | --fixture-history FILE] [--guide FILE] QUESTION...\n");
        return 2;
    }
    std::shared_ptr<const ProcessGuide> guide = devtools::loadDeveloperGuide(options->guide);
    std::optional<Sampler::Update> update = liveUpdate(guide);
    if (!update) {
        std::fprintf(stderr, "quorvel-ask: the sampler gave no second pass\n");
        return 1;
    }
    // The snapshot's own time serves as `now` for the fixture, the engine and the printed days, so
    // they all agree however long the sampling took.
    double now = update->snapshot.at;
    std::shared_ptr<const HistoryStore> history = openHistory(*options, now);
    SharedVerdict verdict = SharedVerdict::from(update->verdict, update->snapshot);
    for (const std::string& question : options->questions) {
        // A new engine for each question, all on the same snapshot, verdict and history.
        AskEngine engine(update->snapshot, verdict, guide, history, now, LocalCalendar::shared());
        print(question, engine.answer(question), now);
    }
    return 0;
}
