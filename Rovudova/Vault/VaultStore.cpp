#include "VaultStore.h"

#include "Async.h"
#include "Clock.h"
#include "Fingerprint.h"
#include "Localization.h"
#include "Logging.h"
#include "Orderings.h"
#include "Paths.h"
#include "SecretHealth.h"
#include "Text.h"
#include "UserDefaults.h"
#include "VaultKeyStore.h"
#include "VaultSealing.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>

VaultStore::VaultStore(QString dataDirectory, KeyStore &keyStore, UserDefaults &defaults, const Clock &clock,
                       QObject *parent)
    : QObject(parent)
    , m_dataDirectory(std::move(dataDirectory))
    , m_defaults(defaults)
    , m_clock(clock)
    , m_keys(keyStore)
    , m_alertCount(int(defaults.intOrDefault(QString::fromLatin1(alertCountKey), 0)))
    , m_warnCount(int(defaults.intOrDefault(QString::fromLatin1(warnCountKey), 0)))
{
    m_keyReader.setMaxThreadCount(1);
}

VaultStore::~VaultStore()
{
    // The read holds the key cache; a task still waiting for it sees the store gone.
    m_keyReader.waitForDone();
}

VaultStore &VaultStore::shared()
{
    static VaultStore *store =
        new VaultStore(Paths::appDataDirectory(), VaultKeyStore::shared(), UserDefaults::shared(), Clock::system());
    return *store;
}

QString VaultStore::vaultFilePath() const { return m_dataDirectory + QLatin1Char('/') + fileName; }

QDateTime VaultStore::now() const { return m_clock.now(); }

// Loading and saving

QCoro::Task<bool> VaultStore::load()
{
    if (m_loaded)
        co_return true;
    if (!m_keys.cachedKey()) {
        // A Secret Service may show an unlock prompt and wait for the user: the read runs on
        // its own worker, and every load made meanwhile waits for that one read.
        if (!m_keyRead.isRunning())
            m_keyRead = QtConcurrent::run(&m_keyReader, [keys = &m_keys] { return keys->currentKey().has_value(); });
        const QPointer<VaultStore> self(this);
        co_await QFuture<bool>(m_keyRead);
        if (!self)
            co_return false;
        if (m_loaded)
            co_return true;
    }
    const std::optional<VaultKey> key = m_keys.cachedKey();
    if (!key) {
        if (const std::optional<Error> error = m_keys.lastError())
            qCWarning(lcVault) << "no vault key:" << error->message;
        setLoadError(Tr::tr("Không đọc được khoá trong kho khoá của máy"));
        co_return false;
    }
    co_return loadWithKey(*key);
}

bool VaultStore::loadNow()
{
    if (m_loaded)
        return true;
    if (const std::optional<VaultKey> key = m_keys.cachedKey())
        return loadWithKey(*key);
    // Waiting here would freeze the main thread on the key store: read the key in the
    // background for the next caller and refuse this one.
    Async::start(load());
    return false;
}

bool VaultStore::loadWithKey(const VaultKey &key)
{
    const QString path = vaultFilePath();
    const QFileInfo info(path);
    if (info.exists()) {
        // A vault file that is there but cannot be read must never be taken for a missing one:
        // the store stays unloaded, so nothing can be written over it, and the next load tries
        // again.
        QFile file(path);
        QByteArray bytes;
        bool read = !info.isDir() && file.open(QIODevice::ReadOnly);
        if (read) {
            bytes = file.readAll();
            read = file.error() == QFileDevice::NoError;
        }
        if (!read) {
            const QString reason = info.isDir() ? QStringLiteral("is a folder") : file.errorString();
            qCWarning(lcVault) << "cannot read the vault file:" << reason;
            setLoadError(Tr::text("Không đọc được tệp kho trên máy: %@", reason));
            return false;
        }

        Result<VaultFile> opened = openVaultFile(bytes, key);
        if (opened) {
            m_file = std::move(opened).value();
        } else {
            qCWarning(lcVault) << "cannot open the vault file:" << opened.errorMessage();
            // The next save replaces the file, so its bytes must be safe elsewhere first.
            const QString copy = path + QStringLiteral(".unreadable-") + QString::number(now().toSecsSinceEpoch());
            if (!keepCopy(copy, bytes)) {
                setLoadError(Tr::tr("Không giải mã được kho trên máy và không sao lưu được tệp cũ, nên kho chưa được mở"));
                return false;
            }
            setLoadError(Tr::tr("Không giải mã được kho trên máy (đã sao lưu tệp cũ)"));
        }
    }

    // items and teams live in their own fields from here until the next save.
    m_encoder.clear();
    m_items = std::exchange(m_file.items, {});
    sortItems();
    if (!m_items.isEmpty())
        m_itemsChanged = true;
    setTeams(std::exchange(m_file.teams, std::nullopt).value_or(QList<Team>()));
    setLoaded(true);
    flushItemsChanged();
    recount();
    return true;
}

