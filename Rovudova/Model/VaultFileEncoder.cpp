#include "Model/VaultFileEncoder.h"

#include "Model/VaultJson.h"

#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Only the last holder wipes: data() on shared bytes would wipe a private copy instead.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty() && bytes.isDetached())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
}

void wipeAll(QHash<QUuid, QByteArray> &encoded)
{
    for (QByteArray &bytes : encoded)
        wipe(bytes);
    encoded.clear();
}

} // namespace

// Shared by the encoder and the pool threads, which may outlive the encoder: whoever holds it
// last wipes what was made. The secrets are split in batches that any of the threads takes in
// turn, so the encoder can join unfinished work instead of starting it again.
struct VaultFileEncoder::Priming {
    explicit Priming(const QList<Secret> &list)
        : secrets(list), made(size_t(list.size())), batchesLeft((list.size() + primingBatch - 1) / primingBatch)
    {
    }
    ~Priming()
    {
        for (QByteArray &bytes : made)
            wipe(bytes);
        wipeAll(encoded);
    }
    Priming(const Priming &) = delete;
    Priming &operator=(const Priming &) = delete;

    // Encodes batches until none is left to take; gives the number of secrets this thread
    // encoded. The thread that ends the last batch gathers the encodings.
    qsizetype work(const PrimingHook &hook);

    // A copy: the store's own list may change meanwhile. Read only.
    const QList<Secret> secrets;
    // One slot per secret, written only by the thread that took its batch, read once every
    // batch is done (the count below, under the mutex, orders the two).
    std::vector<QByteArray> made;
    std::atomic<qsizetype> nextBatch{0};
    // A lock or a reload: no need to finish the work.
    std::atomic<bool> dropped{false};

    std::mutex mutex;
    std::condition_variable finished;
    qsizetype batchesLeft;
    bool done = false;
    QHash<QUuid, QByteArray> encoded;

private:
    void gather();
};

qsizetype VaultFileEncoder::Priming::work(const PrimingHook &hook)
{
    const qsizetype count = secrets.size();
    qsizetype encodedHere = 0;
    for (qsizetype batches = 0;; ++batches) {
        if (hook)
            hook(batches);
        if (dropped.load())
            break;
        const qsizetype from = nextBatch.fetch_add(1) * primingBatch;
        if (from >= count)
            break;
        const qsizetype to = std::min(count, from + primingBatch);
        for (qsizetype i = from; i < to; ++i)
            made[size_t(i)] = VaultJson::compactBytes(secrets.at(i).toJson());
        encodedHere += to - from;
        bool last = false;
        {
            const std::lock_guard lock(mutex);
            last = --batchesLeft == 0;
        }
        if (last)
            gather();
    }
    return encodedHere;
}

void VaultFileEncoder::Priming::gather()
{
    QHash<QUuid, QByteArray> byId;
    if (!dropped.load()) {
        byId.reserve(secrets.size());
        // Two secrets under one identity are encoded each at every save, never kept.
        QSet<QUuid> twice;
        for (qsizetype i = 0; i < secrets.size(); ++i) {
            const QUuid &id = secrets.at(i).id;
            if (byId.contains(id))
                twice.insert(id);
            else
                byId.insert(id, std::exchange(made[size_t(i)], {}));
        }
        for (const QUuid &id : std::as_const(twice)) {
            QByteArray bytes = byId.take(id);
            wipe(bytes);
        }
    }
    const std::lock_guard lock(mutex);
    encoded = std::move(byId);
    done = true;
    finished.notify_all();
}

void VaultFileEncoder::invalidate(const QUuid &id)
{
    QByteArray dropped = m_encoded.take(id);
    wipe(dropped);
    if (m_priming)
        m_stale.insert(id);
}

void VaultFileEncoder::clear()
{
    wipeAll(m_encoded);
    // The pool threads stop at their next batch; the last holder wipes what they made.
    if (const std::shared_ptr<Priming> priming = std::exchange(m_priming, nullptr))
        priming->dropped = true;
    m_stale.clear();
}

