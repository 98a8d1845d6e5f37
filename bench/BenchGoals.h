#pragma once

// The speed and memory goals a benchmark measures, one row each: the figure of this run, its
// goal, and their ratio, oriented so that a ratio up to 1 meets the goal whether the goal is a
// ceiling (milliseconds, a multiple of a raw cost) or a floor (a search rate). Each row is
// printed as it is measured and, when ROVUDOVA_BENCH_GOALS names a file (`make bench` sets it),
// appended to that file, from which `make bench` prints the whole table at its end.
//
// A missed goal never fails a benchmark: a wrong result does.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// A figure with as many digits as it deserves: 1234, 56.7, 2.66, 0.294.
inline std::string figure(double value)
{
    char text[32];
    const double size = std::fabs(value);
    std::snprintf(text, sizeof text, size >= 100 ? "%.0f" : size >= 10 ? "%.1f" : size >= 1 ? "%.2f" : "%.3f", value);
    return text;
}

enum class GoalKind { atMost, atLeast };

inline void reportGoal(const std::string &what, double measured, double goal, const std::string &unit,
                       GoalKind kind = GoalKind::atMost, const std::string &note = {})
{
    const double ratio = kind == GoalKind::atMost ? measured / goal : goal / measured;
    const bool meets = ratio <= 1.0;
    const std::string bound = std::string(kind == GoalKind::atMost ? "≤ " : "≥ ") + figure(goal) + " " + unit;
    std::printf("goal: %s: %s %s (goal %s), ratio %s, %s%s%s\n", what.c_str(), figure(measured).c_str(), unit.c_str(),
                bound.c_str(), figure(ratio).c_str(), meets ? "meets" : "MISSES", note.empty() ? "" : "; ", note.c_str());
    std::fflush(stdout);
    if (const char *path = std::getenv("ROVUDOVA_BENCH_GOALS"); path && *path) {
        if (FILE *file = std::fopen(path, "a")) {
            std::fprintf(file, "%s\t%s %s\t%s\t%s\t%s\t%s\n", what.c_str(), figure(measured).c_str(), unit.c_str(), bound.c_str(),
                         figure(ratio).c_str(), meets ? "meets" : "MISSES", note.c_str());
            std::fclose(file);
        }
    }
}

// A row the run could not measure (a peer program or a display missing): it shows in the table
// with the reason, so nobody takes the row for met.
inline void reportUnmeasured(const std::string &what, const std::string &goal, const std::string &reason)
{
    std::printf("goal: %s: not measured (goal %s): %s\n", what.c_str(), goal.c_str(), reason.c_str());
    std::fflush(stdout);
    if (const char *path = std::getenv("ROVUDOVA_BENCH_GOALS"); path && *path) {
        if (FILE *file = std::fopen(path, "a")) {
            std::fprintf(file, "%s\t-\t%s\t-\tNOT MEASURED\t%s\n", what.c_str(), goal.c_str(), reason.c_str());
            std::fclose(file);
        }
    }
}

// A goal over a Google Benchmark of the program: the wall time per iteration of `benchmark`
// (its full name, "buildPage/full:1") in milliseconds, or, with `against`, its ratio to the
// wall time of that other benchmark of the same run.
struct TimeGoal {
    std::string what;
    std::string benchmark;
    double goal = 0;
    std::string against = {};
    std::string note = {};
};

// The console's report, with every run's wall time per iteration kept by name.
class GoalReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // None when the benchmark did not run (filtered out, or it failed).
    const double *milliseconds(const std::string &name) const
    {
        const auto found = m_milliseconds.find(name);
        return found == m_milliseconds.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, double> m_milliseconds;
};

// Goals that are not a plain time or ratio, worked out from the runs.
using GoalsFromRuns = std::function<void(const GoalReporter &)>;

// Runs the program's benchmarks, then reports each goal whose runs took place.
inline void runBenchmarksAgainstGoals(const std::vector<TimeGoal> &goals, const GoalsFromRuns &more = {})
{
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const TimeGoal &goal : goals) {
        const double *measured = reporter.milliseconds(goal.benchmark);
        if (!measured)
            continue;
        if (goal.against.empty()) {
            reportGoal(goal.what, *measured, goal.goal, "ms", GoalKind::atMost, goal.note);
        } else if (const double *base = reporter.milliseconds(goal.against)) {
            reportGoal(goal.what, *measured / *base, goal.goal, "× " + goal.against, GoalKind::atMost, goal.note);
        }
    }
    if (more)
        more(reporter);
}

} // namespace bench
