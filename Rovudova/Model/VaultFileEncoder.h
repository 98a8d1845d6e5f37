#pragma once

#include "Model/VaultFile.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>

// The vault document as compact JSON, for a store that writes the whole document after every
// change. Each secret's encoding is kept and reused until the owner says the secret changed,
// so saving a large vault encodes the one secret that changed instead of all of them. The
// result parses to exactly what VaultFile::toJson gives (only the order of the top-level keys
// differs). Kept encodings hold secret values: they are wiped when dropped.
class VaultFileEncoder {
public:
    VaultFileEncoder() = default;
    VaultFileEncoder(const VaultFileEncoder &) = delete;
    VaultFileEncoder &operator=(const VaultFileEncoder &) = delete;
    ~VaultFileEncoder() { clear(); }

    // The secret with this identity changed, went or came back: it is encoded afresh.
    void invalidate(const QUuid &id);
    // Forgets every kept encoding, and what priming made or is making.
    void clear();
    qsizetype keptCount() const { return m_encoded.size(); }

    // Encodes these secrets (a loaded vault) on pool threads (primingThreads), so that the
    // first change after a load writes at the cost of a later one instead of encoding every
    // secret on the spot. The next encode takes what the work made, except for secrets
    // invalidated meanwhile; when the work has not finished by then, that encode joins it: it
    // encodes the secrets nobody has taken yet while the pool threads end the batches they
    // hold, and nothing is encoded twice.
    void prime(const QList<Secret> &secrets);
    // Waits until the priming work has finished (for benchmarks and tests).
    void waitForPriming();

    // Called on each pool thread of the priming before it takes a further batch, with the
    // number of batches that thread has encoded so far, so a test can hold them at a known
    // point. Applies to the primings started after it is set.
    using PrimingHook = std::function<void(qsizetype batchesDone)>;
    void setPrimingHook(PrimingHook hook) { m_primingHook = std::move(hook); }
    // Secrets in one batch of the priming.
    static constexpr qsizetype primingBatch = 256;
    // Pool threads a priming of this many secrets starts: half the cores, at most four, and no
    // more than there are batches, so a load leaves room for drawing the list.
    static qsizetype primingThreads(qsizetype secretCount);
    // How many secrets encode and a joined priming encoded on the caller's thread so far.
    qsizetype encodedOnCallerCount() const { return m_encodedOnCaller; }

    QByteArray encode(const VaultFile &document);

private:
    struct Priming;
    // Takes the priming's encodings, finishing its work first when it is still under way.
    void adoptPriming();

    QHash<QUuid, QByteArray> m_encoded;
    std::shared_ptr<Priming> m_priming;
    // Invalidated since the priming started: its encodings of these are out of date.
    QSet<QUuid> m_stale;
    PrimingHook m_primingHook;
    qsizetype m_encodedOnCaller = 0;
};
