// The scan run: needles from the vault, the sources searched one at a time on the search
// pool, and what they gave turned into exposures, suggestions, notifications, the live and
// result fields and one record of the history.

#include "Scanner/LeakScanner.h"

#include "Detection/Detection.h"
#include "Model/Fingerprint.h"
#include "Model/MaskedPreview.h"
#include "Model/SecretKind.h"
#include "Platform/Timer/OneShotTimer.h"
#include "Scanner/ScanNotifications.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Support/Text.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QCoroSignal>
#include <QMessageAuthenticationCode>

#include <algorithm>

using namespace std::chrono_literals;

// What merging the hits and unknown keys into the vault store gave.
struct LeakScanner::Merged {
    qint64 exposures = 0;
    // New sightings of values keys had before they were replaced: recorded, but no alarm.
    qint64 pastExposures = 0;
    qint64 suggestions = 0;
    // Exposures first.
    QList<ScanRecord::Finding> findings;
    // One name per new exposure, repeats included.
    QStringList exposedNames;
    // Distinct, in the order first met.
    QStringList exposureSources;
};

namespace {

QString title(const Secret &secret) { return secret.envName.isEmpty() ? secret.name : secret.envName; }

bool holdsSuggestion(const VaultStore &store, const QString &id)
{
    const QList<SecretSuggestion> &suggestions = store.queries().suggestions();
    return std::any_of(suggestions.cbegin(), suggestions.cend(), [&id](const SecretSuggestion &s) { return s.id() == id; });
}

qint64 agentHistorySuggestions(const VaultStore &store)
{
    const QList<SecretSuggestion> &suggestions = store.queries().suggestions();
    return std::count_if(suggestions.cbegin(), suggestions.cend(), [](const SecretSuggestion &s) {
        return std::holds_alternative<SecretSuggestion::AgentHistory>(s.origin);
    });
}

qint64 distinctSecrets(const QList<LeakScan::Hit> &hits)
{
    QSet<QUuid> ids;
    for (const LeakScan::Hit &hit : hits)
        ids.insert(hit.id);
    return ids.size();
}

// The fingerprint the key had while `value` was its value.
QString fingerprintWith(Secret secret, const QString &value)
{
    secret.value = value;
    return secret.fingerprint();
}

// The value set aside by cloud sync that gave the key this fingerprint; the current value when
// none did (the key was edited while the scan ran).
QString previousValueOf(const Secret &secret, const QString &fingerprint)
{
    for (const PreviousValue &previous : secret.previousValues)
        if (fingerprintWith(secret, previous.value) == fingerprint)
            return previous.value;
    return secret.value;
}

} // namespace

bool LeakScanner::mayScan(bool manual) const
{
    if (!manual && !m_defaults.boolOrDefault(QLatin1String(scanEnabledKey), true))
        return false;
    // A request made during a run is dropped, not queued.
    if (m_isScanning)
        return false;
    // Scanning needs the vault's values, and a locked vault is not loaded again for it.
    return !m_lock.isLocked();
}

