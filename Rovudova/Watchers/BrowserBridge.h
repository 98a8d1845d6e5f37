#pragma once

#include "Model/LoginSite.h"
#include "Model/Secret.h"
#include "Watchers/BrowserBridgePairing.h"
#include "Watchers/BrowserHttp.h"
#include "Watchers/BrowserPairing.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppLock;
class BrowserConnection;
class BrowserListener;
class Clock;
class OneShotTimer;
class PairWaiter;
class SuggestionPanel;
class SystemSounds;
class QTimer;
class Toaster;
class UserDefaults;
class VaultStore;

// The browser extension's door into the vault: a small HTTP/1.1 server on a unix socket of
// the user alone in the data folder ("browser.sock"), through which a paired extension looks
// up, fills and saves website passwords. The extension cannot open a socket: the browser
// starts the relay program for it (native messaging, through the host manifests the bridge
// writes into the browsers' folders), and the relay hands each message on as one request.
// A program that takes the old loopback port, or any other place, hears nothing from the
// extension: only a listener of our own user in our private folder is reachable.
//
// Who may talk to it, checked in this order: only programs of our own user (the peer's
// credentials, from the kernel; anyone else is closed without a reply, before a byte is read),
// only extension origins (the relay names the origin the browser gave it, which no page
// chooses), then for everything but "/pair" a token that the user allowed, issued to that very
// origin. While the application is locked those routes answer 423 without touching the vault.
//
// One request per connection, the connection closed once the reply is written. Everything
// runs on the main thread: a route that waits for the user (pairing, /fill) is a suspended
// task, and the other connections are served meanwhile.
class BrowserBridge final : public QObject, public BrowserPairing {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    // Empty when the listener did not fail.
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
public:
    using Pairing = BrowserBridgePairing;

    static constexpr const char *bridgeOnKey = "browserBridgeOn";
    static constexpr bool bridgeOnDefault = true;
    static constexpr const char *pairingsKey = "browserPairings";
    // The least time between two pairing requests that are let through (wall clock).
    static constexpr std::chrono::seconds pairInterval{10};
    // How long the pairing card waits for the user.
    static constexpr std::chrono::seconds pairPromptLifetime{90};
    static constexpr qsizetype maxBrowserNameCharacters = 40;
    static constexpr qsizetype maxPasswordCharacters = 511;
    static constexpr int tokenBytes = 32;
    // The most connections open at once: one more is closed as soon as it is accepted.
    static constexpr int maxOpenConnections = 32;
    // How long a connection may take to send its whole request, or to take its reply.
    static constexpr std::chrono::milliseconds receiveDeadlineDefault{5000};
    // Refused connections are written to the log at most once in this time, counted.
    static constexpr std::chrono::minutes refusalLogInterval{1};

    // The collaborators; they must outlive the bridge.
    struct Services {
        UserDefaults &defaults;
        // The wall clock of the pairing rate limit and of the pairing dates.
        const Clock &clock;
        AppLock &lock;
        VaultStore &store;
        SuggestionPanel &panel;
        SystemSounds &sounds;
        Toaster &toaster;
    };
    // `count` secure random bytes, or none when the source failed.
    using RandomSource = std::function<std::optional<QByteArray>(int count)>;
    // Whether the peer of an accepted connection (its descriptor) may be served.
    using PeerCheck = std::function<bool(int fd)>;

    // Where the bridge works.
    struct Places {
        // The socket it listens on.
        QString socketPath;
        // The relay program the browsers' host manifests name, by its absolute path; empty:
        // no manifest is written (tests that talk to the socket themselves).
        QString relayProgram;
        // The user's configuration folder ($XDG_CONFIG_HOME), which holds the browsers' own.
        QString configHome;
    };

    // `pairTimer` runs the pairing card's time-out on a clock that keeps counting while the
    // computer sleeps; the bridge owns it.
    BrowserBridge(Services services, std::unique_ptr<OneShotTimer> pairTimer, Places places, QObject *parent = nullptr);
    ~BrowserBridge() override;

    // Test seams: the random source of tokens (RAND_bytes) and who may connect (our own user,
    // by the peer's credentials).
    void setRandomSource(RandomSource source) { m_random = std::move(source); }
    void setPeerCheck(PeerCheck check) { m_peerCheck = std::move(check); }
    void setReceiveDeadline(std::chrono::milliseconds deadline) { m_receiveDeadline = deadline; }
    std::chrono::milliseconds receiveDeadline() const { return m_receiveDeadline; }