void VaultFileEncoder::prime(const QList<Secret> &secrets)
{
    clear();
    if (secrets.isEmpty())
        return;
    auto priming = std::make_shared<Priming>(secrets);
    m_priming = priming;
    for (qsizetype i = primingThreads(secrets.size()); i > 0; --i)
        QThreadPool::globalInstance()->start([priming, hook = m_primingHook] { priming->work(hook); });
}

qsizetype VaultFileEncoder::primingThreads(qsizetype secretCount)
{
    const qsizetype batches = (secretCount + primingBatch - 1) / primingBatch;
    return std::clamp<qsizetype>(std::min<qsizetype>(QThread::idealThreadCount() / 2, 4), 1, std::max<qsizetype>(batches, 1));
}

void VaultFileEncoder::waitForPriming()
{
    if (!m_priming)
        return;
    std::unique_lock lock(m_priming->mutex);
    m_priming->finished.wait(lock, [this] { return m_priming->done; });
}

void VaultFileEncoder::adoptPriming()
{
    const std::shared_ptr<Priming> priming = std::exchange(m_priming, nullptr);
    if (!priming)
        return;
    // Unfinished, the work is shared: this thread takes the batches nobody has taken, then
    // waits only for those the pool threads are encoding (none when they have not started).
    m_encodedOnCaller += priming->work({});
    std::unique_lock lock(priming->mutex);
    priming->finished.wait(lock, [&priming] { return priming->done; });
    for (auto it = priming->encoded.begin(); it != priming->encoded.end(); ++it) {
        if (m_stale.contains(it.key()) || m_encoded.contains(it.key()))
            wipe(it.value());
        else
            m_encoded.insert(it.key(), std::exchange(it.value(), {}));
    }
    priming->encoded.clear();
    m_stale.clear();
}

QByteArray VaultFileEncoder::encode(const VaultFile &document)
{
    adoptPriming();
    // Everything but the secrets through the document's own encoding, the secrets spliced in.
    VaultFile rest = document;
    rest.items.clear();
    QJsonObject restObject = rest.toJson();
    restObject.remove(QLatin1String("items"));
    const QByteArray restBytes = VaultJson::compactBytes(restObject);

    QHash<QUuid, QByteArray> kept;
    kept.reserve(document.items.size());
    // Two secrets under one identity (callers are trusted to give fresh ones, but not relied
    // on): each is encoded as it is, and neither encoding is kept.
    QSet<QUuid> shared;
    qsizetype size = restBytes.size() + 16;
    QList<QByteArray> parts;
    parts.reserve(document.items.size());
    for (const Secret &secret : document.items) {
        QByteArray bytes;
        if (kept.contains(secret.id) || shared.contains(secret.id)) {
            shared.insert(secret.id);
            bytes = VaultJson::compactBytes(secret.toJson());
            ++m_encodedOnCaller;
        } else if (const auto found = m_encoded.constFind(secret.id); found != m_encoded.cend()) {
            bytes = *found;
        } else {
            bytes = VaultJson::compactBytes(secret.toJson());
            ++m_encodedOnCaller;
        }
        if (!shared.contains(secret.id))
            kept.insert(secret.id, bytes);
        size += bytes.size() + 1;
        parts.append(std::move(bytes));
    }
    for (const QUuid &id : shared)
        kept.remove(id);

    QByteArray out;
    out.reserve(size);
    out += "{\"items\":[";
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += ',';
        out += parts.at(i);
    }
    out += ']';
    // restBytes is "{...}": its members follow the items.
    if (restBytes.size() > 2) {
        out += ',';
        out.append(restBytes.constData() + 1, restBytes.size() - 1);
    } else {
        out += '}';
    }

    // Wipe the encodings no secret uses any more, then those used only for this document.
    QHash<QUuid, QByteArray> dropped = std::exchange(m_encoded, std::move(kept));
    for (QByteArray &bytes : dropped)
        wipe(bytes);
    dropped.clear();
    for (QByteArray &part : parts)
        wipe(part);
    return out;
}
