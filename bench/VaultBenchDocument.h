#pragma once

#include "Model/Fingerprint.h"
#include "Model/VaultFile.h"
#include "Model/VaultKey.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <map>

#include <benchmark/benchmark.h>

// The vault the benchmarks share: 10,000 realistic secrets (a fixed seed, so every run and
// every program sees the same document; other sizes for the scaling rows), and the raw
// QJsonDocument parse and serialise of it that the vault's own costs are measured against.
namespace VaultBench {

constexpr int secretCount = 10000;

inline QString randomText(QRandomGenerator &random, int length)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-");
    QString out(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        out[i] = alphabet.at(random.bounded(int(alphabet.size())));
    return out;
}

inline QDateTime someDate(QRandomGenerator &random)
{
    return QDateTime::fromMSecsSinceEpoch(1'600'000'000'000 + qint64(random.bounded(200'000'000)) * 1000 + random.bounded(1000), Qt::UTC);
}

inline VaultFile makeDocument(int count)
{
    {
        QRandomGenerator random(42);
        const QStringList providers{QStringLiteral("openai"), QStringLiteral("anthropic"), QStringLiteral("github"),
                                    QStringLiteral("aws"), QStringLiteral("stripe"), QString()};
        const QStringList prefixes{QStringLiteral("sk-proj-"), QStringLiteral("sk-ant-api03-"), QStringLiteral("ghp_"),
                                   QStringLiteral("AKIA"), QStringLiteral("sk_live_"), QString()};
        VaultFile file;
        file.teams = QList<Team>{Team{QStringLiteral("team-1"), QStringLiteral("_owner"), QStringLiteral("Nhóm backend"), true, true, {}}};
        for (int i = 0; i < count; ++i) {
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
    }
}

// Made once per size and kept; the benchmarks' own size by default.
inline const VaultFile &document(int count = secretCount)
{
    static std::map<int, VaultFile> made;
    auto found = made.find(count);
    if (found == made.end())
        found = made.emplace(count, makeDocument(count)).first;
    return found->second;
}

inline const VaultKey &key()
{
    static const VaultKey k = *VaultKey::generate();
    return k;
}

inline const QByteArray &jsonBytes(int count = secretCount)
{
    static std::map<int, QByteArray> made;
    auto found = made.find(count);
    if (found == made.end())
        found = made.emplace(count, VaultJson::compactBytes(document(count).toJson())).first;
    return found->second;
}

// The raw costs take the document's size as their argument (Arg(secretCount)).
inline void rawParse(benchmark::State &state)
{
    const QByteArray &bytes = jsonBytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes).object().size());
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

inline void rawSerialise(benchmark::State &state)
{
    const QByteArray &bytes = jsonBytes(int(state.range(0)));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.toJson(QJsonDocument::Compact).size());
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

} // namespace VaultBench