QCoro::Task<> LeakScanner::scan(bool manual)
{
    Q_EMIT scanRequested(manual);
    if (!mayScan(manual))
        co_return;
    const std::optional<QString> home = resolveHome();
    if (!home)
        co_return;
    co_await m_store.load();
    // The first load may wait for the key store, and meanwhile another run may have started
    // or the application locked.
    if (!mayScan(manual))
        co_return;

    setIsScanning(true);
    // Requests from here on belong to this run: a stop pressed while the files are listed is
    // kept, and none is kept from before.
    m_skipped.clear();
    m_stopAll = false;
    m_skipCurrent->set(false);
    const QDateTime start = m_clock.now();

    const QList<Needle> needles = makeNeedles();
    const QString hash = secretsHash(needles);
    const LeakScan::Cursors startCursors = !manual && hash == m_cursorSecretsHash ? m_cursors : LeakScan::Cursors();
    setIsManualScan(manual);
    const std::shared_ptr<const LeakScan::NeedleSearch> search = needleSearch(needles);

    const QList<ScanSource> &sources = ScanSource::all();
    const LeakScan::Collection collection = co_await LeakScan::collectSources(*home, sources, startCursors);
    m_totalBytes = collection.bytes;

    if (manual) {
        QHash<QString, SourceState> states;
        for (const ScanSource &source : sources)
            states.insert(source.id, collection.present.contains(source.id) ? SourceState::pending() : SourceState::missing());
        setSourceStates(std::move(states));
        setLiveFiles(0);
        setLiveBytes(0);
        setLiveFound(0);
        setProgress(0);
        setCurrentFile(std::nullopt);
        setShowResult(false);
    }

    QHash<QString, SourceState> runStates;
    QList<Hit> hits;
    QList<Unknown> unknown;
    QSet<QString> found;
    qint64 files = 0;
    qint64 bytes = 0;
    LeakScan::Cursors runCursors = startCursors;

    for (qsizetype index = 0; index < sources.size(); ++index) {
        const ScanSource &source = sources.at(index);
        if (!collection.present.contains(source.id)) {
            runStates.insert(source.id, SourceState::missing());
            continue;
        }
        if (m_stopAll || m_skipped.contains(source.id)) {
            runStates.insert(source.id, SourceState::skipped());
            if (manual)
                setSourceState(source.id, SourceState::skipped());
            continue;
        }

        m_skipCurrent->set(false);
        const QDateTime sourceStart = m_clock.now();
        if (manual) {
            setCurrentSourceID(source.id);
            setSourceState(source.id, SourceState::scanning());
        }
        LeakScan::ProgressHandler progress = manual ? progressHandler(files, bytes) : LeakScan::ProgressHandler();
        const ScanOutput output =
            co_await LeakScan::scanSource(*home, source, search, runCursors, m_skipCurrent, std::move(progress));
        endProgressReports();

        for (auto it = output.cursors.cbegin(); it != output.cursors.cend(); ++it)
            runCursors.insert(it.key(), it.value());
        hits += output.hits;
        unknown += output.unknown;
        files += output.files;
        bytes += output.bytes;
        found.unite(output.foundSources);
        const qint64 foundCount = distinctSecrets(output.hits) + output.unknown.size();
        if (manual) {
            setLiveFiles(files);
            setLiveBytes(bytes);
            addLiveFound(foundCount);
        }

        const bool skipRaised = m_skipCurrent->value();
        SourceState state = SourceState::skipped();
        if (!skipRaised || foundCount > 0) {
            if (manual && !skipRaised)
                co_await waitForLeastSourceTime(sourceStart);
            state = foundCount > 0 ? SourceState::found(foundCount) : SourceState::clean(output.files);
        }
        runStates.insert(source.id, state);
        if (manual) {
            setSourceState(source.id, state);
            setProgress(m_totalBytes <= 0 ? double(index + 1) / double(sources.size())
                                          : std::min(double(bytes) / double(m_totalBytes), LeakScan::progressCap));
        }
        // Kept after every source, so quitting in the middle of a run loses only the source
        // being read.
        writeCursorFile(runCursors, hash);
        Q_EMIT sourceScanned(source.id);
    }

    setCurrentSourceID(std::nullopt);
    setCurrentFile(std::nullopt);

    if (m_lock.isLocked()) {
        // Locked meanwhile (which stopped the reading): the vault's contents are gone and are
        // not loaded again behind the lock. Nothing is recorded, and the cursor file goes back
        // to the last finished run's, so the first run after unlocking reads this part again.
        writeCursorFile(m_cursors, m_cursorSecretsHash);
        setIsManualScan(false);
        setIsScanning(false);
        co_return;
    }

    if (manual) {
        setProgress(1.0);
    } else {
        // A source where earlier runs found something stays shown as found while later runs
        // read nothing new in it.
        QHash<QString, SourceState> states = m_sourceStates;
        for (auto it = runStates.cbegin(); it != runStates.cend(); ++it) {
            const auto shown = states.constFind(it.key());
            if (*it == SourceState::clean(0) && shown != states.cend() && shown->kind == SourceState::Kind::found)
                continue;
            states.insert(it.key(), *it);
        }
        setSourceStates(std::move(states));
    }

    m_cursors = std::move(runCursors);
    m_cursorSecretsHash = hash;
    setFoundSources(std::move(found));
    saveCursors();

    const Merged merged = mergeFindings(hits, unknown);
    setLastScan(m_clock.now());
    setLastResult(Result{files, bytes, merged.exposures, merged.suggestions});
    setLastFoundTotal(m_store.alertCount() + agentHistorySuggestions(m_store));
    if (manual)
        setShowResult(true);

    const ScanNotifications::Services notices{m_notifications, m_sounds, m_defaults};
    if (merged.exposures > 0) {
        QStringList names = merged.exposedNames;
        names.removeDuplicates();
        ScanNotifications::postExposureNotification(notices, names);
        m_panel.showExposure(names, merged.exposureSources);
    }
    if (merged.suggestions > 0)
        ScanNotifications::postUnsavedKeysNotification(notices, merged.suggestions);

    if (manual || merged.exposures > 0 || merged.pastExposures > 0 || merged.suggestions > 0)
        recordRun(manual, start, files, bytes, merged);

    setIsManualScan(false);
    setIsScanning(false);
}

