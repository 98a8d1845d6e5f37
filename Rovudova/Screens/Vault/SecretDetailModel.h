#pragma once

#include "Model/CopyFormat.h"
#include "Model/Secret.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppRouter;
class LanguageSwitcher;
class MinuteTick;
class Clipboard;
class OneShotTimer;
class Toaster;
class UserDefaults;
class VaultStore;

// The exposures of the page's key, newest first (equal dates in stored order), as a list a view
// reads row by row: a row's texts are worded only when a view asks for them, since a key may
// carry hundreds and the page shows a few. Roles: exposureId, source, location, active,
// stateText, last (the final row).
class SecretExposureList : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, SourceRole, LocationRole, ActiveRole, StateRole, LastRole };
    struct Row {
        Exposure exposure;
        // Of the current value and not dismissed.
        bool active = false;
        friend bool operator==(const Row &, const Row &) = default;
    };
    using StateText = std::function<QString(const Row &)>;

    explicit SecretExposureList(StateText stateText, QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Other rows start the list afresh; the same rows only have their states worded again
    // (a relative date moves on with the clock).
    void update(QList<Row> rows);

Q_SIGNALS:
    void countChanged();

private:
    StateText m_stateText;
    QList<Row> m_rows;
};

// The detail page of one stored key. Every property looks the key up again in the vault
// store, and every change of the key in the store (an edit, a rotation, a copy, a sync from
// another computer), of the teams or of the language notifies `changed`, so the page always
// shows the key as it is stored now, and "Key không còn tồn tại" once it is gone. A change of
// the store that leaves this key as it was (another key's) leaves the page alone: the key as
// last shown is kept to tell (its texts shared with the store's, and let go at the change
// that takes the key from the store, a lock included).
//
// The value reaches QML only while `revealed`; otherwise as its masked preview. Copies go
// through the copy routine (copy()): a secret text through the clipboard service, marked and
// cleared, with the copy time and a toast; the cy run line, which holds no value, plain.
class SecretDetailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString secretId READ secretId WRITE setSecretId NOTIFY secretIdChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    // The value is shown in clear. Set by the reveal; the page only clears it.
    Q_PROPERTY(bool revealed READ revealed WRITE setRevealed NOTIFY revealedChanged)

    // Header card.
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // "<kind> · <provider>", as written (the card shows it in capitals).
    Q_PROPERTY(QString kindLine READ kindLine NOTIFY changed)
    Q_PROPERTY(int health READ health NOTIFY changed)
    // A CYCardStyle and a BeChot.Mood.
    Q_PROPERTY(int cardStyle READ cardStyle NOTIFY changed)
    Q_PROPERTY(int mood READ mood NOTIFY changed)
    Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
    // The stored environment name; empty: no chip.
    Q_PROPERTY(QString envName READ envName NOTIFY changed)
    // The team chip's text; empty: no chip (a personal key, or a team unknown here).
    Q_PROPERTY(QString teamChip READ teamChip NOTIFY changed)
    Q_PROPERTY(QString teamHelp READ teamHelp NOTIFY changed)
    // The value when revealed, else its masked preview.
    Q_PROPERTY(QString shownValue READ shownValue NOTIFY shownValueChanged)
    // Personal, or of a team this computer knows and may change: edit, rotate, move and
    // delete are offered.
    Q_PROPERTY(bool editable READ editable NOTIFY changed)

    // Status banner: its text is a format whose own ** marks are bold, filled with bannerArgs.
    // Level 0: no banner.
    Q_PROPERTY(int bannerLevel READ bannerLevel NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(QVariantList bannerArgs READ bannerArgs NOTIFY changed)
    Q_PROPERTY(int bannerMood READ mood NOTIFY changed)
    // Its buttons in order: "rotateNow", "rotate", "dismiss".
    Q_PROPERTY(QStringList bannerActions READ bannerActions NOTIFY changed)

    // Lists of rows reach QML as a QVariant, so that a script gets an array of its own: a
    // QVariantList property would be read again, whole, at every access to one of its rows.
    // Information section: { symbol, title, value, chevron } per row; only a row with the
    // chevron opens something (openProviderPage).
    Q_PROPERTY(QVariant infoRows READ infoRowsValue NOTIFY changed)
    Q_PROPERTY(QString footnote READ footnote NOTIFY changed)
    // The note as stored; a note of spaces is a note.
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY changed)

    // Action row: the agent button's cy run line (its tool tip).
    Q_PROPERTY(QString runLine READ runLine NOTIFY changed)
    // Extra fields, in stored order: { id, symbol, title, envName, value (a secret one masked
    // unless revealed), secret, help }; and the hint under them. The two lists notify only
    // when their rows are not those they gave last: the page makes its rows again only then.
    Q_PROPERTY(QVariant fieldRows READ fieldRowsValue NOTIFY fieldRowsChanged)
    Q_PROPERTY(QString runHint READ runHint NOTIFY changed)
    // Exposures, newest first (equal dates in stored order), made up to date at every change.
    Q_PROPERTY(SecretExposureList *exposureList READ exposureList CONSTANT)
    // Values cloud sync set aside, newest first: [{ id, kept, preview }], the value masked.
    Q_PROPERTY(QVariant previousRows READ previousRowsValue NOTIFY changed)

