// The vault's changes: its opening and locking, every change to its keys, suggestions and
// teams, the merge of remote changes and the save that follows each. Longer than a file here
// usually is: every change goes through the same batch, commit, save and notice steps at the
// bottom and must leave the document, its index and its counts as one, which reads best in one
// place. Reading the vault is VaultQueries' job, the key's cache VaultKeyCache's.

#include "Vault/VaultStore.h"

#include "Model/Fingerprint.h"
#include "Model/KeyedHash.h"
#include "Model/Orderings.h"
#include "Model/SecretHealth.h"
#include "Model/VaultSealing.h"
#include "Platform/KeyStore/KeyStore.h"
#include "Support/Async.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Support/Moments.h"
#include "Support/Paths.h"
#include "Support/Text.h"
#include "Support/UserDefaults.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <sys/stat.h>

namespace {

// Only a start that finds no vault file at all may make a new key. Anything in its place (a
// dangling link, a file this process may not even look at) may hold secrets sealed under a
// key that is only out of reach for now.
bool vaultFileMissing(const QString &vaultPath)
{
    struct stat entry {};
    return ::lstat(QFile::encodeName(vaultPath).constData(), &entry) != 0 && errno == ENOENT;
}

} // namespace

VaultStore::VaultStore(QString dataDirectory, KeyStore &keyStore, UserDefaults &defaults, const Clock &clock,
                       QObject *parent)
    : QObject(parent)
    , m_dataDirectory(std::move(dataDirectory))
    , m_defaults(defaults)
    , m_clock(clock)
    , m_keys(keyStore, [path = vaultFilePath()] { return vaultFileMissing(path); })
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
            startKeyRead();
        const QPointer<VaultStore> self(this);
        co_await QFuture<bool>(m_keyRead);
        if (!self)
            co_return false;
        if (m_loaded)
            co_return true;
    }
    const std::optional<VaultKey> key = m_keys.cachedKey();
    if (!key) {
        const std::optional<Error> error = m_keys.lastError();
        if (error)
            qCWarning(lcVault) << "no vault key:" << error->message;
        if (error && error->code == KeyStore::missingForVault)
            setLoadError(Tr::tr("Kho trên máy đã có nhưng chưa tìm thấy khoá của nó (kho khoá của máy chưa sẵn sàng?). "
                                "Kho chưa được mở và không bị ghi đè; lần mở sau sẽ thử lại."));
        else
            setLoadError(Tr::tr("Không đọc được khoá trong kho khoá của máy"));
        co_return false;
    }
    co_return loadWithKey(*key);
}

void VaultStore::readKeyAhead()
{
    if (!m_keys.cachedKey() && !m_keyRead.isRunning())
        startKeyRead();
}

