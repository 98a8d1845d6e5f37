#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The main() of a benchmark whose work resumes on the Qt event loop, in an application of
// type Application (a QGuiApplication or QApplication for benchmarks that draw).
template <class Application = QCoreApplication>
int runBenchmarksWithEventLoop(int argc, char **argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The same for benchmarks that draw Qt Quick scenes: no display needed, and the software
// renderer, so the figures do not depend on a graphics card.
template <class Application>
int runDrawingBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    return runBenchmarksWithEventLoop<Application>(argc, argv);
}
