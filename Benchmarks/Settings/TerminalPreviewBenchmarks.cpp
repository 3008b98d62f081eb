// One draw of the terminal preview builds the two answers from scratch: the answers object over the newest
// pass the model keeps, "quorvel status" and "quorvel why", cut into the shown lines. Measured on a busy machine of 600
// processes in 120 app groups (the target is under 2 ms per draw), and on a far bigger one of 8,000 in 1,600.

#include "CLI/AnswersTestSupport.hpp"
#include "QuorvelApp/Settings/SettingsText.hpp"
#include "QuorvelCore/Ask/SharedVerdict.hpp"

#include <benchmark/benchmark.h>

namespace quorvel {
namespace {

Snapshot busyMachine(int groups)
{
    std::vector<AppGroup> apps;
    std::int32_t pid = 1000;
    for (int group = 0; group < groups; ++group) {
        std::vector<ProcessSample> processes;
        for (int i = 0; i < 5; ++i)
            processes.push_back(testing::process(pid++, "worker" + std::to_string(group) + "-" + std::to_string(i),
                                                 0.5 + (group % 17) * 1.5, (50ull + group) << 20));
        apps.push_back(testing::row("App " + std::to_string(group), 0.2 + (group % 13) * 0.4, std::move(processes)));
    }
    Snapshot snapshot = testing::snapshot(std::move(apps));
    snapshot.system.battery = testing::battery(64, true);
    return snapshot;
}

void TerminalPreviewDraw(benchmark::State& state)
{
    const auto snapshot = std::make_shared<const Snapshot>(busyMachine(static_cast<int>(state.range(0))));
    const Verdict verdict = Verdict::starting();
    const std::shared_ptr<const ProcessGuide> guide = ProcessGuide::empty();
    std::size_t lines = 0;
    for (auto _ : state) {
        const MacAnswers answers(snapshot, verdict, SharedVerdict::from(verdict, *snapshot), guide);
        const SettingsText::TerminalLines shown =
            SettingsText::terminalLines(answers.status().text, answers.why().text);
        lines += shown.status.size() + shown.why.size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["processes"] = static_cast<double>(snapshot->processCount);
    benchmark::DoNotOptimize(lines);
}
BENCHMARK(TerminalPreviewDraw)->Arg(120)->Arg(1600)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvel

BENCHMARK_MAIN();
