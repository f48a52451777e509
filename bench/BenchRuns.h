#pragma once

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <span>

// How much a benchmark runs. As registered, it measures; with RD_BENCH_ONCE
// in the environment each case runs once, and a case with sizes only at the
// smallest: the tests run every benchmark that way for the checks it makes
// of its own results, not for its figures. (Cases that leave the time to
// the library are run once by --benchmark_min_time=0.)
namespace BenchRuns {

inline bool Once()
{
    static const bool once = std::getenv("RD_BENCH_ONCE") != nullptr;
    return once;
}

// For Apply(): runs for at least `Milliseconds` in all.
template <int Milliseconds>
void ForAtLeast(benchmark::internal::Benchmark *b)
{
    if (Once())
        b->Iterations(1);
    else
        b->MinTime(Milliseconds / 1000.0);
}

// For Apply(): runs `Count` times.
template <benchmark::IterationCount Count>
void Times(benchmark::internal::Benchmark *b)
{
    b->Iterations(Once() ? 1 : Count);
}

// The sizes to register, smallest first: all of them, or the first.
template <typename Size>
std::span<const Size> Sizes(std::span<const Size> all)
{
    return Once() ? all.first(1) : all;
}

inline double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Runs the benchmarks the command line names, in a Qt application; false
// when the command line holds arguments no benchmark knows.
inline bool RunAll(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

} // namespace BenchRuns
