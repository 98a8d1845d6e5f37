#pragma once

#include "Model/Secret.h"
#include "Model/Team.h"
#include "Model/VaultFile.h"
#include "Vault/SecretSuggestion.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

class Clock;
class VaultKeyCache;
class VaultStore;

// The reading side of the vault store: lookups, lists, counts and derived views of the loaded
// vault. It reads the store's own fields in place (nothing is copied, so what it answers is the
// store's state at that moment) and changes nothing: a caller that only reads takes one of these,
// and one that changes keys or listens for changes takes the store, whose queries() this is.
// Main thread only, like the store. Nothing here loads the vault: while it is not loaded the
// lists are empty and the lookups find nothing.
class VaultQueries final {
public:
    // The key a past value's keyed hash is made with, derived from the vault key; it names the
    // hashes already in vault files, so it never changes.
    static constexpr QByteArrayView pastValuesPurpose{"rovudova past values of keys"};

    VaultQueries(const VaultQueries &) = delete;
    VaultQueries &operator=(const VaultQueries &) = delete;

    // Kept in the standard order (vaultItemOrder) by the store's operations that sort.
    const QList<Secret> &items() const { return m_items; }
    // Kept in teamNameOrder.
    const QList<Team> &teams() const { return m_teams; }
    // Detected keys offered for saving, newest first, at most VaultStore::maxSuggestions. Those
    // that did not come from the clipboard are written with the vault and offered again after
    // a restart, until saved or dismissed.
    const QList<SecretSuggestion> &suggestions() const { return m_suggestions; }
    // The rest of the document as last read: written back with every save.
    const QHash<QUuid, QDateTime> &tombstones() const { return m_file.tombstones; }
    const QSet<QString> &dismissedSuggestions() const { return m_file.dismissedSuggestions; }
    // The clock the health levels are read from; views that show a level use it too.
    const Clock &clock() const { return m_clock; }

    // A key of its own for `purpose`, derived from the vault key (VaultKey::derive); none
    // while the vault key has not been read. Never asks the key store.
    std::optional<QByteArray> derivedKey(QByteArrayView purpose) const;

    // Where the identity stands in items(), or -1. The first of two items with one identity is
    // the one found.
    qsizetype indexOf(const QUuid &id) const;
    std::optional<Team> teamForKey(const QString &key) const;
    std::optional<Secret> secretWithID(const QUuid &id) const;
    // The first item whose environment name (its own, or the one derived from its name, as
    // the agents are shown) equals the text ignoring case; else the first whose display name
    // does.
    std::optional<Secret> findSecret(const QString &text) const;
    // The first extra field whose environment name equals the text ignoring case, with its
    // secret.
    std::optional<std::pair<Secret, SecretField>> findField(const QString &text) const;
    // The first item whose value is the text; else the first with an extra field that is.
    std::optional<Secret> secretWithValue(const QString &text) const;
    // The value a key had before it was replaced (update, or a fetched copy with another
    // value): the key and its fingerprint of then. None for any other text, for a key since
    // deleted, and while the vault key is unknown.
    std::optional<PastValue> pastValueOf(const QString &value) const;
    // Items with health 2 or more, most urgent first.
    QList<Secret> attentionSecrets() const;
    int exposedCount() const;
    // Items that share a value, groups of two or more, each in the order of items.
    QList<QList<Secret>> duplicateGroups() const;
    QList<Secret> teamSecrets(const QString &key) const;
    QList<QUuid> personalSecretIDs() const;

private:
    // Only the store makes one, over its own fields, and keeps the place index below right as
    // it changes them.
    friend class VaultStore;
    VaultQueries(const QList<Secret> &items, const QList<Team> &teams, const QList<SecretSuggestion> &suggestions,
                 const VaultFile &file, const VaultKeyCache &keys, const Clock &clock)
        : m_items(items)
        , m_teams(teams)
        , m_suggestions(suggestions)
        , m_file(file)
        , m_keys(keys)
        , m_clock(clock)
    {
    }

    // After anything that moves, removes or replaces items wholesale.
    void forgetPlaces() const;
    // The item just appended at `index`; every other item keeps its place.
    void noteAppended(const QUuid &id, qsizetype index) const;
    // The keyed hash a past value is known by; none while the vault key is unknown.
    std::optional<QString> pastValueHash(const QString &value) const;

    const QList<Secret> &m_items;
    const QList<Team> &m_teams;
    const QList<SecretSuggestion> &m_suggestions;
    const VaultFile &m_file;
    const VaultKeyCache &m_keys;
    const Clock &m_clock;
    // Where each identity stands in items, made at the first lookup after a change of order:
    // a sync looks up every one of 10,000 secrets. Changing an item never changes its identity.
    mutable QHash<QUuid, qsizetype> m_places;
    mutable bool m_placesKnown = false;
};
