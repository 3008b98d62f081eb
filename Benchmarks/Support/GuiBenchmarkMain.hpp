#pragma once
// The main of benchmarks that draw: icons and painting need a GUI application, which BENCHMARK_MAIN does not
// make. It lives on main's stack so Qt is torn down before the static destructors run.

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace quorvel::bench {

inline int runGuiBenchmarks(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace quorvel::bench
