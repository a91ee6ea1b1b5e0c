// The main of a benchmark program that needs a QApplication (windows,
// fonts, the offscreen platform). The application lives for the whole run
// and goes last: whatever the benchmarks keep between runs (a main window, a
// map) registers its release with AtBenchmarkEnd and is freed while Qt is
// still there, not by the static destructors after main returns.
#pragma once
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

inline std::vector<std::function<void()>>& BenchmarkEndActions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}

// Runs Action once the benchmarks are done, before the QApplication goes;
// the last registered runs first.
inline void AtBenchmarkEnd(std::function<void()> Action)
{
    BenchmarkEndActions().push_back(std::move(Action));
}

// One T made at the first call and kept for the run, freed by
// AtBenchmarkEnd while the application is still there.
template <class T>
T& KeptForRun()
{
    static T* kept = [] {
        auto* made = new T;
        AtBenchmarkEnd([made] { delete made; });
        return made;
    }();
    return *kept;
}

inline int RunBenchmarksWithApplication(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::RunSpecifiedBenchmarks();
    auto& actions = BenchmarkEndActions();
    while (!actions.empty()) {
        auto action = std::move(actions.back());
        actions.pop_back();
        action();
    }
    benchmark::Shutdown();
    return 0;
}

#define KVX_BENCHMARK_MAIN_WITH_APPLICATION()                   \
    int main(int argc, char** argv)                             \
    {                                                           \
        return RunBenchmarksWithApplication(argc, argv);        \
    }
