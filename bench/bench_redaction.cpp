#include "Agent/Redaction.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

// redactSecrets over 256 KiB of command output with 1,000 stored secrets, each with every form
// a program may print it in (a quarter of them passwords with marks and Vietnamese letters,
// which have percent, JSON and shell forms of their own), about 30 of them printed somewhere
// in the output, in any form. Goal: ≤ 5 ms, redaction list included.
namespace {

QString randomText(QRandomGenerator &random, int length)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out += alphabet.at(random.bounded(int(alphabet.size())));
    return out;
}

QList<EnvPair> storedPairs()
{
    QRandomGenerator random(11);
    QList<EnvPair> pairs;
    for (int i = 0; i < 1000; ++i) {
        const QString value = i % 4 == 0
            ? QStringLiteral("Mật/khẩu+\"") + randomText(random, 8 + i % 12) + QStringLiteral("'\\ đ%1").arg(i)
            : QStringLiteral("sk-") + randomText(random, 20 + i % 40);
        pairs.append({QStringLiteral("KEY_%1").arg(i), value});
    }
    return pairs;
}

QString output(const QList<EnvPair> &pairs, qsizetype bytes)
{
    QRandomGenerator random(12);
    const QStringList lines = {
        QStringLiteral("npm WARN deprecated inflight@1.0.6: This module is not supported, and leaks memory."),
        QStringLiteral("  ✓ client › reads the token from the environment (12 ms)"),
        QStringLiteral("Đã tải 214 gói trong 3,2 giây; không có lỗ hổng nào được tìm thấy."),
        QStringLiteral("{\"level\":\"info\",\"msg\":\"request done\",\"status\":200,\"path\":\"/v1/models\",\"ms\":84}"),
        QStringLiteral("HTTP/1.1 200 OK\r\ncontent-type: application/json; charset=utf-8"),
    };
    QString text;
    while (text.toUtf8().size() < bytes) {
        if (random.bounded(60) == 0) {
            const QStringList forms = Redaction::valueForms(pairs.at(random.bounded(int(pairs.size()))).value);
            text += forms.at(random.bounded(int(forms.size())));
            text += u'\n';
        }
        text += lines.at(random.bounded(int(lines.size()))) + u'\n';
    }
    return text;
}

void BM_RedactSecrets(benchmark::State &state)
{
    const QList<EnvPair> pairs = storedPairs();
    const QString text = output(pairs, 256 * 1024);
    qsizetype replaced = 0;
    for (auto _ : state) {
        const QString redacted = Redaction::redactSecrets(text, pairs);
        replaced = redacted.count(QChar(0x00AB));
        benchmark::DoNotOptimize(redacted);
    }
    state.counters["replaced"] = double(replaced);
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_RedactSecrets)->Unit(benchmark::kMillisecond);

void BM_TruncateOutput(benchmark::State &state)
{
    const QString text = output(storedPairs(), 256 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(Redaction::truncateOutput(text, 65536));
}
BENCHMARK(BM_TruncateOutput)->Unit(benchmark::kMicrosecond);

} // namespace


BENCHMARK_MAIN();
