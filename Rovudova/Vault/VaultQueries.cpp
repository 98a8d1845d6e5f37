/*
 * Answers questions about the vault from lists and a document that the store owns and this class
 * holds by const reference. Lookups by identity go through a hash of positions, built at the first
 * lookup and thrown away when the store reorders or removes items. Lookups by text scan the items
 * from the front and return copies, which stay valid when the list changes later. Past values are
 * matched by keyed hash, so they need the cached vault key. The health lists take the time afresh
 * at each call.
 */
#include "Vault/VaultQueries.h"

#include "Model/Orderings.h"
#include "Model/SecretHealth.h"
#include "Support/Clock.h"
#include "Support/Text.h"
#include "Vault/VaultKeyCache.h"

#include <QMessageAuthenticationCode>
#include <QTimeZone>

#include <algorithm>

std::optional<QByteArray> VaultQueries::derivedKey(QByteArrayView purpose) const
{
    return m_keys.derivedKey(purpose);
}

// For identities A, B, A the loop enters A at 2, B at 1, then A at 0, each insert replacing the
// earlier entry. The flag, not an empty hash, marks a stale index, so an empty vault is not
// indexed again at every lookup.
qsizetype VaultQueries::indexOf(const QUuid &id) const
{
    if (!m_placesKnown) {
        m_places.clear();
        m_places.reserve(m_items.size());
        // The first of two items with one identity is the one found, as a scan from the front would.
        for (qsizetype i = m_items.size() - 1; i >= 0; --i)
            m_places.insert(m_items.at(i).id, i);
        m_placesKnown = true;
    }
    const qsizetype index = m_places.value(id, -1);
    // Trips in debug builds when items moved without forgetPlaces().
    Q_ASSERT(index < 0 || m_items.at(index).id == id);
    return index;
}

// Must run before the next indexOf() after such a change: the store's removeItems() looks up
// identities straight afterwards.
void VaultQueries::forgetPlaces() const
{
    m_places.clear();
    m_placesKnown = false;
}

// The store calls this just before the append, with the old size as index. An unbuilt index needs
// no entry, since the next lookup reads the whole list.
void VaultQueries::noteAppended(const QUuid &id, qsizetype index) const
{
    // A second item of a known identity is never the one found.
    if (m_placesKnown && !m_places.contains(id))
        m_places.insert(id, index);
}

std::optional<Team> VaultQueries::teamForKey(const QString &key) const
{
    for (const Team &team : m_teams) {
        if (team.id() == key)
            return team;
    }
    return std::nullopt;
}

std::optional<Secret> VaultQueries::secretWithID(const QUuid &id) const
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_items.at(index);
}

std::optional<Secret> VaultQueries::findSecret(const QString &text) const
{
    // The effective name, not only a stored one: agents are shown the derived name of a secret
    // without its own, and every name they are shown must resolve.
    for (const Secret &secret : m_items) {
        if (Text::caselessEqual(secret.effectiveEnvName(), text))
            return secret;
    }
    // A second pass, so an environment name late in the list beats a display name early in it.
    for (const Secret &secret : m_items) {
        if (Text::caselessEqual(secret.name, text))
            return secret;
    }
    return std::nullopt;
}

std::optional<std::pair<Secret, SecretField>> VaultQueries::findField(const QString &text) const
{
    for (const Secret &secret : m_items) {
        if (!secret.fields)
            continue;
        for (const SecretField &field : *secret.fields) {
            if (Text::caselessEqual(field.envName, text))
                return std::pair(secret, field);
        }
    }
    return std::nullopt;
}

std::optional<Secret> VaultQueries::secretWithValue(const QString &text) const
{
    for (const Secret &secret : m_items) {
        if (Text::canonicallyEqual(secret.value, text))
            return secret;
    }
    // Main values are all tried before any extra field.
    for (const Secret &secret : m_items) {
        if (!secret.fields)
            continue;
        for (const SecretField &field : *secret.fields) {
            if (Text::canonicallyEqual(field.value, text))
                return secret;
        }
    }
    return std::nullopt;
}

// rememberPastValues() stores what this returns, so a different trimming or normalisation would
// leave the stored hashes unmatched.
std::optional<QString> VaultQueries::pastValueHash(const QString &value) const
{
    const std::optional<QByteArray> key = derivedKey(pastValuesPurpose);
    if (!key)
        return std::nullopt;
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(Text::nfc(Text::trimmed(value)).toUtf8(), *key, QCryptographicHash::Sha256).toHex());
}

std::optional<PastValue> VaultQueries::pastValueOf(const QString &value) const
{
    if (m_file.pastValues.isEmpty())
        return std::nullopt;
    const std::optional<QString> hash = pastValueHash(value);
    if (!hash)
        return std::nullopt;
    // Newest first: a value two keys held counts for the one that held it last.
    for (auto it = m_file.pastValues.crbegin(); it != m_file.pastValues.crend(); ++it) {
        // Entries of deleted keys can still be in m_file, as save() drops them only from the copy
        // it writes. Skipping one lets an older entry of a living key answer.
        if (it->hash == *hash && indexOf(it->id) >= 0)
            return *it;
    }
    return std::nullopt;
}

QList<Secret> VaultQueries::attentionSecrets() const
{
    const QDateTime at = m_clock.now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Each item's health once: computed in the comparison, a sort of 10,000 keys derived it
    // some 200,000 times on the way to the sidebar's badge after an unlock.
    QList<std::pair<int, qsizetype>> due;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (const int health = m_items.at(i).health(at, zone); health >= Health::rotationDue)
            due.append({health, i});
    }
    // Stable, so equal levels keep the order of items: levels 2, 3, 2 at positions 0, 4, 7 give 4,
    // 0, 7.
    std::stable_sort(due.begin(), due.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Secret> out;
    out.reserve(due.size());
    for (const auto &[health, index] : due)
        out.append(m_items.at(index));
    return out;
}

int VaultQueries::exposedCount() const
{
    const QDateTime at = m_clock.now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    return int(std::count_if(m_items.cbegin(), m_items.cend(),
                             [&](const Secret &s) { return s.health(at, zone) == Health::exposed; }));
}

QList<QList<Secret>> VaultQueries::duplicateGroups() const
{
    QList<QList<Secret>> out;
    for (const QList<Secret> &group : groupSecretsByValue(m_items)) {
        if (group.size() >= 2)
            out.append(group);
    }
    return out;
}

QList<Secret> VaultQueries::teamSecrets(const QString &key) const
{
    QList<Secret> out;
    for (const Secret &secret : m_items) {
        // An empty optional equals no key, not even an empty one, so personal secrets stay out.
        if (secret.team == key)
            out.append(secret);
    }
    return out;
}

QList<QUuid> VaultQueries::personalSecretIDs() const
{
    QList<QUuid> out;
    for (const Secret &secret : m_items) {
        if (!secret.team)
            out.append(secret.id);
    }
    return out;
}
