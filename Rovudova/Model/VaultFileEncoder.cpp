#include "Model/VaultFileEncoder.h"

#include "Model/VaultJson.h"

#include <QSet>
#include <QThreadPool>

#include <openssl/crypto.h>

#include <condition_variable>
#include <mutex>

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

// Shared by the encoder and the pool thread, which may outlive the encoder: whoever comes last
// wipes what was made.
struct VaultFileEncoder::Priming {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool dropped = false;
    QHash<QUuid, QByteArray> encoded;
};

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
    if (const std::shared_ptr<Priming> priming = std::exchange(m_priming, nullptr)) {
        const std::lock_guard lock(priming->mutex);
        priming->dropped = true;
        wipeAll(priming->encoded);
    }
    m_stale.clear();
}

void VaultFileEncoder::prime(const QList<Secret> &secrets)
{
    clear();
    if (secrets.isEmpty())
        return;
    auto priming = std::make_shared<Priming>();
    m_priming = priming;
    // The list is a copy: the store's own may change meanwhile.
    QThreadPool::globalInstance()->start([priming, secrets] {
        QHash<QUuid, QByteArray> made;
        made.reserve(secrets.size());
        QSet<QUuid> twice;
        qsizetype count = 0;
        for (const Secret &secret : secrets) {
            // A lock or a reload drops the work: no need to finish it.
            if (++count % 256 == 0) {
                const std::lock_guard lock(priming->mutex);
                if (priming->dropped)
                    break;
            }
            if (made.contains(secret.id)) {
                twice.insert(secret.id);
                continue;
            }
            made.insert(secret.id, VaultJson::compactBytes(secret.toJson()));
        }
        // Two secrets under one identity are encoded each at every save, never kept.
        for (const QUuid &id : std::as_const(twice)) {
            QByteArray bytes = made.take(id);
            wipe(bytes);
        }
        const std::lock_guard lock(priming->mutex);
        if (priming->dropped)
            wipeAll(made);
        else
            priming->encoded = std::move(made);
        priming->done = true;
        priming->finished.notify_all();
    });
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
    const std::lock_guard lock(priming->mutex);
    // Unfinished, it would make the caller wait for work it can do itself as fast.
    if (!priming->done) {
        priming->dropped = true;
    } else {
        for (auto it = priming->encoded.begin(); it != priming->encoded.end(); ++it) {
            if (m_stale.contains(it.key()) || m_encoded.contains(it.key()))
                wipe(it.value());
            else
                m_encoded.insert(it.key(), std::exchange(it.value(), {}));
        }
        priming->encoded.clear();
    }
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
        } else if (const auto found = m_encoded.constFind(secret.id); found != m_encoded.cend()) {
            bytes = *found;
        } else {
            bytes = VaultJson::compactBytes(secret.toJson());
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