public:
    using TimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;
    // Installs the cy tool (the dialog, the copy and their toasts); true when it is installed.
    using Installer = std::function<QCoro::Task<bool>()>;

    struct Services {
        VaultStore &store;
        Clipboard &clipboard;
        Toaster &toaster;
        AppRouter &router;
        UserDefaults &defaults;
        // None: nothing can be installed (the install answer then copies nothing).
        Installer installCLI;
        // The pause before a team opens.
        TimerFactory makeTimer;
        // Opens a web page in the user's browser.
        std::function<void(const QUrl &)> openURL;
        // The provider's key page of a service identity, if the catalogue knows one.
        std::function<std::optional<QUrl>(const QString &service)> providerPage;
        // Dates are written in this locale (empty: the interface's) and counted in this zone.
        QString dateLocale;
        QTimeZone zone;
        // Asks the user to prove who they are, with a reason; true when they did.
        std::function<QCoro::Task<bool>(QString reason)> authenticate;
        // Whether the cy tool is installed; none: it is not.
        std::function<bool()> isCLIInstalled;
        // The page's "copied 3 minutes ago" move on with it; none: they do not.
        MinuteTick *minutes = nullptr;
        // The page is worded again at its switches; none: it is not.
        LanguageSwitcher *language = nullptr;
    };
    // How long the team chip waits before the team opens: the teams tab shows first.
    static constexpr std::chrono::milliseconds teamPause{250};
    // How long a revealed value stays in clear, from the latest reveal.
    static constexpr std::chrono::milliseconds revealTime{20'000};

    // The window's services (AppServices), the catalogue, the interface's locale and the
    // system's zone.
    explicit SecretDetailModel(QObject *parent = nullptr);
    explicit SecretDetailModel(Services services, QObject *parent = nullptr);
    ~SecretDetailModel() override;

    QString secretId() const;
    void setSecretId(const QString &id);
    // The key as stored now.
    std::optional<Secret> secret() const;

    bool exists() const { return secret().has_value(); }
    bool revealed() const { return m_revealed; }
    // Whether a reveal waits for the user's proof; once it is answered, the value shows or not.
    bool asking() const { return m_asking; }
    void setRevealed(bool revealed);

    QString name() const;
    QString kindLine() const;
    int health() const;
    int cardStyle() const;
    int mood() const;
    bool favorite() const;
    QString envName() const;
    QString teamChip() const;
    QString teamHelp() const;
    QString shownValue() const;
    bool editable() const;

    int bannerLevel() const { return health(); }
    QString bannerText() const;
    QVariantList bannerArgs() const;
    QStringList bannerActions() const;

    QVariantList infoRows() const;
    QVariant infoRowsValue() const { return infoRows(); }
    QString footnote() const;
    QString note() const;
    bool hasNote() const;

    QString runLine() const;
    QVariantList fieldRows() const;
    QVariant fieldRowsValue() const { return fieldRows(); }
    QString runHint() const;
    // The exposure list's rows as values: { id, source, location, active, state }.
    QVariantList exposureRows() const;
    SecretExposureList *exposureList() const { return m_exposures; }
    QVariantList previousRows() const;
    QVariant previousRowsValue() const { return previousRows(); }

    // The copy routine of the page: every copy of the key goes through it.
    void copy(const Secret &secret, CopyFormat format);
    // The value (the copy button, Ctrl+Shift+C).
    Q_INVOKABLE void copyValue();
    // In a format of CopyFormat (its number).
    Q_INVOKABLE void copyAs(int format);
    // The environment name chip: a plain copy, never cleared, no toast.
    Q_INVOKABLE void copyEnvName();

    // The eye: hides at once when revealed (a pending hiding stays, and finds it hidden);
    // else the reveal.
    Q_INVOKABLE void toggleReveal();
    // Asks the user to prove who they are ("Hiện <name>"); when they do, shows the value and
    // its secret fields until revealTime after the latest reveal. A refusal shows nothing. A
    // page that went (or showed another key) meanwhile reveals nothing.
    QCoro::Task<bool> reveal();
    // The page went away: the pending hiding is dropped and the value hidden now, so nothing
    // runs later and the page never comes back in clear.
    Q_INVOKABLE void pageDisappeared();

    // The agent button: copies the cy run line when the cy tool is installed; false when it
    // is not (the page then offers to install it).
    Q_INVOKABLE bool copyAgentCommand();
    // The more menu, built at each opening: [{ header, items: [{ title, icon, detail,
    // destructive, action, target }] }]. Actions: "dotenv" and "export" (copyAs), "move"
    // (moveTo the target, "" for the personal vault), "delete" (the page's confirmation).
    Q_INVOKABLE QVariantList menuSections() const;
    // Runs a menu item's action but "delete", which is the page's.
    Q_INVOKABLE void menuAction(const QString &action, const QString &target);
    // Moves the key into the team of that key ("" for the personal vault), selects the copy
    // and confirms with a toast; false, and nothing else, when the vault store refuses.
    Q_INVOKABLE bool moveTo(const QString &team);
    // An extra field's copy button: a public value plainly, a secret one as the value is.
    Q_INVOKABLE void copyField(const QString &fieldId);
    Q_INVOKABLE void toggleFavorite();
    // A value set aside (a row's id), copied as the value is: marked, cleared, with a toast.
    Q_INVOKABLE void copyPreviousValue(const QString &rowId);
    // Makes a value set aside the key's value again, the replaced one set aside in its place;
    // a toast either way. False when the key cannot be changed here or the row is gone.
    Q_INVOKABLE bool restorePreviousValue(const QString &rowId);
    // The team chip: the teams tab now, the team teamPause later (even if the page is gone).
    Q_INVOKABLE void openTeam();
    // The banner's "Không phải key thật".
    Q_INVOKABLE void dismissExposures();
    // The information row with the chevron.
    Q_INVOKABLE void openProviderPage();
    // The delete confirmation: deleted() when the key was deleted, else a toast with the cause.
    Q_INVOKABLE bool deleteSecret();

    // The install sheet's answers: install, then copy the cy run line when it was installed;
    // copy it anyway.
    Q_INVOKABLE void installAndCopy();
    // The same, awaitable: true when the line was copied.
    QCoro::Task<bool> installThenCopy();
    Q_INVOKABLE void copyRunCommand();

Q_SIGNALS:
    void secretIdChanged();
    void changed();
    void revealedChanged();
    void shownValueChanged();
    void fieldRowsChanged();
    void deleted();

private:
    // The store's notice: `changed` when the key is not stored as it was last shown.
    void itemsChanged();
    std::optional<QUrl> providerPage(const Secret &secret) const;
    QString relativeDate(const QDateTime &date) const;
    // Whole calendar days since the key was last rotated, in the zone.
    qint64 daysSinceRotation(const Secret &secret) const;
    // The setting read at each use: how long a copied secret stays on the clipboard.
    qint64 clipboardSeconds() const;
    QString abbreviatedDate(const QDateTime &date) const;
    // The install answer over a model that may be gone when the installer returns.
    static QCoro::Task<bool> installThenCopy(QPointer<SecretDetailModel> self, Installer install, Secret secret);
    static QCoro::Task<bool> reveal(QPointer<SecretDetailModel> self, QCoro::Task<bool> asked, quint64 generation);
    void startHiding();
    // Notifies the lists whose rows changed since they were last given.
    void compareRows();
    QList<SecretExposureList::Row> sortedExposures() const;
    QString exposureState(const SecretExposureList::Row &row) const;
    // The value set aside that a row's id names, if the key still holds it.
    std::optional<PreviousValue> previousValue(const Secret &secret, const QString &rowId) const;

    Services m_services;
    QUuid m_id;
    bool m_revealed = false;
    // The pending hiding of a revealed value; made at the first reveal.
    std::unique_ptr<OneShotTimer> m_hideTimer;
    // Counts the page's goings and key changes: a reveal answered after one shows nothing.
    quint64 m_generation = 0;
    // A reveal waits for the user's answer: the eye asks no second time meanwhile.
    bool m_asking = false;
    // What the field list gave last: a digest of its rows (they may hold revealed values).
    QByteArray m_fieldRowsDigest;
    SecretExposureList *m_exposures = nullptr;
    // The key as the page last showed it; none when it showed none.
    std::optional<Secret> m_shown;
};