bool VaultStore::keepCopy(const QString &copy, const QByteArray &bytes)
{
    QFile existing(copy);
    if (existing.exists())
        return existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes;
    const Result<void> written = AtomicFile::write(copy, bytes, m_writeOptions);
    if (!written)
        qCWarning(lcVault) << "cannot keep the unreadable vault file:" << written.errorMessage();
    return written.ok();
}

void VaultStore::save()
{
    if (!m_loaded)
        return;
    recount();
    const std::optional<VaultKey> key = m_keys.cachedKey();
    if (!key)
        return;

    // A temporary document shares the lists, so items is not copied once the write is done.
    VaultFile document = m_file;
    document.items = m_items;
    document.teams = m_teams;
    const Result<QByteArray> sealed = sealVaultJson(m_encoder.encode(document), *key);
    if (!sealed) {
        setLoadError(Tr::text("Không lưu được kho trên máy: %@", sealed.errorMessage()));
        return;
    }
    Paths::ensurePrivateFolder(m_dataDirectory);
    const Result<void> written = AtomicFile::write(vaultFilePath(), sealed.value(), m_writeOptions);
    if (!written) {
        qCWarning(lcVault) << "cannot write the vault file:" << written.errorMessage();
        setLoadError(Tr::text("Không lưu được kho trên máy: %@", written.errorMessage()));
    }
}

void VaultStore::unload()
{
    if (!m_loaded)
        return;
    removeItems([](const Secret &) { return true; });
    m_encoder.clear();
    setTeams({});
    m_file = VaultFile();
    // A copied text is only offered while the user is there to see it.
    removeSuggestions([](const SecretSuggestion &s) { return s.isFromClipboard(); });
    setLoaded(false);
    flushItemsChanged();
}

void VaultStore::recount()
{
    const QDateTime at = now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    int alerts = 0;
    int warnings = 0;
    for (const Secret &secret : std::as_const(m_items)) {
        const int level = secret.health(at, zone);
        if (level == Health::exposed)
            ++alerts;
        else if (level == Health::expired || level == Health::rotationDue)
            ++warnings;
    }
    if (m_alertCount != alerts) {
        m_alertCount = alerts;
        Q_EMIT alertCountChanged(alerts);
    }
    if (m_warnCount != warnings) {
        m_warnCount = warnings;
        Q_EMIT warnCountChanged(warnings);
    }
    m_defaults.setValue(QString::fromLatin1(alertCountKey), alerts);
    m_defaults.setValue(QString::fromLatin1(warnCountKey), warnings);
}

// Finding

std::optional<Team> VaultStore::teamForKey(const QString &key) const
{
    for (const Team &team : m_teams) {
        if (team.id() == key)
            return team;
    }
    return std::nullopt;
}

std::optional<Secret> VaultStore::secretWithID(const QUuid &id) const
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_items.at(index);
}

std::optional<Secret> VaultStore::findSecret(const QString &text) const
{
    // The effective name, not only a stored one: agents are shown the derived name of a secret
    // without its own, and every name they are shown must resolve.
    for (const Secret &secret : m_items) {
        if (Text::caselessEqual(secret.effectiveEnvName(), text))
            return secret;
    }
    for (const Secret &secret : m_items) {
        if (Text::caselessEqual(secret.name, text))
            return secret;
    }
    return std::nullopt;
}

