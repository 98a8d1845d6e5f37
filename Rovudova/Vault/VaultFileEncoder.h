#pragma once

#include "VaultFile.h"

#include <QByteArray>
#include <QHash>
#include <QUuid>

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
    // Forgets every kept encoding.
    void clear();
    qsizetype keptCount() const { return m_encoded.size(); }

    QByteArray encode(const VaultFile &document);

private:
    QHash<QUuid, QByteArray> m_encoded;
};