QList<LeakScanner::Needle> LeakScanner::makeNeedles() const
{
    // In the order of the secrets' identities, not the store's: that order changes whenever a
    // key is copied or an exposure recorded, and a needle list in another order would compile
    // the search again at the next run.
    QList<const Secret *> secrets;
    secrets.reserve(m_store.queries().items().size());
    for (const Secret &secret : m_store.queries().items())
        secrets.append(&secret);
    std::sort(secrets.begin(), secrets.end(), [](const Secret *a, const Secret *b) { return a->id < b->id; });
    QList<Needle> needles;
    for (const Secret *secret : std::as_const(secrets)) {
        const QString fingerprint = secret->fingerprint();
        const QStringList values = secret->secretValues();
        for (const QString &value : values) {
            const QString trimmed = Text::trimmed(value);
            if (Text::characterCount(trimmed) < shortestNeedle)
                continue;
            needles.append({secret->id, fingerprint, trimmed});
        }
        // A value cloud sync set aside is kept in the clear beside the key, and the computer
        // that had it may have printed it: found, it is an exposure of that old value, under the
        // fingerprint the key had with it.
        for (const PreviousValue &previous : secret->previousValues) {
            const QString trimmed = Text::trimmed(previous.value);
            if (Text::characterCount(trimmed) < shortestNeedle
                || std::any_of(values.cbegin(), values.cend(),
                               [&](const QString &value) { return Text::canonicallyEqual(Text::trimmed(value), trimmed); }))
                continue;
            needles.append({secret->id, fingerprintWith(*secret, previous.value), trimmed});
        }
    }
    return needles;
}

