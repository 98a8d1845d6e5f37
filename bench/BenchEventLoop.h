#pragma once

#include "BenchGoals.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The main() of a benchmark whose work resumes on the Qt event loop, in an application of
// type Application (a QGuiApplication or QApplication for benchmarks that draw); the goals
// are reported after the runs.
template <class Application = QCoreApplication>
int runBenchmarksWithEventLoop(int argc, char **argv, const std::vector<bench::TimeGoal> &goals = {},
                               const bench::GoalsFromRuns &more = {})
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::runBenchmarksAgainstGoals(goals, more);
    benchmark::Shutdown();
    return 0;
}

// The same for benchmarks that draw Qt Quick scenes: no display needed, and the software
// renderer, so the figures do not depend on a graphics card.
template <class Application>
int runDrawingBenchmarks(int argc, char **argv, const std::vector<bench::TimeGoal> &goals = {},
                         const bench::GoalsFromRuns &more = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    return runBenchmarksWithEventLoop<Application>(argc, argv, goals, more);
}