    bool isRunning() const { return m_isRunning; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    QString lastErrorText() const { return m_lastError.value_or(QString()); }
    const QList<Pairing> &paired() const { return m_paired; }
    const Places &places() const { return m_places; }
    // Connections accepted and not closed yet.
    int openConnections() const { return m_openConnections; }
    // Connections refused since the bridge was made: of another user, or one too many.
    qint64 refusedConnections() const { return m_refusedTotal; }
    // Whether a pairing request waits for the user's answer.
    bool isPairPending() const { return m_pendingPair != nullptr; }

    // Listens and writes the browsers' host manifests, unless "browserBridgeOn" is off or it
    // runs already; a failure goes to lastError with the system's message (a manifest that
    // could not be written too, while the socket listens) and the next start tries again.
    Q_INVOKABLE void start();
    // Stops listening (the application quits). Open connections are still served, and a
    // waiting pairing keeps its time-out. The manifests stay: the relay tells the extension
    // that the application is not running.
    Q_INVOKABLE void stop();
    // Stops, and takes the manifests away: the user switched the bridge off. A failure stays
    // shown until a start succeeds.
    Q_INVOKABLE void switchOff();

    // Removes the pairing: its extension gets 401 from now on.
    Q_INVOKABLE void unpair(const QString &id);
    // The user's answer to the waiting pairing (the card's buttons, or the time-out's "no").
    void answerPair(bool answer);
    void answerPairing(bool answer) override { answerPair(answer); }

    // What a request gets, once its origin was accepted: the check of the method, then the
    // routes. Waits while the user is asked.
    QCoro::Task<QByteArray> route(HTTPRequest request);

    // "exists", "saved" or "prompted": what /save did with a password.
    QString savePassword(const LoginSite &site, const QString &account, const QString &password, bool generated);
    // The save card's accept: stores the password as a new item, or as the new value of the
    // item `existing` names. Tells the user how it went.
    void storePassword(const std::optional<QUuid> &existing, const QString &password, const LoginSite &site,
                       const QString &account);
    // The vault item of a website password: named by the provider of the host or by the
    // site's host (and port), its `website` the site's (LoginSite::website).
    Secret makePasswordSecret(const LoginSite &site, const QString &account, const QString &password) const;
    // The environment name of a host's password: "GITHUB_COM_PASSWORD".
    static QString passwordEnvName(const QString &host);
    // The host a request names, as matched: lower case, one leading "www." dropped.
    static QString normalizedHost(const QString &host);
    // The page a request comes from: its "origin" (the page's origin, as the extension sends
    // it), else its "host" alone for https on 443, the host normalised. None when the one it
    // names is missing or not a web page's.
    static std::optional<LoginSite> requestSite(const QJsonObject &body);
    // The extension id shown for an origin.
    static QString originExtensionID(const QString &origin);

Q_SIGNALS:
    void isRunningChanged(bool running);
    void lastErrorChanged();
    void pairedChanged();
    // A request was read off a connection and goes to its route (names only: never a body).
    void requestReceived(const QString &method, const QString &path, const QString &origin);

private:
    friend class BrowserConnection;
    friend class BrowserListener;

    struct Outcome {
        int status = 200;
        QJsonObject body;
    };

    void accept(int fd);
    void refuse(int fd, bool otherUser);
    void logRefusals();
    void connectionClosed();
    void listenerFailed(const QString &message);
    void writeManifests();
    QCoro::Task<Outcome> post(QString path, QString origin, QString authorization, QJsonObject body);
    QCoro::Task<Outcome> pairRequest(QJsonObject body, QString origin);
    QCoro::Task<Outcome> pair(QString browser, QString origin);
    QCoro::Task<Outcome> fill(std::optional<LoginSite> site, QJsonObject body);
    Outcome lookup(const std::optional<LoginSite> &site) const;
    Outcome save(const std::optional<LoginSite> &site, const QJsonObject &body);
    bool tokenAccepted(const QJsonObject &body, const QString &authorization, const QString &origin) const;
    void expirePairPrompt(qint64 generation);
    std::optional<QString> makeToken() const;
    std::optional<Secret> matchingItem(const LoginSite &site, const QString &account) const;
    void setPaired(QList<Pairing> pairings);
    void savePairings();
    void setRunning(bool running);
    void setLastError(std::optional<QString> error);
    void toast(const QString &text, const QString &icon);

    Services m_services;
    std::unique_ptr<OneShotTimer> m_pairTimer;
    Places m_places;
    RandomSource m_random;
    PeerCheck m_peerCheck;
    std::chrono::milliseconds m_receiveDeadline = receiveDeadlineDefault;

    std::optional<QDateTime> m_lastPairAt;
    bool m_isRunning = false;
    std::optional<QString> m_lastError;
    QList<Pairing> m_paired;
    BrowserListener *m_listener = nullptr;
    PairWaiter *m_pendingPair = nullptr;
    qint64 m_pairGen = 0;
    // The generation the pairing timer was armed for.
    qint64 m_timerGen = 0;
    int m_openConnections = 0;
    qint64 m_refusedTotal = 0;
    // Refused since the last log line, by reason; the timer runs while lines are held back.
    qint64 m_refusedOtherUser = 0;
    qint64 m_refusedTooMany = 0;
    QTimer *m_refusalLog;
};