QString LeakScanner::secretsHash(const QList<Needle> &needles) const
{
    if (needles.isEmpty())
        return {};
    // The cursor file is not encrypted: it names the needle set by a digest keyed from the
    // vault key, which nobody without that key can test guesses of values against.
    const std::optional<QByteArray> key = m_store.queries().derivedKey(secretsHashPurpose);
    if (!key)
        // Matches no file: every file is read from its start.
        return QStringLiteral("unkeyed-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList fingerprints;
    fingerprints.reserve(needles.size());
    for (const Needle &needle : needles)
        fingerprints.append(needle.fingerprint);
    fingerprints.sort();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(fingerprints.join(QString()).toUtf8(), *key, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<> LeakScanner::waitForLeastSourceTime(const QDateTime &sourceStart)
{
    const std::chrono::milliseconds passed{std::max<qint64>(0, sourceStart.msecsTo(m_clock.now()))};
    if (passed >= leastSourceTime)
        co_return;
    m_pauseTimer.start(leastSourceTime - passed);
    co_await qCoro(&m_pauseTimer, &OneShotTimer::timeout);
}

LeakScanner::Merged LeakScanner::mergeFindings(const QList<Hit> &hits, const QList<Unknown> &unknown)
{
    Merged merged;
    // Every hit is a finding, also one recorded by an earlier run; only exposures new to the
    // vault are counted and named. A secret deleted during the run gives no finding, and the
    // store records nothing for it. The vault is saved once for all of them: saved for each,
    // a first run over a large history spent nearly all its time writing the vault.
    QList<VaultStore::Sighting> sightings;
    sightings.reserve(hits.size());
    QList<bool> oldValue;
    oldValue.reserve(hits.size());
    for (const Hit &hit : hits) {
        const std::optional<Secret> secret = m_store.queries().secretWithID(hit.id);
        // A value set aside by cloud sync: an exposure of that old value, like a rotated one.
        oldValue.append(secret && hit.fingerprint != secret->fingerprint());
        if (secret) {
            merged.findings.append({QUuid::createUuid(), ScanRecord::Finding::Kind::exposed,
                                    oldValue.constLast() ? Tr::text("%@ (giá trị cũ)", title(*secret)) : title(*secret),
                                    maskedPreview(oldValue.constLast() ? previousValueOf(*secret, hit.fingerprint) : secret->value),
                                    hit.source, hit.location});
        }
        sightings.append({hit.id, hit.source, hit.location, hit.fingerprint});
    }
    const QList<bool> added = m_store.recordExposures(sightings);
    for (qsizetype i = 0; i < hits.size(); ++i) {
        if (!added.at(i))
            continue;
        if (oldValue.at(i)) {
            ++merged.pastExposures;
            continue;
        }
        const Hit &hit = hits.at(i);
        ++merged.exposures;
        if (const std::optional<Secret> secret = m_store.queries().secretWithID(hit.id))
            merged.exposedNames.append(title(*secret));
        if (!merged.exposureSources.contains(hit.source))
            merged.exposureSources.append(hit.source);
    }
    // A value a key had before it was rotated is no unsaved key: it is an exposure of that old
    // value of the key, which the key's page lists as such; it counts against no current value.
    QList<Unknown> unsaved;
    QList<VaultStore::Sighting> pastSightings;
    for (const Unknown &entry : unknown) {
        const std::optional<PastValue> past = m_store.queries().pastValueOf(Detection::detect(entry.value).value);
        const std::optional<Secret> secret = past ? m_store.queries().secretWithID(past->id) : std::nullopt;
        if (!secret) {
            unsaved.append(entry);
            continue;
        }
        merged.findings.append({QUuid::createUuid(), ScanRecord::Finding::Kind::exposed, Tr::text("%@ (giá trị cũ)", title(*secret)),
                                maskedPreview(entry.value), entry.source, entry.location});
        pastSightings.append({past->id, entry.source, entry.location, past->fingerprint});
    }
    const QList<bool> pastAdded = m_store.recordExposures(pastSightings);
    merged.pastExposures += std::count(pastAdded.cbegin(), pastAdded.cend(), true);

    // The offers are kept with the vault: written once for all of them.
    VaultStore::Batch batch(m_store);
    for (const Unknown &entry : std::as_const(unsaved)) {
        const Detection detection = Detection::detect(entry.value);
        const QString name = detection.provider ? detection.provider->name : SecretKinds::label(detection.kind);
        merged.findings.append({QUuid::createUuid(), ScanRecord::Finding::Kind::unsaved, name, maskedPreview(entry.value),
                                entry.source, entry.location});
        // New when the store now holds a suggestion of this value that it did not hold: also
        // when its list was full and the new one pushed out the oldest.
        const QString id = shortFingerprint(detection.value);
        const bool held = holdsSuggestion(m_store, id);
        m_store.suggest(detection, SecretSuggestion::AgentHistory{entry.source, entry.location});
        if (!held && holdsSuggestion(m_store, id))
            ++merged.suggestions;
    }
    return merged;
}

void LeakScanner::recordRun(bool manual, const QDateTime &start, qint64 files, qint64 bytes, const Merged &merged)
{
    ScanRecord record;
    record.date = start;
    record.duration = double(start.msecsTo(m_clock.now())) / 1000.0;
    record.manual = manual;
    record.files = files;
    record.bytes = bytes;
    record.newFindings = merged.exposures + merged.pastExposures + merged.suggestions;
    record.stopped = m_stopAll || std::any_of(m_sourceStates.cbegin(), m_sourceStates.cend(), [](const SourceState &state) {
                         return state.kind == SourceState::Kind::skipped;
                     });
    for (const ScanSource &source : ScanSource::all())
        record.sources.append(sourceResult(source));
    record.findings = merged.findings;

    QList<ScanRecord> history = m_history;
    history.prepend(std::move(record));
    while (history.size() > historyLimit)
        history.removeLast();
    setHistory(std::move(history));
    saveHistory();
}
