/*
 * Times character counting, regex search and canonical comparison on Vietnamese text, the first
 * two over 100 and 10,000 generated lines.
 */
#include "Support/IcuRegex.h"
#include "Support/Text.h"

#include <benchmark/benchmark.h>

namespace {

QString sample(int repeat)
{
    QString text;
    for (int i = 0; i < repeat; ++i)
        text += QStringLiteral("export OPENAI_API_KEY=\"sk-proj-abc%1def\" # khoá của Việt 👍🏽\n").arg(i);
    return text;
}

void characterCount(benchmark::State &state)
{
    const QString text = sample(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Text::characterCount(text));
    // QString stores UTF-16, two bytes per code unit.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(characterCount)->Arg(100)->Arg(10000);

void regexAllMatches(benchmark::State &state)
{
    // Static, so the pattern is built once though the library may call this function repeatedly.
    static const IcuRegex key(QStringLiteral("sk-proj-[A-Za-z0-9]{6,}"));
    const QString text = sample(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(key.allMatches(text).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(regexAllMatches)->Arg(100)->Arg(10000);

void canonicalEqual(benchmark::State &state)
{
    // Circumflex before dot below reverses canonical order, so comparing must reorder the marks.
    const QString a = QStringLiteral("Vi\u0065\u0302\u0323t Nam OPENAI_API_KEY");
    const QString b = QStringLiteral("Việt Nam OPENAI_API_KEY");
    for (auto _ : state)
        benchmark::DoNotOptimize(Text::canonicallyEqual(a, b));
}
BENCHMARK(canonicalEqual);

} // namespace

BENCHMARK_MAIN();
