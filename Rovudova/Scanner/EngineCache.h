#pragma once

#include "Model/VaultKey.h"
#include "Scanner/NeedleSearch.h"

#include <QByteArray>
#include <QString>

namespace LeakScan {

// The needle engine's compiled database kept in one file between runs and unlocks, so that a
// needle set compiled once (seconds for thousands of values) loads again in milliseconds.
//
// The database holds pieces of the stored values, so the file holds it sealed (AES-256-GCM)
// under a key derived from the vault key, and names what it was compiled from by a digest
// keyed from the vault key as well: without that key the file tells nothing, not even whether
// two files hold the same values. One database is kept, the last one compiled; another needle
// set replaces it. A file that is missing, cut short, changed, sealed under another key or
// made for other needles is no database: the engine compiles, as without a cache.
//
// Immutable and safe on any thread; the keys are given, so it never reaches the vault store.
class SealedEngineCache final : public EngineCache {
public:
    // The largest file read back: far more than 10,000 values compile to.
    static constexpr qint64 largestFile = 256 * 1024 * 1024;

    SealedEngineCache(QString path, QByteArray nameKey, VaultKey sealKey);

    std::optional<QByteArray> find(QByteArrayView source) const override;
    void keep(QByteArrayView source, const QByteArray &database) const override;

private:
    QByteArray nameOf(QByteArrayView source) const;

    QString m_path;
    QByteArray m_nameKey;
    VaultKey m_sealKey;
};

} // namespace LeakScan