std::optional<std::pair<Secret, SecretField>> VaultStore::findField(const QString &text) const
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

std::optional<Secret> VaultStore::secretWithValue(const QString &text) const
{
    for (const Secret &secret : m_items) {
        if (Text::canonicallyEqual(secret.value, text))
            return secret;
    }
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

QList<Secret> VaultStore::attentionSecrets() const
{
    const QDateTime at = now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QList<Secret> out;
    for (const Secret &secret : m_items) {
        if (secret.health(at, zone) >= Health::rotationDue)
            out.append(secret);
    }
    std::stable_sort(out.begin(), out.end(),
                     [&](const Secret &a, const Secret &b) { return attentionOrder(a, b, at, zone); });
    return out;
}

int VaultStore::exposedCount() const
{
    const QDateTime at = now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    return int(std::count_if(m_items.cbegin(), m_items.cend(),
                             [&](const Secret &s) { return s.health(at, zone) == Health::exposed; }));
}

QList<QList<Secret>> VaultStore::duplicateGroups() const
{
    QList<QList<Secret>> out;
    for (const QList<Secret> &group : groupSecretsByValue(m_items)) {
        if (group.size() >= 2)
            out.append(group);
    }
    return out;
}

// Changing

std::optional<Secret> VaultStore::add(Secret secret)
{
    if (!loadNow())
        return std::nullopt;
    secret.createdAt = now();
    secret.updatedAt = now();
    secret.rotatedAt = now();
    appendItem(secret);
    removeSuggestions([&](const SecretSuggestion &s) { return Text::canonicallyEqual(s.detection.value, secret.value); });
    commit(secret.id, false);
    return secret;
}

void VaultStore::update(Secret secret)
{
    const QUuid id = secret.id;
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    const Secret &stored = m_items.at(index);
    // A new value, or a new secret extra value, starts the rotation period again.
    if (secret.fingerprint() != stored.fingerprint())
        secret.rotatedAt = now();
    secret.updatedAt = now();
    const bool visible = !(stored == secret);
    changeItem(index, visible) = std::move(secret);
    commit(id, false);
}

bool VaultStore::deleteSecret(const QUuid &id)
{
    if (!loadNow())
        return false;
    std::optional<QString> team;
    if (const qsizetype index = indexOf(id); index >= 0)
        team = m_items.at(index).team;
    removeItems([&](const Secret &s) { return s.id == id; });
    m_file.tombstones.insert(id, now());
    commit(id, true, team);
    return true;
}

std::optional<Secret> VaultStore::moveToTeam(const QUuid &id, const std::optional<QString> &team)
{
    const std::optional<Secret> moved = secretWithID(id);
    if (!moved || moved->team == team)
        return std::nullopt;
    // The new copy would live in a place the user may not write to, or that does not exist:
    // the old one would be deleted and the new one never reach the team.
    if (isReadOnly(team))
        return std::nullopt;

    Secret copy = *moved;
    copy.id = QUuid::createUuid();
    copy.team = team;
    copy.isFavorite = false;
    deleteSecret(id);
    if (!add(copy))
        return std::nullopt;
    Secret &added = changeItem(indexOf(copy.id));
    added.createdAt = moved->createdAt;
    added.rotatedAt = moved->rotatedAt;
    commit(copy.id, false);
    return secretWithID(copy.id);
}

void VaultStore::markCopied(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    changeItem(index).lastCopiedAt = now();
    touch(index);
}

void VaultStore::markAgentUse(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    changeItem(index).lastAgentUseAt = now();
    touch(index);
}

bool VaultStore::recordExposure(const QUuid &id, const QString &source, const QString &location,
                                const QString &fingerprint)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return false;
    const QList<Exposure> &exposures = m_items.at(index).exposures;
    if (std::any_of(exposures.cbegin(), exposures.cend(),
                    [&](const Exposure &e) { return e.location == location && e.fingerprint == fingerprint; }))
        return false;
    changeItem(index).exposures.append(Exposure{QUuid::createUuid(), source, location, now(), fingerprint, false});
    touch(index);
    sortItems();
    flushItemsChanged();
    return true;
}

