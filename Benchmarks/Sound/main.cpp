/*
 * Runs the registered benchmarks through the shared GUI entry point.
 */
#include "../Support/GuiBenchmarkMain.hpp"

int main(int argc, char** argv)
{
    return quorvel::bench::runGuiBenchmarks(argc, argv);
}
