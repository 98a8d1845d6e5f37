#pragma once

#include "CopyFormat.h"
#include "Secret.h"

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
class Clipboard;
class OneShotTimer;
class Toaster;
class UserDefaults;
class VaultStore;

// The detail page of one stored key. It keeps no copy of the key: every property looks it up
// again in the vault store, and every change of the store (an edit, a rotation, a copy, a
// sync from another computer) or of the language notifies `changed`, so the page always
// shows the key as it is stored now, and "Key không còn tồn tại" once it is gone.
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

    // Information section: { symbol, title, value, chevron } per row; only a row with the
    // chevron opens something (openProviderPage).
    Q_PROPERTY(QVariantList infoRows READ infoRows NOTIFY changed)
    Q_PROPERTY(QString footnote READ footnote NOTIFY changed)
    // The note as stored; a note of spaces is a note.
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY changed)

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
        // Dates are written in this locale and counted in this zone.
        QString dateLocale;
        QTimeZone zone;
    };
    // How long the team chip waits before the team opens: the teams tab shows first.
    static constexpr std::chrono::milliseconds teamPause{250};

    // The window's services (AppServices), the catalogue, the system's locale and zone.
    explicit SecretDetailModel(QObject *parent = nullptr);
    explicit SecretDetailModel(Services services, QObject *parent = nullptr);
    ~SecretDetailModel() override;

    QString secretId() const;
    void setSecretId(const QString &id);
    // The key as stored now.
    std::optional<Secret> secret() const;

    bool exists() const { return secret().has_value(); }
    bool revealed() const { return m_revealed; }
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
    QString footnote() const;
    QString note() const;
    bool hasNote() const;

    // The copy routine of the page: every copy of the key goes through it.
    void copy(const Secret &secret, CopyFormat format);
    // The value (the copy button, Ctrl+Shift+C).
    Q_INVOKABLE void copyValue();
    // In a format of CopyFormat (its number).
    Q_INVOKABLE void copyAs(int format);
    // The environment name chip: a plain copy, never cleared, no toast.
    Q_INVOKABLE void copyEnvName();

    // The eye: hides at once when revealed; else asks for the reveal (revealRequested).
    Q_INVOKABLE void toggleReveal();
    Q_INVOKABLE void toggleFavorite();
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
    // The user asked to see the value; the reveal answers by setting `revealed`.
    void revealRequested();
    void deleted();

private:
    std::optional<QUrl> providerPage(const Secret &secret) const;
    QString relativeDate(const QDateTime &date) const;
    QString abbreviatedDate(const QDateTime &date) const;
    // The install answer over a model that may be gone when the installer returns.
    static QCoro::Task<bool> installThenCopy(QPointer<SecretDetailModel> self, Installer install, Secret secret);

    Services m_services;
    QUuid m_id;
    bool m_revealed = false;
};