void VaultStore::dismissExposures(const QUuid &id)
{
    std::optional<Secret> secret = secretWithID(id);
    if (!secret)
        return;
    const QString current = secret->fingerprint();
    for (Exposure &exposure : secret->exposures) {
        if (exposure.fingerprint == current)
            exposure.dismissed = true;
    }
    update(std::move(*secret));
}

// Suggestions

void VaultStore::suggest(const Detection &detection, const SecretSuggestion::Origin &origin)
{
    // Without a vault this checks against nothing: the offer is still worth making.
    loadNow();
    if (secretWithValue(detection.value))
        return;
    const QString id = shortFingerprint(detection.value);
    if (m_file.dismissedSuggestions.contains(id))
        return;
    if (std::any_of(m_suggestions.cbegin(), m_suggestions.cend(), [&](const SecretSuggestion &s) { return s.id() == id; }))
        return;
    m_suggestions.prepend(SecretSuggestion{detection, origin});
    if (m_suggestions.size() > maxSuggestions)
        m_suggestions.removeLast();
    Q_EMIT suggestionsChanged();
}

void VaultStore::dismissSuggestion(const SecretSuggestion &suggestion)
{
    const QString id = suggestion.id();
    removeSuggestions([&](const SecretSuggestion &s) { return s.id() == id; });
    m_file.dismissedSuggestions.insert(id);
    save();
}

template <typename Predicate>
void VaultStore::removeSuggestions(Predicate predicate)
{
    if (m_suggestions.removeIf(predicate) > 0)
        Q_EMIT suggestionsChanged();
}

// Teams

bool VaultStore::upsertTeam(const Team &team)
{
    if (!loadNow())
        return false;
    const QString key = team.id();
    QList<Team> teams = m_teams;
    const auto found = std::find_if(teams.begin(), teams.end(), [&](const Team &t) { return t.id() == key; });
    if (found != teams.end()) {
        if (*found == team)
            return true;
        *found = team;
    } else {
        teams.append(team);
    }
    std::stable_sort(teams.begin(), teams.end(), [](const Team &a, const Team &b) { return teamNameOrder(a, b); });
    setTeams(std::move(teams));
    save();
    return true;
}

bool VaultStore::removeTeam(const QString &key)
{
    if (!loadNow())
        return false;
    QList<Team> teams = m_teams;
    teams.removeIf([&](const Team &t) { return t.id() == key; });
    setTeams(std::move(teams));
    removeItems([&](const Secret &s) { return s.team == key; });
    flushItemsChanged();
    save();
    return true;
}

QList<Secret> VaultStore::teamSecrets(const QString &key) const
{
    QList<Secret> out;
    for (const Secret &secret : m_items) {
        if (secret.team == key)
            out.append(secret);
    }
    return out;
}

QList<QUuid> VaultStore::personalSecretIDs() const
{
    QList<QUuid> out;
    for (const Secret &secret : m_items) {
        if (!secret.team)
            out.append(secret.id);
    }
    return out;
}

// Remote changes

VaultStore::MergeResult VaultStore::mergeRemote(const Secret &incoming)
{
    if (!loadNow())
        return MergeResult::notApplied;
    // A deleted secret comes back only when it was changed after its deletion.
    const auto tombstone = m_file.tombstones.constFind(incoming.id);
    if (tombstone != m_file.tombstones.cend() && *tombstone >= incoming.updatedAt)
        return MergeResult::ignored;

    const qsizetype index = indexOf(incoming.id);
    if (index >= 0) {
        const Secret &stored = m_items.at(index);
        // Local changes to a key of a read-only team do not survive a fetch.
        if (stored.updatedAt > incoming.updatedAt && !isReadOnly(stored.team))
            return MergeResult::keptLocal;
        Secret merged = incoming;
        for (const Exposure &mine : stored.exposures) {
            const bool known = std::any_of(merged.exposures.cbegin(), merged.exposures.cend(), [&](const Exposure &e) {
                return e.location == mine.location && e.fingerprint == mine.fingerprint;
            });
            if (!known)
                merged.exposures.append(mine);
        }
        const bool visible = !(stored == merged);
        changeItem(index, visible) = std::move(merged);
    } else {
        appendItem(incoming);
    }
    sortItems();
    flushItemsChanged();
    save();
    return MergeResult::applied;
}

