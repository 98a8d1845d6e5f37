// bench-seed COUNT: writes the benchmarks' vault document of COUNT secrets (the fixed seed of
// VaultBenchDocument.h) to standard output in the vault file's JSON form, as the UI host's
// --seed takes it. scripts/compare-peer.sh fills Rovudova's vault with it.

#include "VaultBenchDocument.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc == 2 ? std::atoi(argv[1]) : 0;
    if (count <= 0) {
        std::fputs("usage: bench-seed COUNT\n", stderr);
        return 2;
    }
    const QByteArray json = QJsonDocument(VaultBench::document(count).toJson()).toJson(QJsonDocument::Compact);
    return std::fwrite(json.constData(), 1, size_t(json.size()), stdout) == size_t(json.size()) ? 0 : 1;
}
