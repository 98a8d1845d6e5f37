// A history file as the leak scanner reads it: the pieces before the last are stored values to
// look for, the last is the file. Every search gives the same output, and what it reports
// stands in the file.

#include "FuzzSupport.h"
#include "Scanner/FileSearch.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

bool occurs(const QByteArray &haystack, const QByteArray &needle)
{
    return !needle.isEmpty() && haystack.contains(needle);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir home;
    const QList<QByteArray> parts = Fuzz::pieces(data, size);
    const QByteArray content = parts.last();
    QList<LeakScan::Needle> needles;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        needles.append({QUuid::createUuidV5(QUuid(), QString::number(i % 3)), QStringLiteral("fp"), QString::fromUtf8(parts[i])});

    QFile file(home.filePath(QStringLiteral("history")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        Fuzz::fail("cannot write the history file");
    file.close();

    const ScanSource source{QStringLiteral("s"), QStringLiteral("S"), {QStringLiteral("history")}, {}};
    const LeakScan::StopFlag stop;
    const auto scan = [&](LeakScan::SearchKind kind) {
        return LeakScan::scanFiles(home.path(), {source}, *LeakScan::NeedleSearch::make(needles, kind), {}, {}, stop);
    };
    const LeakScan::ScanOutput reference = scan(LeakScan::SearchKind::reference);
    Fuzz::check(scan(LeakScan::SearchKind::engine) == reference, "the engine's output differs from the reference's");
    Fuzz::check(scan(LeakScan::SearchKind::engineSplit) == reference, "the split engine's output differs from the reference's");

    for (const LeakScan::Hit &hit : reference.hits) {
        bool seen = false;
        for (const LeakScan::Needle &needle : needles) {
            if (needle.id != hit.id)
                continue;
            for (const QByteArray &variant : LeakScan::needleVariants(needle))
                seen = seen || occurs(content, variant);
        }
        Fuzz::check(seen, "a hit for a value that is not in the file");
    }
    for (const LeakScan::Unknown &unknown : reference.unknown) {
        for (const LeakScan::Needle &needle : needles)
            Fuzz::check(unknown.value != needle.value, "a stored value reported as unknown");
        Fuzz::check(occurs(content, unknown.value.toUtf8()) || occurs(content, unknown.value.toLatin1()),
                    "an unknown key that is not in the file");
        Fuzz::check(!LeakScan::isPlaceholder(unknown.value), "a placeholder reported");
    }
    return 0;
}

// The providers' patterns are compiled at first use: pay it before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char sample[] = "hunter2hunter2\x1eghp_0123456789abcdefghijABCDEFGHIJ0123456789 hunter2hunter2";
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(sample), sizeof sample - 1);
    return 0;
}