bool VaultStore::applyRemoteDeletion(const QUuid &id)
{
    if (!loadNow())
        return false;
    removeItems([&](const Secret &s) { return s.id == id; });
    m_file.tombstones.insert(id, now());
    flushItemsChanged();
    save();
    return true;
}

// Internal steps

bool VaultStore::isWritableTeam(const QString &key) const
{
    const std::optional<Team> team = teamForKey(key);
    return team && team->canEdit;
}

qsizetype VaultStore::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

void VaultStore::commit(const QUuid &id, bool deleted, const std::optional<QString> &deletedTeam)
{
    sortItems();
    flushItemsChanged();
    save();
    std::optional<QString> team = deletedTeam;
    if (!deleted) {
        const qsizetype index = indexOf(id);
        team = index >= 0 ? m_items.at(index).team : std::nullopt;
    }
    report(id, deleted, team);
}

void VaultStore::touch(qsizetype position)
{
    Secret &secret = changeItem(position);
    // Copying a key of a read-only team is the user's own business: kept here, not a change
    // of the team's record.
    const bool readOnly = isReadOnly(secret.team);
    if (!readOnly)
        secret.updatedAt = now();
    const QUuid id = secret.id;
    const std::optional<QString> team = secret.team;
    flushItemsChanged();
    save();
    if (!readOnly)
        report(id, false, team);
}

void VaultStore::report(const QUuid &id, bool deleted, const std::optional<QString> &team)
{
    if (isReadOnly(team))
        return;
    // A copy: the receiver may replace itself while it runs.
    if (const LocalChange receiver = m_onLocalChange)
        receiver(id, deleted, team);
}

Secret &VaultStore::changeItem(qsizetype index, bool visible)
{
    m_encoder.invalidate(m_items.at(index).id);
    if (visible)
        m_itemsChanged = true;
    return m_items[index];
}

void VaultStore::appendItem(Secret secret)
{
    m_encoder.invalidate(secret.id);
    m_items.append(std::move(secret));
    m_itemsChanged = true;
}

template <typename Predicate>
void VaultStore::removeItems(Predicate predicate)
{
    // A removed secret's kept encoding goes with the next save; appendItem drops it sooner
    // when the identity comes back.
    if (m_items.removeIf(predicate) > 0)
        m_itemsChanged = true;
}

void VaultStore::sortItems()
{
    if (std::is_sorted(m_items.cbegin(), m_items.cend(), vaultItemOrder))
        return;
    // Sorting positions and moving each secret once is far cheaper than moving secrets
    // around inside the sort.
    QList<qsizetype> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](qsizetype a, qsizetype b) { return vaultItemOrder(m_items.at(a), m_items.at(b)); });
    QList<Secret> sorted;
    sorted.reserve(m_items.size());
    for (const qsizetype index : order)
        sorted.append(std::move(m_items[index]));
    m_items = std::move(sorted);
    m_itemsChanged = true;
}

void VaultStore::flushItemsChanged()
{
    if (!std::exchange(m_itemsChanged, false))
        return;
    Q_EMIT itemsChanged();
}

void VaultStore::setLoaded(bool loaded)
{
    if (m_loaded == loaded)
        return;
    m_loaded = loaded;
    Q_EMIT loadedChanged(loaded);
}

void VaultStore::setLoadError(std::optional<QString> error)
{
    if (m_loadError == error)
        return;
    m_loadError = std::move(error);
    Q_EMIT loadErrorChanged();
}

void VaultStore::setTeams(QList<Team> teams)
{
    if (m_teams == teams)
        return;
    m_teams = std::move(teams);
    Q_EMIT teamsChanged();
}
