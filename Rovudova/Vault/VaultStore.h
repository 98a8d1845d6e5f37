#pragma once

#include "Model/Secret.h"
#include "Model/Team.h"
#include "Model/VaultFile.h"
#include "Model/VaultFileEncoder.h"
#include "Support/AtomicFile.h"
#include "Vault/SecretSuggestion.h"
#include "Vault/VaultKeyCache.h"
#include "Vault/VaultQueries.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QLatin1StringView>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

class Clock;
class KeyStore;
class UserDefaults;

// The one holder of the decrypted vault. Every subsystem changes secrets, suggestions and teams
// through it and reads them through its queries() (VaultQueries, a view of the same fields that
// changes nothing); screens observe its signals, which notify only on a real change. Main thread
// only, no locks: an operation and its save form one uninterrupted step.
//
// Every change is written at once as a whole new vault file (atomically), then shown to
// observers and reported to onLocalChange, the single receiver that cloud sync installs. A
// change whose save fails is undone: the store goes back to what the file holds, the operation
// answers failure, nobody is told, and the error stays in loadError until a later save
// succeeds; so whatever is reported is on disk. Changes fetched by cloud sync come in through
// mergeRemote, applyRemoteDeletion, upsertTeam and removeTeam and are never reported back. A
// store that is not loaded never writes the vault file, so locking can never lead to an empty
// vault written over the stored one. The store does not look at the application lock: callers
// that hand a value to another program check it themselves.
class VaultStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    // Empty when there is none.
    Q_PROPERTY(QString loadError READ loadErrorText NOTIFY loadErrorChanged)
    Q_PROPERTY(int alertCount READ alertCount NOTIFY alertCountChanged)
    Q_PROPERTY(int warnCount READ warnCount NOTIFY warnCountChanged)
    Q_PROPERTY(bool lastSaveSucceeded READ lastSaveSucceeded NOTIFY lastSaveSucceededChanged)
