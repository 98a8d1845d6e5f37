#include "Fingerprint.h"
#include "VaultSealing.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

// Sealing and opening a vault of 10,000 realistic secrets, beside a plain QJsonDocument parse
// and serialise of the same document: the ratio open / rawParse is the cost of the model
// (strict decoding, AES-GCM) over raw JSON. Goal: open at most twice the raw parse.
namespace {

constexpr int secretCount = 10000;

QString randomText(QRandomGenerator &random, int length)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-");
    QString out(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        out[i] = alphabet.at(random.bounded(int(alphabet.size())));
    return out;
}

QDateTime someDate(QRandomGenerator &random)
{
    return QDateTime::fromMSecsSinceEpoch(1'600'000'000'000 + qint64(random.bounded(200'000'000)) * 1000 + random.bounded(1000), Qt::UTC);
}

const VaultFile &document()
{
    static const VaultFile doc = [] {
        QRandomGenerator random(42);
        const QStringList providers{QStringLiteral("openai"), QStringLiteral("anthropic"), QStringLiteral("github"),
                                    QStringLiteral("aws"), QStringLiteral("stripe"), QString()};
        const QStringList prefixes{QStringLiteral("sk-proj-"), QStringLiteral("sk-ant-api03-"), QStringLiteral("ghp_"),
                                   QStringLiteral("AKIA"), QStringLiteral("sk_live_"), QString()};
        VaultFile file;
        file.teams = QList<Team>{Team{QStringLiteral("team-1"), QStringLiteral("_owner"), QStringLiteral("Nhóm backend"), true, true, {}}};
        for (int i = 0; i < secretCount; ++i) {
            const int p = i % providers.size();
            Secret s;
            s.id = QUuid::createUuid();
            s.name = QStringLiteral("Khoá %1 số %2").arg(providers.at(p)).arg(i);
            s.envName = i % 3 ? Secret::derivedEnvName(s.name) : QString();
            s.kind = SecretKinds::allCases().at(i % 5);
            s.service = providers.at(p);
            s.value = prefixes.at(p) + randomText(random, 40 + i % 60);
            s.note = i % 4 ? QString() : QStringLiteral("Dùng cho môi trường staging, xoay vòng mỗi quý.");
            s.isFavorite = i % 17 == 0;
            s.createdAt = someDate(random);
            s.updatedAt = someDate(random);
            s.rotatedAt = someDate(random);
            if (i % 2)
                s.rotateEveryDays = 90;
            if (i % 5 == 0)
                s.expiresAt = someDate(random);
            if (i % 3 == 0)
                s.lastCopiedAt = someDate(random);
            if (i % 7 == 0)
                s.lastAgentUseAt = someDate(random);
            if (i % 9 == 0) {
                s.website = QStringLiteral("app%1.example.com").arg(i);
                s.account = QStringLiteral("dev%1@example.com").arg(i);
            }
            if (i % 6 == 3) {
                s.fields = QList<SecretField>{
                    SecretField{QUuid::createUuid(), QStringLiteral("Secret"), QStringLiteral("AWS_SECRET_ACCESS_KEY"), randomText(random, 40), true},
                    SecretField{QUuid::createUuid(), QStringLiteral("Region"), QStringLiteral("AWS_REGION"), QStringLiteral("ap-southeast-1"), false}};
            }
            if (i % 11 == 0)
                s.exposures = {Exposure{QUuid::createUuid(), QStringLiteral("Claude Code"),
                                        QStringLiteral("~/.claude/projects/x/%1.jsonl").arg(i), someDate(random), s.fingerprint(), false}};
            if (i % 13 == 0)
                s.team = file.teams->constFirst().id();
            file.items.append(s);
        }
        for (int i = 0; i < 200; ++i)
            file.tombstones.insert(QUuid::createUuid(), someDate(random));
        for (int i = 0; i < 100; ++i)
            file.dismissedSuggestions.insert(shortFingerprint(QString::number(i)));
        return file;
    }();
    return doc;
}

const VaultKey &key()
{
    static const VaultKey k = *VaultKey::generate();
    return k;
}

const QByteArray &jsonBytes()
{
    static const QByteArray bytes = VaultJson::compactBytes(document().toJson());
    return bytes;
}

void rawParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(jsonBytes()).object().size());
    state.SetBytesProcessed(int64_t(state.iterations()) * jsonBytes().size());
}
BENCHMARK(rawParse)->Unit(benchmark::kMillisecond);

void rawSerialise(benchmark::State &state)
{
    const QJsonDocument doc = QJsonDocument::fromJson(jsonBytes());
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.toJson(QJsonDocument::Compact).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * jsonBytes().size());
}
BENCHMARK(rawSerialise)->Unit(benchmark::kMillisecond);

void openVault(benchmark::State &state)
{
    const QByteArray sealed = sealVaultFile(document(), key()).value();
    for (auto _ : state) {
        Result<VaultFile> opened = openVaultFile(sealed, key());
        if (!opened)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(opened->items.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * sealed.size());
}
BENCHMARK(openVault)->Unit(benchmark::kMillisecond);

void sealVault(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sealVaultFile(document(), key())->size());
    state.SetBytesProcessed(int64_t(state.iterations()) * jsonBytes().size());
}
BENCHMARK(sealVault)->Unit(benchmark::kMillisecond);

// The two parts of openVault apart: strict decoding of parsed JSON, and AES-GCM alone.
void decodeOnly(benchmark::State &state)
{
    const QJsonValue v = QJsonDocument::fromJson(jsonBytes()).object();
    for (auto _ : state)
        benchmark::DoNotOptimize(VaultFile::fromJson(v)->items.size());
}
BENCHMARK(decodeOnly)->Unit(benchmark::kMillisecond);

void decryptOnly(benchmark::State &state)
{
    const QByteArray sealed = sealVaultFile(document(), key()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(VaultSealing::open(sealed, key(), QString(VaultSealing::vaultFileText))->size());
}
BENCHMARK(decryptOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
