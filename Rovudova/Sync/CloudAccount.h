#pragma once

#include "Cloud/CloudBackend.h"
#include "Sync/EnsureAlive.h"
#include "Support/Result.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class KeyStore;
class UserDefaults;

namespace ck {
class Container;
}

// The device's cloud account and the account's cloud key. On the embedded store the
// computer's login is the account: a device the store has never seen is bound to the login's
// local account at bring-up; a device it has seen keeps its binding, whatever a tool made of
// it. The cloud key (32 random bytes, one per account) seals what sync sends and gives the
// account secret the cloud layer derives its account key from. Key stores do not travel, so
// only the first device of an account makes the key; the others receive it through a
// recovery code made on a device that holds it. Main thread only.
class CloudAccount final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    // Given and family name, else the e-mail; empty while signed out.
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountNameChanged)
    Q_PROPERTY(KeyState keyState READ keyState NOTIFY keyStateChanged)
public:
    enum class KeyState { ready, waitingForCode, noKey };
    Q_ENUM(KeyState)

    // Asks the user to prove who they are, showing the reason; true only when they did.
    using Authenticate = std::function<QCoro::Task<bool>(QString reason)>;

    // The computer's login, which the embedded store's local account is made from.
    struct Login {
        QString login;
        QString fullName; // the password entry's full-name field, perhaps with more after a comma
        QString hostName;
        static Login current();
        // Given name = the full name up to the first comma, else the login; e-mail
        // "<login>@<host name>" in lower case; no phone.
        ck::UserInfo localAccount() const;
    };

    // The item of the key store that holds the cloud key of a user.
    static QString keyItemName(const QString &userRecordName);
    // The secret the cloud layer's account key comes from: HKDF-SHA256(cloud key, info
    // "rovudova cloud account v1"), so the layer never holds the cloud key itself.
    static QByteArray accountSecret(const QByteArray &cloudKey);

    // The collaborators must outlive the account.
    CloudAccount(ck::Container &container, KeyStore &keyStore, Authenticate authenticate, Login login = Login::current(),
                 QObject *parent = nullptr);
    ~CloudAccount() override;

    bool signedIn() const { return m_signedIn; }
    QString accountName() const { return m_accountName; }
    QString accountEmail() const { return m_accountEmail; }
    KeyState keyState() const { return m_keyState; }
    // What kept the key from this device the last time, for the settings and the tool; empty
    // when nothing did. Never a value.
    QString lastError() const { return m_lastError; }

    // The bring-up step: the automatic binding (embedded store only), then the cloud key: the
    // stored one, or a new one when the account has published no account key yet. Throws
    // ck::CloudError when the store fails; the state then stays as it was.
    QCoro::Task<> ensureAccount();
    // The same look at the account and the stored key, but binding nothing and making no key:
    // signed in with no key stored and none published, the state stays noKey.
    QCoro::Task<> refresh();
    // The cloud key while the state is ready, else none.
    std::optional<QByteArray> cloudKey() const;
    // A new recovery code for another computer, after the user proved who they are; it
    // replaces the previous one. None when refused or while no key is held. Throws
    // ck::CloudError when the store fails.
    QCoro::Task<std::optional<QString>> makeRecoveryCode();
    // Takes the key from the account's escrow with a code made on another device. A wrong
    // code stores nothing and changes nothing; the error is the text to show.
    QCoro::Task<Result<void>> enterRecoveryCode(QString typed);

    // The server store: connects (TCP only with TLS verified against `caFile`; a folder as host
    // is a Unix socket), binds this device through the server, then stores the settings and the
    // password as the key-store item "cloud-password.<login>@<host>". A refused login or an
    // unreachable server stores nothing; the error is the text to show.
    QCoro::Task<Result<void>> signInToServer(QString host, int port, QString database, QString caFile, QString login,
                                             QString password);
    // Unbinds this device on the server and deletes the password item; signed out afterwards.
    QCoro::Task<Result<void>> signOut();
    // Where the server settings go: the program's settings, set before signing in to a server
    // or out (not owned).
    void setSettings(UserDefaults *settings) { m_settings = settings; }

Q_SIGNALS:
    void signedInChanged();
    void accountNameChanged();
    void keyStateChanged();
    // The key became usable on this device.
    void keyReady();

private:
    // A call's turn: ended when it goes out of scope, however the call ends, unless the
    // account went away meanwhile.
    class Turn {
    public:
        explicit Turn(CloudAccount *account) : m_account(account) {}
        Turn(Turn &&other) noexcept : m_account(std::exchange(other.m_account, nullptr)) {}
        Turn &operator=(Turn &&other) noexcept
        {
            if (this != &other) {
                end();
                m_account = std::exchange(other.m_account, nullptr);
            }
            return *this;
        }
        ~Turn() { end(); }

    private:
        void end()
        {
            if (m_account)
                std::exchange(m_account, nullptr)->endTurn();
        }

        QPointer<CloudAccount> m_account;
    };
    // One look at the account, sign-in, sign-out or code at a time. Nothing when the account
    // went away while the call waited: the call then ends as cancelled, touching nothing.
    QCoro::Task<std::optional<Turn>> waitYourTurn();
    void endTurn();
    QCoro::Task<> readAccount(bool mayChange);
    QCoro::Task<> readAccountInTurn(bool mayChange);
    QCoro::Task<Result<void>> enterRecoveryCodeInTurn(QString typed);
    QCoro::Task<> keepKey(QString item, QByteArray key);
    QCoro::Task<> loadCloudKey(bool mayMake);
    // Hands the layer the secret derived from `key` (empty: none) and answers whether its
    // account key is the published one.
    QCoro::Task<ck::AccountKeyState> useKey(const QByteArray &key);
    void becomeReady(const QByteArray &key);
    // Back to the secret of the key held before (none: no secret).
    void restoreSecret(const QByteArray &previous);
    void dropKey(KeyState state);
    void setSignedIn(bool signedIn);
    void setAccountName(const QString &name);
    void setKeyState(KeyState state);

    QCoro::Task<Result<std::optional<QByteArray>>> readItem(QString name);
    QCoro::Task<Result<void>> storeItem(QString name, QByteArray data);
    QCoro::Task<Result<void>> deleteItem(QString name);

    ck::Container &m_container;
    KeyStore &m_keyStore;
    Authenticate m_authenticate;
    Login m_login;
    // Key store calls may wait on a keyring's unlock prompt: they run here, one at a time.
    QThreadPool m_keyWorker;

    bool m_signedIn = false;
    QString m_accountName;
    QString m_accountEmail;
    KeyState m_keyState = KeyState::noKey;
    QString m_userName;
    QByteArray m_key;
    QString m_lastError;
    bool m_busy = false;
    SyncCalls::Waiters m_turnWaiters;
    UserDefaults *m_settings = nullptr;
    // m_settings; a program that signs in to a server without setting them stops here.
    UserDefaults &serverSettings() const;
};