public:
    static constexpr QLatin1StringView fileName{"vault.cy"};
    // Settings that let the tray show the vault's attention level before it is loaded.
    static constexpr const char *alertCountKey = "alertCount";
    static constexpr const char *warnCountKey = "warnCount";
    static constexpr qsizetype maxSuggestions = 20;
    // The past values kept per key, newest last.
    static constexpr qsizetype maxPastValues = 20;
    static constexpr QByteArrayView syncBasesPurpose{"rovudova sync bases of keys"};
    // The largest vault file read or written (256 MiB): anything bigger is refused, not read
    // into memory.
    static constexpr qint64 maxFileSize = qint64(256) * 1024 * 1024;

    // (secret identity, deleted, team key or none), called after the change was saved.
    using LocalChange = std::function<void(const QUuid &id, bool deleted, const std::optional<QString> &team)>;

    // How a fetched secret stands to the device's own copy in the cloud store's order, which
    // cloud sync knows from change tags (no device clock is ever compared).
    enum class RemoteOrder {
        // Later than everything this device knows of the key: it replaces the local copy.
        later,
        // The very copy this device's unsent change (an edit or a deletion) was made on: the
        // local one stands.
        base,
        // Changed elsewhere while this device's change waited: each field changed on one side
        // only takes that side's; a field changed on both takes the fetched copy's, and a local
        // value it lacks is kept as a previous value.
        concurrent,
    };

    // What became of a secret fetched by cloud sync.
    enum class MergeResult {
        // The fetched copy was applied.
        applied,
        // A local deletion made on that very copy stands: nothing changed.
        ignored,
        // The local copy stands: cloud sync sends it.
        keptLocal,
        // The fetched copy was applied and the local value kept as its previous value: cloud
        // sync sends the result and tells the user.
        keptAside,
        // The fetched copy was applied with the fields changed only here on top: cloud sync
        // sends the result.
        merged,
        // The vault could not be loaded (no key): nothing changed, cloud sync keeps it pending.
        notApplied,
    };

    // The collaborators must outlive the store. `dataDirectory` holds the vault file and the
    // copies of unreadable ones; it is created when the store writes.
    VaultStore(QString dataDirectory, KeyStore &keyStore, UserDefaults &defaults, const Clock &clock,
               QObject *parent = nullptr);
    ~VaultStore() override;

    QString dataDirectory() const { return m_dataDirectory; }
    // What the loaded vault holds, found, listed and counted: lives as long as the store.
    const VaultQueries &queries() const { return m_queries; }
    // The clock its dates and health levels are read from; views that show a level use it too.
    const Clock &clock() const { return m_clock; }
    QString vaultFilePath() const;

    // How the vault file is written; tests make the writer fail half way.
    void setWriteOptions(AtomicFile::Options options) { m_writeOptions = std::move(options); }

    // Observed state.
    bool isLoaded() const { return m_loaded; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    QString loadErrorText() const { return m_loadError.value_or(QString()); }
    int alertCount() const { return m_alertCount; }
    int warnCount() const { return m_warnCount; }
    // False from a failed save until a save succeeds again.
    bool lastSaveSucceeded() const { return m_lastSaveSucceeded; }

    const LocalChange &onLocalChange() const { return m_onLocalChange; }
    // Installed by cloud sync when it starts, removed (an empty function) when it stops.
    void setOnLocalChange(LocalChange receiver) { m_onLocalChange = std::move(receiver); }

    // Makes sure the vault is loaded; true when it is. The first call reads the vault key on a
    // worker thread, so a keyring that asks the user to unlock it never freezes the main
    // thread; after that the key is cached for the life of the process (unload keeps it) and
    // loading is one synchronous step. Calls made while the key is being read wait for the
    // same read.
    QCoro::Task<bool> load();
    // Starts reading the vault key on that worker unless it is cached or being read: an unlock
    // asks for it while the user answers the password window, so the vault opens in the same
    // turn as the lock instead of after a key-store round trip (an empty list drawn meanwhile).
    // Loads nothing: the decrypted vault still waits for the unlock.
    void readKeyAhead();
    // Reads and decrypts the vault file on the key's worker (after the key, when it is still
    // being read) and keeps what it found for the next load, which then only fills the store:
    // an unlock awaits it between the proof and opening the lock, so the main thread keeps
    // drawing while the vault is decrypted and the lock opens onto the loaded vault. Nothing
    // while loaded; unload() drops what was not taken.
    QCoro::Task<> openAhead();
    // Writes the whole vault file from the current state; nothing while not loaded (true:
    // nothing failed). False when the vault could not be written: the state since the last
    // successful save or load is back, the reason is in loadError and nobody was told.
    bool save();
    // Drops the decrypted contents and the clipboard's suggestions; the key, loadError, the
    // counts and the other suggestions stay.
    void unload();
    // Recomputes alertCount and warnCount and stores them in the settings.
    void recount();
    // Waits for the encoding of the loaded secrets that a load starts on pool threads (for
    // benchmarks and tests; the first save takes it, joining it when it is still under way).
    void waitForLoadEncoding() { m_encoder.waitForPriming(); }
    // Called on its pool threads between the batches of that encoding
    // (VaultFileEncoder::setPrimingHook): lets a test change the vault while it is under way.
    void setLoadEncodingHook(VaultFileEncoder::PrimingHook hook) { m_encoder.setPrimingHook(std::move(hook)); }

    // Changing. Each change is saved at once and reported, except for keys of a team the user
    // may only read. Each answers whether it was done: a change that could not be saved is
    // undone and answers none or false.

    // Stores a new secret with fresh dates and drops the suggestions of its value; none when
    // the vault cannot be loaded (nothing kept in memory could be saved, so nothing is taken).
    std::optional<Secret> add(Secret secret);
    // Replaces the stored secret with the same identity; a changed value is a rotation. False
    // when no secret has that identity, or the change could not be saved.
    bool update(Secret secret);
    // Makes a value cloud sync set aside the key's value again, as an edit of the value would;
    // the value it replaces is set aside in its place, so neither is lost. False when the key
    // or that value is unknown, the key is of a team the user may only read, or the change
    // could not be saved.
    bool restorePreviousValue(const QUuid &id, const PreviousValue &previous);
    // Removes the secret and records its deletion. Refused (false) when the vault cannot be
    // loaded or the deletion saved: a deletion that is not saved is not reported either.
    bool deleteSecret(const QUuid &id);
    // Moves a secret into a team vault (or the personal one, for none): a deletion here and a
    // new secret there, saved together. None when the secret is unknown, already there, the
    // target is a team that is unknown or that the user may not change, or the save failed.
    std::optional<Secret> moveToTeam(const QUuid &id, const std::optional<QString> &team);
    // False when the secret is unknown or the date could not be saved.
    bool markCopied(const QUuid &id);
    bool markAgentUse(const QUuid &id);
    // True when a new exposure was recorded (and saved).
    bool recordExposure(const QUuid &id, const QString &source, const QString &location,
                        const QString &fingerprint);
    // Where a stored value was seen.
    struct Sighting {
        QUuid id;
        QString source;
        QString location;
        QString fingerprint;
    };
    // recordExposure for each sighting in order, saved once: whether each added a new exposure
    // (one that repeats an earlier sighting of the list adds none). All false, and nothing
    // changed, when the save failed. Each changed secret is reported once.
    QList<bool> recordExposures(const QList<Sighting> &sightings);
    // Dismisses the exposures of the current value; those of older values stay as they are.
    // False when the secret is unknown or the change could not be saved.
    bool dismissExposures(const QUuid &id);

    // Suggestions. Offers a detected key unless its value is stored, was a stored key's
    // before it was replaced, was dismissed or is offered already (the older offer stays, with
    // its origin). An offer that did not come from the clipboard is saved with the vault (a
    // deferrable save: a batch writes the file once). Inside a batch, observers hear of the
    // offers once, at its end: a scan's dozens of offers redraw the screens that list them once.
    void suggest(const Detection &detection, const SecretSuggestion::Origin &origin);
    // The user declined this value: its suggestions go, and it is not offered again. Saved,
    // so only while loaded does the dismissal outlast the next load. False (the suggestion
    // stays) when the dismissal could not be saved.
    bool dismissSuggestion(const SecretSuggestion &suggestion);
    // The downloaded file at `path` went to the trash: the suggestions found in it go, in one
    // change of the list, and from the vault file.
    void removeDownloadedFileSuggestions(const QString &path);

    // Teams. Both return false, changing nothing, when the vault cannot be loaded or saved.
    bool upsertTeam(const Team &team);
    // Forgets the team and its secrets on this computer only: no tombstones, nothing reported.
    bool removeTeam(const QString &key);

    // Changes fetched by cloud sync: saved, never reported back. notApplied also when the
    // change could not be saved. A key of a team this device may not write takes the fetched
    // copy whatever the order.
    MergeResult mergeRemote(const Secret &incoming, RemoteOrder order = RemoteOrder::later);
    // False when the vault cannot be loaded or saved: the deletion was not applied.
    bool applyRemoteDeletion(const QUuid &id);
    // These keys' local changes reached the cloud store: what the store holds is now this
    // computer's copy, so the record of what they were before (SyncBase) goes. Saved like a
    // fetched change; false only when that save failed.
    bool forgetSyncBases(const QList<QUuid> &ids);
    // The keyed hash of each field of the key, as SyncBase keeps them; none while the vault key
    // is unknown.
    std::optional<SyncBase> syncBaseOf(const Secret &secret) const;
    // The saves of these keys (the bases of the keys as they were sent) reached the store while
    // a later change of each waits to be sent: that change was made on what was saved, which
    // becomes its base. Keys without a base keep none.
    bool rebaseSync(const QList<SyncBase> &saved);
    // Whether the key carries a record of what it was before its unsent local change.
    bool hasSyncBase(const QUuid &id) const;

    // A batch of fetched changes: while one is open, mergeRemote, applyRemoteDeletion,
    // upsertTeam and removeTeam change the store at once but leave the sort, the change
    // notices and the save of the vault file to the end of the outermost batch, so a page of
    // 200 fetched records writes the vault once rather than 200 times; suggestionsChanged waits
    // for that end as well. A local change made
    // inside a batch is saved at once, with everything before it, since whatever is reported
    // must be on disk. Each call of endBatch answers whether the outermost batch's save
    // succeeded (true for an inner one); a failed save undoes the whole batch, as any failed
    // save undoes its change.
    void beginBatch();
    bool endBatch();
    // Begins a batch and ends it when it goes out of scope, unless end() ended it before.
    class Batch {
    public:
        explicit Batch(VaultStore &store) : m_store(&store) { store.beginBatch(); }
        ~Batch()
        {
            if (m_store)
                m_store->endBatch();
        }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        bool end() { return std::exchange(m_store, nullptr)->endBatch(); }

    private:
        VaultStore *m_store;
    };

Q_SIGNALS:
    void loadedChanged(bool loaded);
    void loadErrorChanged();
    void itemsChanged();
    void teamsChanged();
    void suggestionsChanged();
    void alertCountChanged(int count);
    void warnCountChanged(int count);
    void lastSaveSucceededChanged(bool succeeded);

private:
    // Loads at once when the key is cached. Otherwise starts the key read in the background
    // and answers false: the caller cannot wait for it.
    bool loadNow();
    void startKeyRead();
    // What reading and decrypting the vault file came to; made on any thread.
    struct FileRead {
        // No vault file at all: a first run.
        bool missing = true;
        std::optional<QString> readError;
        std::optional<VaultFile> opened;
        // Why the file did not open, and its bytes, to be copied aside before a save.
        QString openError;
        QByteArray bytes;
    };
    static FileRead readFile(const QString &path, const VaultKey &key);
    // False when the vault file is there but cannot be read, or cannot be kept aside before
    // an empty vault would replace it: the store then stays unloaded. Takes what openAhead()
    // read, else reads the file here.
    bool loadWithKey(const VaultKey &key);
    bool keepCopy(const QString &copy, const QByteArray &bytes);
    QDateTime now() const;

    // The team key names a known team whose keys the user may change.
    bool isWritableTeam(const QString &key) const;
    bool isReadOnly(const std::optional<QString> &team) const { return team && !isWritableTeam(*team); }
    // After a change that may move a secret in the order: sort, save, show, report. False
    // (the change undone, nobody told) when the save failed.
    bool commit(const QUuid &id, bool deleted, const std::optional<QString> &deletedTeam = std::nullopt);
    // After a change of one secret's bookkeeping dates or exposures: save, show, report; no
    // sort. False like commit.
    bool touch(qsizetype position);
    // Saves, then tells observers of what changed; on failure nobody hears of it. Inside a
    // batch a deferrable save only marks the batch to be saved at its end (and answers true).
    bool saveAndShow(bool deferrable = false);
    // Sorts at once, or at the end of the batch.
    void sortItemsOrDefer();
    // The current state is what the file holds.
    void markSaved();
    // Back to what the file holds, after a failed save.
    void rollBack();
    void report(const QUuid &id, bool deleted, const std::optional<QString> &team);
    // Every change of items goes through these three (and sortItems), which keep the kept
    // encodings and the change notice right. A change is not visible when the old and the new
    // secret are equal (texts by canonical equivalence): it is stored all the same, exactly as
    // given, but observers are not told.
    Secret &changeItem(qsizetype index, bool visible = true);
    void appendItem(Secret secret);
    template <typename Predicate>
    void removeItems(Predicate predicate);
    // Sorts items in the standard order (stable).
    void sortItems();
    // Tells observers of items and teams once per operation, and only when something changed.
    void flushChanges();

    void setLoaded(bool loaded);
    void setLoadError(std::optional<QString> error);
    void setLastSaveSucceeded(bool succeeded);
    // Observers hear of it with the next flushChanges.
    void setTeams(QList<Team> teams);
    // Removes the suggestions that match; tells observers when there were any, and answers it.
    template <typename Predicate>
    bool removeSuggestions(Predicate predicate);
    // suggestionsChanged now, or at the end of the outermost open batch.
    void suggestionsDidChange();
    // The suggestions the vault file keeps: all but the clipboard's and the dismissed.
    QJsonArray keptSuggestions() const;
    // After a load: the offers the file kept, behind those made meanwhile.
    void restoreSuggestions();
    // `before` is replaced by `after`: its secret values that `after` does not hold become past.
    void rememberPastValues(const Secret &before, const Secret &after);
    // The key is about to change here: unless its earlier change has not reached the cloud
    // store yet, what it is now is what that store holds, and it is recorded (only while cloud
    // sync listens for local changes).
    void recordSyncBase(const Secret &secret);
    void setSyncBase(const QUuid &id, std::optional<SyncBase> base);
    // The fields of `local` changed here only, laid over `incoming`; false when there were none.
    bool layLocalFields(const Secret &local, Secret &incoming) const;
    // The secret values of `local` its change here made (the value, the extra fields'); all of
    // them when nothing tells what it was before.
    QStringList valuesChangedHere(const Secret &local) const;

    QString m_dataDirectory;
    UserDefaults &m_defaults;
    const Clock &m_clock;
    VaultKeyCache m_keys;
    // One worker for reads of the key store, which may wait for the user.
    QThreadPool m_keyReader;
    QFuture<bool> m_keyRead;
    // What openAhead() read, for the next load.
    std::optional<FileRead> m_readAhead;
    AtomicFile::Options m_writeOptions;

    QList<Secret> m_items;
    // Each secret's JSON as last written, so a save encodes only what changed.
    VaultFileEncoder m_encoder;
    bool m_itemsChanged = false;
    bool m_loaded = false;
    std::optional<QString> m_loadError;
    int m_alertCount = 0;
    int m_warnCount = 0;
    // Version, tombstones and dismissed suggestions; items and teams live in the fields
    // above and are joined in only when the file is written.
    VaultFile m_file;
    QList<Team> m_teams;
    QList<SecretSuggestion> m_suggestions;
    LocalChange m_onLocalChange;

    // The vault as the file holds it since the last load or successful save, put back by a
    // failed save. It shares its data with the fields above until they change.
    struct Saved {
        QList<Secret> items;
        QList<Team> teams;
        VaultFile file;
    };
    Saved m_saved;
    // The items observers were last told of.
    QList<Secret> m_shownItems;
    bool m_teamsChanged = false;
    bool m_lastSaveSucceeded = true;
    // Open batches, and what the outermost one owes at its end.
    int m_batchDepth = 0;
    bool m_batchSave = false;
    bool m_batchSort = false;
    bool m_batchSuggestions = false;
    // A fetched change is being applied: what it changes is no local change.
    bool m_applyingRemote = false;
    // The message of the failed save, cleared by the next one that succeeds.
    std::optional<QString> m_saveError;
    // Reads the fields above in place. Wherever items move, come or go the store tells it
    // (forgetPlaces, noteAppended), so its index of where each identity stands stays right.
    VaultQueries m_queries{m_items, m_teams, m_suggestions, m_file, m_keys, m_clock};
};
