#include "VaultFileEncoder.h"

#include "VaultJson.h"

#include <QSet>

#include <openssl/crypto.h>

namespace {

// Only the last holder wipes: data() on shared bytes would wipe a private copy instead.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty() && bytes.isDetached())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
}

} // namespace

void VaultFileEncoder::invalidate(const QUuid &id)
{
    QByteArray dropped = m_encoded.take(id);
    wipe(dropped);
}

void VaultFileEncoder::clear()
{
    for (QByteArray &bytes : m_encoded)
        wipe(bytes);
    m_encoded.clear();
}

QByteArray VaultFileEncoder::encode(const VaultFile &document)
{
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