void VaultStore::startKeyRead()
{
    m_keyRead = QtConcurrent::run(&m_keyReader, [keys = &m_keys] { return keys->currentKey().has_value(); });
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

VaultStore::FileRead VaultStore::readFile(const QString &path, const VaultKey &key)
{
    Moments::mark("vault.opening");
    FileRead file;
    if (vaultFileMissing(path))
        return file;
    file.missing = false;
    const Result<QByteArray> read = AtomicFile::readRegularFile(path, maxFileSize);
    if (!read) {
        file.readError = read.errorMessage();
        return file;
    }
    Result<VaultFile> opened = openVaultFile(read.value(), key);
    Moments::mark("vault.parsed");
    if (opened) {
        file.opened = std::move(opened).value();
    } else {
        file.openError = opened.errorMessage();
        // Kept to be copied aside before anything replaces the file.
        file.bytes = read.value();
    }
    return file;
}

QCoro::Task<> VaultStore::openAhead()
{
    if (m_loaded)
        co_return;
    // On the key's worker: after a key read still under way, with the key it found.
    QFuture<std::optional<FileRead>> reading =
        QtConcurrent::run(&m_keyReader, [keys = &m_keys, path = vaultFilePath()]() -> std::optional<FileRead> {
            const std::optional<VaultKey> key = keys->currentKey();
            if (!key)
                return std::nullopt;
            return readFile(path, *key);
        });
    const QPointer<VaultStore> self(this);
    std::optional<FileRead> file = co_await reading;
    // A load made meanwhile read the file itself; what this read found is dropped.
    if (!self || m_loaded)
        co_return;
    m_readAhead = std::move(file);
}

bool VaultStore::loadWithKey(const VaultKey &key)
{
    FileRead file = m_readAhead ? *std::exchange(m_readAhead, std::nullopt) : readFile(vaultFilePath(), key);
    if (!file.missing) {
        // A vault file that is there but cannot be read must never be taken for a missing one:
        // the store stays unloaded, so nothing can be written over it, and the next load tries
        // again. Nor may anything in its place hold the store up: a FIFO, a device or a huge
        // file is refused at once.
        if (file.readError) {
            qCWarning(lcVault) << "cannot read the vault file:" << *file.readError;
            setLoadError(Tr::text("Không đọc được tệp kho trên máy: %@", *file.readError));
            return false;
        }
        if (file.opened) {
            m_file = std::move(*file.opened);
        } else {
            qCWarning(lcVault) << "cannot open the vault file:" << file.openError;
            // The next save replaces the file, so its bytes must be safe elsewhere first.
            const QString copy = vaultFilePath() + QStringLiteral(".unreadable-") + QString::number(now().toSecsSinceEpoch());
            if (!keepCopy(copy, file.bytes)) {
                setLoadError(Tr::tr("Không giải mã được kho trên máy và không sao lưu được tệp cũ, nên kho chưa được mở"));
                return false;
            }
            setLoadError(Tr::tr("Không giải mã được kho trên máy (đã sao lưu tệp cũ)"));
        }
    }

    // items and teams live in their own fields from here until the next save.
    m_items = std::exchange(m_file.items, {});
    m_queries.forgetPlaces();
    sortItems();
    // Encoded in the background while the list is drawn: the first change writes as fast as
    // any later one.
    m_encoder.prime(m_items);
    if (!m_items.isEmpty())
        m_itemsChanged = true;
    setTeams(std::exchange(m_file.teams, std::nullopt).value_or(QList<Team>()));
    markSaved();
    setLoaded(true);
    flushChanges();
    restoreSuggestions();
    recount();
    Moments::mark("vault.opened");
    return true;
}

bool VaultStore::keepCopy(const QString &copy, const QByteArray &bytes)
{
    if (QFileInfo(copy).exists()) {
        const Result<QByteArray> kept = AtomicFile::readRegularFile(copy, maxFileSize);
        return kept && kept.value() == bytes;
    }
    const Result<void> written = AtomicFile::write(copy, bytes, m_writeOptions);
    if (!written)
        qCWarning(lcVault) << "cannot keep the unreadable vault file:" << written.errorMessage();
    return written.ok();
}

bool VaultStore::save()
{
    if (!m_loaded)
        return true;
    const std::optional<VaultKey> key = m_keys.cachedKey();
    if (!key) {
        rollBack();
        return false;
    }

    // A temporary document shares the lists, so items is not copied once the write is done.
    VaultFile document = m_file;
    document.items = m_items;
    document.teams = m_teams;
    document.suggestions = keptSuggestions();
    // The past values of keys deleted since go with them.
    document.pastValues.removeIf([this](const PastValue &past) { return m_queries.indexOf(past.id) < 0; });
    const Result<QByteArray> sealed = sealVaultJson(m_encoder.encode(document), *key);
    std::optional<QString> failure;
    if (!sealed) {
        failure = sealed.errorMessage();
    } else if (sealed.value().size() > maxFileSize) {
        // Written, it could never be read back.
        failure = QStringLiteral("the vault would be larger than %1 bytes").arg(maxFileSize);
    } else {
        Paths::ensurePrivateFolder(m_dataDirectory);
        const Result<void> written = AtomicFile::write(vaultFilePath(), sealed.value(), m_writeOptions);
        if (!written)
            failure = written.errorMessage();
    }
    if (failure) {
        qCWarning(lcVault) << "cannot write the vault file:" << *failure;
        rollBack();
        m_saveError = Tr::text("Không lưu được kho trên máy: %@", *failure);
        setLoadError(m_saveError);
        setLastSaveSucceeded(false);
        return false;
    }

    markSaved();
    // The failure is over once the file holds the vault again; any other message stays.
    if (m_saveError && m_loadError == m_saveError)
        setLoadError(std::nullopt);
    m_saveError.reset();
    setLastSaveSucceeded(true);
    recount();
    return true;
}

void VaultStore::markSaved()
{
    m_saved = Saved{m_items, m_teams, m_file};
}

void VaultStore::rollBack()
{
    // Whatever was written before is what the file holds: a change that did not reach it is
    // undone, so nothing reports or shows a change that a restart would not find.
    m_items = m_saved.items;
    m_queries.forgetPlaces();
    m_teams = m_saved.teams;
    m_file = m_saved.file;
    m_teamsChanged = false;
    // Observers saw the saved items unless they were told of others since.
    m_itemsChanged = !(m_shownItems == m_items);
    // The kept encodings may be of the changes just undone.
    m_encoder.clear();
}

void VaultStore::unload()
{
    // Opened for an unlock that did not come: nothing decrypted stays behind the lock.
    m_readAhead.reset();
    if (!m_loaded)
        return;
    removeItems([](const Secret &) { return true; });
    m_encoder.clear();
    setTeams({});
    m_file = VaultFile();
    m_saved = Saved();
    // A copied text is only offered while the user is there to see it.
    removeSuggestions([](const SecretSuggestion &s) { return s.isFromClipboard(); });
    setLoaded(false);
    flushChanges();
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

// Changing

std::optional<Secret> VaultStore::add(Secret secret)
{
    if (!loadNow())
        return std::nullopt;
    secret.createdAt = now();
    secret.updatedAt = now();
    secret.rotatedAt = now();
    appendItem(secret);
    if (!commit(secret.id, false))
        return std::nullopt;
    removeSuggestions([&](const SecretSuggestion &s) { return Text::canonicallyEqual(s.detection.value, secret.value); });
    return secret;
}

bool VaultStore::update(Secret secret)
{
    const QUuid id = secret.id;
    const qsizetype index = m_queries.indexOf(id);
    if (index < 0)
        return false;
    const Secret &stored = m_items.at(index);
    // A new value, or a new secret extra value, starts the rotation period again.
    if (secret.fingerprint() != stored.fingerprint()) {
        secret.rotatedAt = now();
        rememberPastValues(stored, secret);
    }
    secret.updatedAt = now();
    const bool visible = !(stored == secret);
    changeItem(index, visible) = std::move(secret);
    return commit(id, false);
}

bool VaultStore::restorePreviousValue(const QUuid &id, const PreviousValue &previous)
{
    const qsizetype index = m_queries.indexOf(id);
    if (index < 0 || isReadOnly(m_items.at(index).team) || !m_items.at(index).previousValues.contains(previous))
        return false;
    Secret secret = m_items.at(index);
    secret.previousValues.removeOne(previous);
    const QString current = std::exchange(secret.value, previous.value);
    const auto same = [&](const PreviousValue &p) { return Text::canonicallyEqual(p.value, current); };
    if (!Text::trimmed(current).isEmpty() && std::none_of(secret.previousValues.cbegin(), secret.previousValues.cend(), same))
        secret.previousValues.append(PreviousValue{current, now()});
    while (secret.previousValues.size() > Secret::kMaxPreviousValues)
        secret.previousValues.removeFirst();
    return update(std::move(secret));
}

bool VaultStore::deleteSecret(const QUuid &id)
{
    if (!loadNow())
        return false;
    std::optional<QString> team;
    if (const qsizetype index = m_queries.indexOf(id); index >= 0)
        team = m_items.at(index).team;
    removeItems([&](const Secret &s) { return s.id == id; });
    m_file.tombstones.insert(id, now());
    return commit(id, true, team);
}

std::optional<Secret> VaultStore::moveToTeam(const QUuid &id, const std::optional<QString> &team)
{
    const std::optional<Secret> moved = m_queries.secretWithID(id);
    if (!moved || moved->team == team)
        return std::nullopt;
    // The new copy would live in a place the user may not write to, or that does not exist:
    // the old one would be deleted and the new one never reach the team.
    if (isReadOnly(team))
        return std::nullopt;

    // The deletion here and the new secret there reach the file in one save: saved apart, a
    // failure between them would lose the secret in both places.
    Secret copy = *moved;
    copy.id = QUuid::createUuid();
    copy.team = team;
    copy.isFavorite = false;
    copy.updatedAt = now();
    removeItems([&](const Secret &s) { return s.id == id; });
    m_file.tombstones.insert(id, now());
    for (PastValue &past : m_file.pastValues) {
        if (past.id == id)
            past.id = copy.id;
    }
    appendItem(copy);
    sortItems();
    if (!saveAndShow())
        return std::nullopt;
    // Reported as a deletion and a creation, and once more for the dates the copy keeps.
    report(id, true, moved->team);
    report(copy.id, false, copy.team);
    report(copy.id, false, copy.team);
    removeSuggestions([&](const SecretSuggestion &s) { return Text::canonicallyEqual(s.detection.value, copy.value); });
    return m_queries.secretWithID(copy.id);
}

bool VaultStore::markCopied(const QUuid &id)
{
    const qsizetype index = m_queries.indexOf(id);
    if (index < 0)
        return false;
    changeItem(index).lastCopiedAt = now();
    return touch(index);
}

bool VaultStore::markAgentUse(const QUuid &id)
{
    const qsizetype index = m_queries.indexOf(id);
    if (index < 0)
        return false;
    changeItem(index).lastAgentUseAt = now();
    return touch(index);
}

bool VaultStore::recordExposure(const QUuid &id, const QString &source, const QString &location,
                                const QString &fingerprint)
{
    return recordExposures({Sighting{id, source, location, fingerprint}}).first();
}

QList<bool> VaultStore::recordExposures(const QList<Sighting> &sightings)
{
    QList<bool> added(sightings.size(), false);
    QList<QUuid> changed;
    for (qsizetype i = 0; i < sightings.size(); ++i) {
        const Sighting &sighting = sightings.at(i);
        const qsizetype index = m_queries.indexOf(sighting.id);
        if (index < 0)
            continue;
        const QList<Exposure> &exposures = m_items.at(index).exposures;
        if (std::any_of(exposures.cbegin(), exposures.cend(), [&](const Exposure &e) {
                return e.location == sighting.location && e.fingerprint == sighting.fingerprint;
            }))
            continue;
        Secret &secret = changeItem(index);
        secret.exposures.append(Exposure{QUuid::createUuid(), sighting.source, sighting.location, now(), sighting.fingerprint, false});
        // A sighting of a key of a read-only team is the user's own business: kept here, not a
        // change of the team's record.
        if (!isReadOnly(secret.team))
            secret.updatedAt = now();
        added[i] = true;
        if (!changed.contains(secret.id))
            changed.append(secret.id);
    }
    if (changed.isEmpty())
        return added;
    if (!saveAndShow())
        return QList<bool>(sightings.size(), false);
    for (const QUuid &id : std::as_const(changed))
        report(id, false, m_items.at(m_queries.indexOf(id)).team);
    sortItems();
    flushChanges();
    return added;
}

bool VaultStore::dismissExposures(const QUuid &id)
{
    std::optional<Secret> secret = m_queries.secretWithID(id);
    if (!secret)
        return false;
    const QString current = secret->fingerprint();
    for (Exposure &exposure : secret->exposures) {
        if (exposure.fingerprint == current)
            exposure.dismissed = true;
    }
    return update(std::move(*secret));
}

// Suggestions

void VaultStore::suggest(const Detection &detection, const SecretSuggestion::Origin &origin)
{
    // Without a vault this checks against nothing: the offer is still worth making.
    loadNow();
    // A value a key had before a rotation is no key to save: at most an exposure of that
    // old value, which is the leak scanner's to record.
    if (m_queries.secretWithValue(detection.value) || m_queries.pastValueOf(detection.value))
        return;
    const QString id = shortFingerprint(detection.value);
    if (m_file.dismissedSuggestions.contains(id))
        return;
    if (std::any_of(m_suggestions.cbegin(), m_suggestions.cend(), [&](const SecretSuggestion &s) { return s.id() == id; }))
        return;
    const SecretSuggestion suggestion{detection, origin};
    m_suggestions.prepend(suggestion);
    if (m_suggestions.size() > maxSuggestions)
        m_suggestions.removeLast();
    suggestionsDidChange();
    // Kept with the vault; a failed save leaves the offer shown, only not kept.
    if (!suggestion.isFromClipboard())
        saveAndShow(true);
}

bool VaultStore::dismissSuggestion(const SecretSuggestion &suggestion)
{
    const QString id = suggestion.id();
    m_file.dismissedSuggestions.insert(id);
    if (!save())
        return false;
    removeSuggestions([&](const SecretSuggestion &s) { return s.id() == id; });
    return true;
}

void VaultStore::removeDownloadedFileSuggestions(const QString &path)
{
    const bool removed = removeSuggestions([&](const SecretSuggestion &s) {
        const auto *file = std::get_if<SecretSuggestion::DownloadedFile>(&s.origin);
        return file && file->path == path;
    });
    if (removed)
        saveAndShow(true);
}

template <typename Predicate>
bool VaultStore::removeSuggestions(Predicate predicate)
{
    if (m_suggestions.removeIf(predicate) == 0)
        return false;
    suggestionsDidChange();
    return true;
}

void VaultStore::suggestionsDidChange()
{
    if (m_batchDepth > 0)
        m_batchSuggestions = true;
    else
        Q_EMIT suggestionsChanged();
}

QJsonArray VaultStore::keptSuggestions() const
{
    QJsonArray kept;
    for (const SecretSuggestion &suggestion : m_suggestions) {
        if (!suggestion.isFromClipboard() && !m_file.dismissedSuggestions.contains(suggestion.id()))
            kept.append(suggestion.toJson());
    }
    return kept;
}

void VaultStore::restoreSuggestions()
{
    bool restored = false;
    for (const QJsonValue &json : std::as_const(m_file.suggestions)) {
        std::optional<SecretSuggestion> kept = SecretSuggestion::fromJson(json);
        if (!kept || m_suggestions.size() >= maxSuggestions)
            continue;
        // Saved or dismissed since the file was written (add saves before its offers go).
        const QString id = kept->id();
        if (m_queries.secretWithValue(kept->detection.value) || m_file.dismissedSuggestions.contains(id)
            || m_queries.pastValueOf(kept->detection.value)
            || std::any_of(m_suggestions.cbegin(), m_suggestions.cend(), [&](const SecretSuggestion &s) { return s.id() == id; }))
            continue;
        m_suggestions.append(std::move(*kept));
        restored = true;
    }
    if (restored)
        suggestionsDidChange();
}

void VaultStore::rememberPastValues(const Secret &before, const Secret &after)
{
    const QStringList now = after.secretValues();
    const QString fingerprint = before.fingerprint();
    for (const QString &value : before.secretValues()) {
        if (Text::trimmed(value).isEmpty()
            || std::any_of(now.cbegin(), now.cend(), [&](const QString &kept) { return Text::canonicallyEqual(kept, value); }))
            continue;
        const std::optional<QString> hash = m_queries.pastValueHash(value);
        if (!hash)
            return;
        m_file.pastValues.removeIf([&](const PastValue &past) { return past.id == before.id && past.hash == *hash; });
        m_file.pastValues.append(PastValue{before.id, *hash, fingerprint, this->now()});
    }
    // The oldest of this key's beyond the bound go.
    qsizetype count = std::count_if(m_file.pastValues.cbegin(), m_file.pastValues.cend(),
                                    [&](const PastValue &past) { return past.id == before.id; });
    for (qsizetype i = 0; count > maxPastValues && i < m_file.pastValues.size();) {
        if (m_file.pastValues.at(i).id == before.id) {
            m_file.pastValues.removeAt(i);
            --count;
        } else {
            ++i;
        }
    }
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
    return saveAndShow(true);
}

bool VaultStore::removeTeam(const QString &key)
{
    if (!loadNow())
        return false;
    QList<Team> teams = m_teams;
    teams.removeIf([&](const Team &t) { return t.id() == key; });
    setTeams(std::move(teams));
    removeItems([&](const Secret &s) { return s.team == key; });
    return saveAndShow(true);
}

// Remote changes

namespace {

// Whether a concurrent change is merged field by field at this field of a key's JSON. Not: its
// identity and dates, the lists both sides' entries are kept of, its team (cloud sync sets it
// from the record's zone), and the start of the rotation period, which follows the values.
bool mergedByField(const QString &field)
{
    static const QSet<QString> whole{QStringLiteral("id"),         QStringLiteral("createdAt"),
                                     QStringLiteral("updatedAt"),  QStringLiteral("rotatedAt"),
                                     QStringLiteral("exposures"),  QStringLiteral("previousValues"),
                                     QStringLiteral("team")};
    return !whole.contains(field);
}

// The keyed hash of every field of a key's JSON that merges field by field, as SyncBase lists
// it: HMAC-SHA-256 of the field's value as the compact JSON `{"v":value}`, in hexadecimal. The
// key is taken in once for all of them: keyed afresh per field, the hashing alone was about a
// sixth of the work of a first send of many keys.
QHash<QString, QString> fieldHashes(const QByteArray &key, const QJsonObject &json)
{
    const KeyedHash mac(key);
    QHash<QString, QString> out;
    out.reserve(json.size());
    for (auto it = json.constBegin(); it != json.constEnd(); ++it)
        if (mergedByField(it.key()))
            out.insert(it.key(), QString::fromLatin1(
                                     mac.of(VaultJson::compactBytes(QJsonObject{{QLatin1String("v"), it.value()}})).toHex()));
    return out;
}

const SyncBase *syncBaseIn(const QList<SyncBase> &bases, const QUuid &id)
{
    const auto found = std::find_if(bases.cbegin(), bases.cend(), [&](const SyncBase &base) { return base.id == id; });
    return found == bases.cend() ? nullptr : &*found;
}

} // namespace

std::optional<SyncBase> VaultStore::syncBaseOf(const Secret &secret) const
{
    const std::optional<QByteArray> key = m_queries.derivedKey(syncBasesPurpose);
    if (!key)
        return std::nullopt;
    SyncBase base;
    base.id = secret.id;
    base.fields = fieldHashes(*key, secret.toJson());
    return base;
}

bool VaultStore::hasSyncBase(const QUuid &id) const
{
    return syncBaseIn(m_file.syncBases, id) != nullptr;
}

void VaultStore::recordSyncBase(const Secret &secret)
{
    if (m_applyingRemote || !m_onLocalChange || hasSyncBase(secret.id))
        return;
    if (std::optional<SyncBase> base = syncBaseOf(secret))
        m_file.syncBases.append(std::move(*base));
}

void VaultStore::setSyncBase(const QUuid &id, std::optional<SyncBase> base)
{
    m_file.syncBases.removeIf([&](const SyncBase &kept) { return kept.id == id; });
    if (base)
        m_file.syncBases.append(std::move(*base));
}

bool VaultStore::layLocalFields(const Secret &local, Secret &incoming) const
{
    const SyncBase *base = syncBaseIn(m_file.syncBases, local.id);
    const std::optional<QByteArray> key = m_queries.derivedKey(syncBasesPurpose);
    // Without a record of the key before its change here, every field counts as changed there.
    if (!base || !key)
        return false;
    const QJsonObject mine = local.toJson();
    QJsonObject theirs = incoming.toJson();
    QSet<QString> fields;
    for (const QString &field : mine.keys())
        fields.insert(field);
    for (const QString &field : theirs.keys())
        fields.insert(field);
    const QHash<QString, QString> mineHashed = fieldHashes(*key, mine);
    const QHash<QString, QString> theirsHashed = fieldHashes(*key, theirs);
    bool laid = false;
    for (const QString &field : std::as_const(fields)) {
        if (!mergedByField(field))
            continue;
        const QString before = base->fields.value(field);
        // Not changed here, or changed there too: the fetched copy's, the later in the store's order.
        if (mineHashed.value(field) == before || theirsHashed.value(field) != before)
            continue;
        if (mine.contains(field))
            theirs.insert(field, mine.value(field));
        else
            theirs.remove(field);
        laid = true;
    }
    if (!laid)
        return false;
    Result<Secret> merged = Secret::fromJson(theirs);
    if (!merged)
        return false;
    Secret out = std::move(merged).value();
    out.updatedAt = std::max(local.updatedAt, incoming.updatedAt);
    if (out.fingerprint() != incoming.fingerprint())
        out.rotatedAt = std::max(local.rotatedAt, incoming.rotatedAt);
    incoming = std::move(out);
    return true;
}

QStringList VaultStore::valuesChangedHere(const Secret &local) const
{
    const QStringList values = local.secretValues();
    const SyncBase *base = syncBaseIn(m_file.syncBases, local.id);
    const std::optional<QByteArray> key = m_queries.derivedKey(syncBasesPurpose);
    if (!base || !key)
        return values;
    const QHash<QString, QString> hashed = fieldHashes(*key, local.toJson());
    const auto changed = [&](const QString &field) { return hashed.value(field) != base->fields.value(field); };
    QStringList out;
    if (changed(QStringLiteral("value")))
        out.append(values.constFirst());
    if (changed(QStringLiteral("fields")))
        out.append(values.mid(1));
    return out;
}

bool VaultStore::forgetSyncBases(const QList<QUuid> &ids)
{
    if (m_file.syncBases.removeIf([&](const SyncBase &base) { return ids.contains(base.id); }) == 0)
        return true;
    return saveAndShow(true);
}

bool VaultStore::rebaseSync(const QList<SyncBase> &saved)
{
    bool moved = false;
    for (const SyncBase &base : saved) {
        if (!hasSyncBase(base.id))
            continue;
        setSyncBase(base.id, base);
        moved = true;
    }
    return !moved || saveAndShow(true);
}

VaultStore::MergeResult VaultStore::mergeRemote(const Secret &incoming, RemoteOrder order)
{
    if (!loadNow())
        return MergeResult::notApplied;
    const qsizetype index = m_queries.indexOf(incoming.id);
    // Local changes to a key of a read-only team never stand.
    if (isReadOnly(index >= 0 ? m_items.at(index).team : incoming.team))
        order = RemoteOrder::later;
    if (order == RemoteOrder::base)
        return index >= 0 ? MergeResult::keptLocal : MergeResult::ignored;

    const QScopedValueRollback<bool> remote(m_applyingRemote, true);
    MergeResult result = MergeResult::applied;
    if (index >= 0) {
        const Secret &stored = m_items.at(index);
        Secret merged = incoming;
        const bool laid = order == RemoteOrder::concurrent && layLocalFields(stored, merged);
        if (laid)
            result = MergeResult::merged;
        rememberPastValues(stored, merged);
        for (const Exposure &mine : stored.exposures) {
            const bool known = std::any_of(merged.exposures.cbegin(), merged.exposures.cend(), [&](const Exposure &e) {
                return e.location == mine.location && e.fingerprint == mine.fingerprint;
            });
            if (!known)
                merged.exposures.append(mine);
        }
        if (order == RemoteOrder::concurrent) {
            // Both sides' set-aside values, and each secret value this device's change made (the
            // value, a password field's) that the winner lacks.
            for (const PreviousValue &mine : stored.previousValues)
                if (!merged.previousValues.contains(mine))
                    merged.previousValues.append(mine);
            const QStringList winning = merged.secretValues();
            for (const QString &mine : valuesChangedHere(stored)) {
                const auto same = [&](const QString &value) { return Text::canonicallyEqual(value, mine); };
                if (Text::trimmed(mine).isEmpty() || std::any_of(winning.cbegin(), winning.cend(), same)
                    || std::any_of(merged.previousValues.cbegin(), merged.previousValues.cend(),
                                   [&](const PreviousValue &p) { return same(p.value); }))
                    continue;
                merged.previousValues.append(PreviousValue{mine, now()});
                result = MergeResult::keptAside;
            }
            std::stable_sort(merged.previousValues.begin(), merged.previousValues.end(),
                             [](const PreviousValue &a, const PreviousValue &b) { return a.setAsideAt < b.setAsideAt; });
            while (merged.previousValues.size() > Secret::kMaxPreviousValues)
                merged.previousValues.removeFirst();
        }
        // What the store holds now is the fetched copy: the fields laid over it are still this
        // computer's own change.
        setSyncBase(incoming.id, laid ? syncBaseOf(incoming) : std::nullopt);
        const bool visible = !(stored == merged);
        changeItem(index, visible) = std::move(merged);
    } else {
        // Deleted here, or never here: the store's copy is the later one, so the key lives.
        m_file.tombstones.remove(incoming.id);
        setSyncBase(incoming.id, std::nullopt);
        appendItem(incoming);
    }
    sortItemsOrDefer();
    // Not saved, not applied: cloud sync keeps the change pending and brings it again.
    return saveAndShow(true) ? result : MergeResult::notApplied;
}

bool VaultStore::applyRemoteDeletion(const QUuid &id)
{
    if (!loadNow())
        return false;
    removeItems([&](const Secret &s) { return s.id == id; });
    m_file.tombstones.insert(id, now());
    return saveAndShow(true);
}

// Internal steps

bool VaultStore::isWritableTeam(const QString &key) const
{
    const std::optional<Team> team = m_queries.teamForKey(key);
    return team && team->canEdit;
}

bool VaultStore::saveAndShow(bool deferrable)
{
    if (deferrable && m_batchDepth > 0) {
        m_batchSave = true;
        return true;
    }
    // A local change inside a batch: what the batch changed so far is saved with it.
    if (std::exchange(m_batchSort, false))
        sortItems();
    m_batchSave = false;
    if (!save())
        return false;
    flushChanges();
    return true;
}

void VaultStore::sortItemsOrDefer()
{
    if (m_batchDepth > 0)
        m_batchSort = true;
    else
        sortItems();
}

void VaultStore::beginBatch()
{
    ++m_batchDepth;
}

bool VaultStore::endBatch()
{
    Q_ASSERT(m_batchDepth > 0);
    if (m_batchDepth <= 0 || --m_batchDepth > 0)
        return true;
    if (std::exchange(m_batchSort, false))
        sortItems();
    if (std::exchange(m_batchSuggestions, false))
        Q_EMIT suggestionsChanged();
    if (!std::exchange(m_batchSave, false))
        return true;
    return saveAndShow();
}

bool VaultStore::commit(const QUuid &id, bool deleted, const std::optional<QString> &deletedTeam)
{
    sortItems();
    if (!saveAndShow())
        return false;
    std::optional<QString> team = deletedTeam;
    if (!deleted) {
        const qsizetype index = m_queries.indexOf(id);
        team = index >= 0 ? m_items.at(index).team : std::nullopt;
    }
    report(id, deleted, team);
    return true;
}

bool VaultStore::touch(qsizetype position)
{
    Secret &secret = changeItem(position);
    // Copying a key of a read-only team is the user's own business: kept here, not a change
    // of the team's record.
    const bool readOnly = isReadOnly(secret.team);
    if (!readOnly)
        secret.updatedAt = now();
    const QUuid id = secret.id;
    const std::optional<QString> team = secret.team;
    if (!saveAndShow())
        return false;
    if (!readOnly)
        report(id, false, team);
    return true;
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
    recordSyncBase(m_items.at(index));
    m_encoder.invalidate(m_items.at(index).id);
    if (visible)
        m_itemsChanged = true;
    return m_items[index];
}

void VaultStore::appendItem(Secret secret)
{
    m_encoder.invalidate(secret.id);
    m_queries.noteAppended(secret.id, m_items.size());
    m_items.append(std::move(secret));
    m_itemsChanged = true;
}

template <typename Predicate>
void VaultStore::removeItems(Predicate predicate)
{
    // A removed secret's kept encoding goes with the next save; appendItem drops it sooner
    // when the identity comes back.
    if (m_items.removeIf(predicate) > 0) {
        m_itemsChanged = true;
        m_queries.forgetPlaces();
        // A key that is gone has no field left to merge.
        m_file.syncBases.removeIf([&](const SyncBase &base) { return m_queries.indexOf(base.id) < 0; });
    }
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
    m_queries.forgetPlaces();
    m_itemsChanged = true;
}

void VaultStore::flushChanges()
{
    if (std::exchange(m_teamsChanged, false))
        Q_EMIT teamsChanged();
    if (!std::exchange(m_itemsChanged, false))
        return;
    m_shownItems = m_items;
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
    m_teamsChanged = true;
}

void VaultStore::setLastSaveSucceeded(bool succeeded)
{
    if (m_lastSaveSucceeded == succeeded)
        return;
    m_lastSaveSucceeded = succeeded;
    Q_EMIT lastSaveSucceededChanged(succeeded);
}
