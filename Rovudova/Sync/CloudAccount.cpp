/*
 * Signs a device in to its cloud account and settles which cloud key it holds: one from the key
 * store, a newly made one, or one opened from the account's escrow with a recovery code. Bring-up,
 * refresh, server sign-in, sign-out and code entry are coroutines that take a turn first, because
 * they share the user name, the held key and the secret given to the container. A key becomes
 * usable only after its derived secret was tried against the account key in the store. Key store
 * calls and the server binding run on a one-thread pool, and their answers come back to the
 * caller's thread. After a wait, a call checks that the account still exists before touching its
 * members.
 */
#include "Sync/CloudAccount.h"

#include "Cloud/CloudCrypto.h"
#include "Cloud/Container.h"
#include "Cloud/PostgresBackend.h"
#include "Model/VaultKey.h"
#include "Platform/KeyStore/KeyStore.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Support/UserDefaults.h"
#include "Sync/EnsureAlive.h"
#include "Sync/RecoveryCode.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QScopeGuard>
#include <QSysInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroSignal>

#include <memory>

#include <pwd.h>
#include <unistd.h>

namespace {

// Zeroes the bytes before releasing them. fill detaches a shared QByteArray first, so the stored
// bytes themselves are overwritten only when this array is their sole owner; becomeReady makes its
// own copy for that reason.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        bytes.fill('\0');
    bytes.clear();
}

QString displayName(const ck::UserInfo &info)
{
    // The outer trim removes the separator when one part is missing: "An" and "" join to "An ",
    // which becomes "An". With both empty only the space remains, so the result is empty and the
    // e-mail is used.
    const QString name = QStringList{info.givenName.trimmed(), info.familyName.trimmed()}.join(QLatin1Char(' ')).trimmed();
    return name.isEmpty() ? info.email : name;
}

// One text for a code that does not parse, one that does not open the escrow, and one whose key is
// not the account's.
QString wrongCode() { return Tr::tr("Mã khôi phục không đúng"); }

// A call of an account destroyed while it waited resumes into nothing of it: it ends here.
QString accountName() { return QStringLiteral("the cloud account"); }

// For coroutines that do not return a Result. Those that do test `self` themselves and return
// goneResult().
void ensureAlive(const QPointer<CloudAccount> &self) { SyncCalls::ensureAlive(self, accountName()); }

// What a call that returns its failure says when the account went away meanwhile.
Result<void> goneResult() { return Result<void>::failure(SyncCalls::goneError(accountName()).localizedDescription()); }

// What a refused sign-in to the server store tells the user.
QString signInFailure(ck::ErrorCode code)
{
    switch (code) {
    case ck::ErrorCode::NotAuthenticated: return Tr::tr("Sai tên đăng nhập hoặc mật khẩu");
    case ck::ErrorCode::NetworkFailure: return Tr::tr("Không kết nối an toàn được tới máy chủ: chứng chỉ không khớp");
    case ck::ErrorCode::NetworkUnavailable: return Tr::tr("Không kết nối được máy chủ");
    default: return Tr::tr("Máy chủ đám mây không phục vụ được lúc này");
    }
}

// Runs `work` on the pool and resumes on the caller's thread with its answer.
template <typename R, typename Work>
QCoro::Task<R> onPool(QThreadPool *pool, Work work)
{
    // The worker and the waiting coroutine share ownership of the slot, so the worker still has
    // somewhere to write if the coroutine's frame goes first. The optional lets R be a type
    // without a default constructor.
    auto out = std::make_shared<std::optional<R>>();
    QFuture<void> done = QtConcurrent::run(pool, [out, work = std::move(work)] { out->emplace(work()); });
    co_await done;
    co_return std::move(**out);
}

} // namespace

CloudAccount::Login CloudAccount::Login::current()
{
    Login login;
    // getpwuid returns a pointer to storage that a later call may overwrite, so the fields are
    // copied into strings at once. It is null when the user has no password entry; the environment
    // then supplies the login below.
    if (const passwd *entry = ::getpwuid(::getuid())) {
        login.login = QString::fromLocal8Bit(entry->pw_name);
        if (entry->pw_gecos)
            login.fullName = QString::fromLocal8Bit(entry->pw_gecos);
    }
    if (login.login.isEmpty())
        login.login = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    login.hostName = QSysInfo::machineHostName();
    return login;
}

ck::UserInfo CloudAccount::Login::localAccount() const
{
    ck::UserInfo info;
    // A full-name field "An Nguyen,Room 1,555" gives "An Nguyen". All of it goes into the given
    // name and the family name stays empty, which displayName allows for.
    info.givenName = fullName.section(QLatin1Char(','), 0, 0).trimmed();
    // Reached for an empty field and for one that starts with a comma, such as ",Room 1".
    if (info.givenName.isEmpty())
        info.givenName = login;
    info.email = (login + QLatin1Char('@') + hostName).toLower();
    return info;
}

// The same cloud key gives the same secret on every device, which is what lets a second device
// match the published account key. Changing the label or the size would change the secret for
// existing keys, and they would no longer match.
QByteArray CloudAccount::accountSecret(const QByteArray &cloudKey)
{
    return ck::crypto::hkdfSha256(cloudKey, QByteArray(), QByteArrayLiteral("rovudova cloud account v1"), ck::crypto::kKeySize);
}

// The user's record name is part of the item name, so keys of several accounts can lie side by
// side: user "abc" has "cloud-key.abc".
QString CloudAccount::keyItemName(const QString &userRecordName) { return QStringLiteral("cloud-key.") + userRecordName; }

CloudAccount::CloudAccount(ck::Container &container, KeyStore &keyStore, Authenticate authenticate, Login login,
                           QObject *parent)
    : QObject(parent), m_container(container), m_keyStore(keyStore), m_authenticate(std::move(authenticate)),
      m_login(std::move(login))
{
    // With a single thread, work runs in the order it was queued. The server binding and its undo
    // use this pool too, so they never overlap a key store call.
    m_keyWorker.setMaxThreadCount(1);
}

UserDefaults &CloudAccount::serverSettings() const
{
    if (!m_settings)
        qFatal("CloudAccount: the program sets the settings (setSettings) before signing in to a server or out");
    return *m_settings;
}

CloudAccount::~CloudAccount()
{
    // Queued work holds a bare pointer to the key store, which need only outlive this object.
    // Draining the pool here keeps that work from running later; it can block for as long as a key
    // store call takes.
    m_keyWorker.waitForDone();
    wipe(m_key);
}

std::optional<QByteArray> CloudAccount::cloudKey() const
{
    if (m_keyState != KeyState::ready)
        return std::nullopt;
    return m_key;
}

QCoro::Task<> CloudAccount::ensureAccount() { return readAccount(true); }

QCoro::Task<> CloudAccount::refresh() { return readAccount(false); }

QCoro::Task<std::optional<CloudAccount::Turn>> CloudAccount::waitYourTurn()
{
    // One look at the account, or one code, at a time: two at once could each make a key.
    const QPointer<CloudAccount> self(this);
    // A loop, not a single test: another call may have taken the turn between the wake-up and this
    // one resuming.
    while (m_busy) {
        co_await m_turnWaiters.wait();
        if (!self)
            co_return std::nullopt;
    }
    // Nothing suspends between the test above and this line, so on the one thread no other call
    // can slip in and take the same turn.
    m_busy = true;
    co_return Turn(this);
}

void CloudAccount::endTurn()
{
    // Cleared before waking, or a waiter resumed straight from wake() would find the account still
    // busy and go back to waiting.
    m_busy = false;
    m_turnWaiters.wake();
}

QCoro::Task<> CloudAccount::readAccount(bool mayChange)
{
    // The Turn lives in this frame, so it is held until the whole look at the account has finished
    // or thrown.
    const QPointer<CloudAccount> self(this);
    const std::optional<Turn> turn = co_await waitYourTurn();
    if (!turn)
        throw SyncCalls::goneError(accountName());
    co_await readAccountInTurn(mayChange);
}

// The caller must already hold the turn. signInToServer calls this directly for that reason: going
// through readAccount would make it wait for the turn it holds itself.
QCoro::Task<> CloudAccount::readAccountInTurn(bool mayChange)
{
    // Every call may resume after the account was destroyed: each looks before going on.
    const QPointer<CloudAccount> self(this);
    // Only the embedded store binds on its own: a server account is one the user signs in to.
    if (mayChange && m_container.config().backend == QLatin1String("local")) {
        const ck::UserInfo local = m_login.localAccount();
        const bool bound = co_await m_container.bindUnseenDevice(local);
        ensureAlive(self);
        if (bound)
            qCInfo(lcSync) << "this device is now bound to the login's local account";
    }
    const ck::AccountStatus status = co_await m_container.accountStatus();
    ensureAlive(self);
    if (status != ck::AccountStatus::Available) {
        // With the name empty, the next available account counts as a changed one, even if it is
        // the same account again.
        m_userName.clear();
        dropKey(KeyState::noKey);
        m_accountEmail.clear();
        setAccountName({});
        setSignedIn(false);
        co_return;
    }
    // No member changes until both answers are in, so a store failure in either leaves the name,
    // the key and the signed-in state as they were.
    const ck::RecordID user = co_await m_container.userRecordID();
    ensureAlive(self);
    const ck::UserInfo info = co_await m_container.accountInfo();
    ensureAlive(self);
    if (user.recordName != m_userName) {
        // Another account: the key held for the previous one is not this one's.
        dropKey(KeyState::noKey);
        m_userName = user.recordName;
    }
    // The e-mail has no signal of its own. It is set before the two setters, so a slot run by
    // their signals already reads the new address.
    m_accountEmail = info.email;
    setSignedIn(true);
    setAccountName(displayName(info));
    co_await loadCloudKey(mayChange);
}

// Looks for the key in a fixed order: the key store's item, a key held only in memory, then
// whether the account has published one, and last a new key if `mayMake` allows it. Needs
// m_userName set and the turn held.
QCoro::Task<> CloudAccount::loadCloudKey(bool mayMake)
{
    const QPointer<CloudAccount> self(this);
    const QString item = keyItemName(m_userName);
    const Result<std::optional<QByteArray>> stored = co_await readItem(item);
    ensureAlive(self);
    // The key state and a key already held are left alone here; only the error text changes.
    if (!stored) {
        // Unknown is not absent: no new key while the key store cannot answer.
        m_lastError = stored.errorMessage();
        qCWarning(lcSync) << "cannot read the cloud key from the key store:" << stored.errorMessage();
        co_return;
    }
    if (stored.value()) {
        QByteArray key = *stored.value();
        const auto wipeKey = qScopeGuard([&key] { wipe(key); });
        // A damaged item does not count as a missing one: the call ends here and never goes on to
        // make a second key for the account.
        if (key.size() != ck::crypto::kKeySize) {
            m_lastError = QStringLiteral("the stored cloud key is damaged");
            qCWarning(lcSync) << "the stored cloud key has the wrong length; waiting for a recovery code";
            dropKey(KeyState::waitingForCode);
            co_return;
        }
        const ck::AccountKeyState state = co_await useKey(key);
        ensureAlive(self);
        if (state == ck::AccountKeyState::Matches) {
            becomeReady(key);
        } else {
            // Kept, not deleted: it is replaced as soon as a code brings the account's key.
            qCWarning(lcSync) << "the stored cloud key is not the account's; waiting for a recovery code";
            // Any answer other than Matches ends here. dropKey also takes back the secret that
            // useKey has just handed to the container.
            dropKey(KeyState::waitingForCode);
        }
        co_return;
    }

    if (m_keyState == KeyState::ready && !m_key.isEmpty()) {
        // This device made the account's key but could not keep it yet: it tries again.
        co_await keepKey(item, m_key);
        co_return;
    }
    const bool published = co_await m_container.accountKeyPublished();
    ensureAlive(self);
    // A published account key with no item here means the cloud key exists elsewhere, so a new one
    // would not fit the account.
    if (published) {
        dropKey(KeyState::waitingForCode);
        co_return;
    }
    // The way out for refresh(), which looks but does not create.
    if (!mayMake) {
        dropKey(KeyState::noKey);
        co_return;
    }
    // The account's first device. Publishing decides between devices that start together
    // (the store takes only the first account key), and only the winner stores its key: two
    // of them storing first could replace each other's item in a key store they share.
    QByteArray key = ck::crypto::randomBytes(ck::crypto::kKeySize);
    const auto wipeKey = qScopeGuard([&key] { wipe(key); });
    const ck::AccountKeyState state = co_await useKey(key);
    ensureAlive(self);
    // Two different outcomes: another device's key being published is normal and leaves this one
    // waiting for a code, while no published key at all is a store failure and is thrown.
    if (state != ck::AccountKeyState::Matches) {
        dropKey(KeyState::waitingForCode);
        if (state == ck::AccountKeyState::NonePublished)
            throw ck::CloudError(ck::ErrorCode::ServiceUnavailable, QStringLiteral("the account key was not published"));
        qCInfo(lcSync) << "another device made the account's cloud key first; waiting for a recovery code";
        co_return;
    }
    qCInfo(lcSync) << "made the account's cloud key";
    // Ready comes before keeping. The key is already the account's, so it must stay usable in
    // memory even if the key store refuses it. becomeReady also clears m_lastError, so in the
    // other order it would erase the error keepKey records.
    becomeReady(key);
    co_await keepKey(item, key);
}

// Failure is recorded, not thrown: the state stays ready and the branch in loadCloudKey for a key
// held only in memory retries it on the next look.
QCoro::Task<> CloudAccount::keepKey(QString item, QByteArray key)
{
    const QPointer<CloudAccount> self(this);
    const Result<void> kept = co_await storeItem(item, key);
    // The parameter is taken by value, so clearing it leaves the caller's key intact, m_key
    // included.
    wipe(key);
    ensureAlive(self);
    if (!kept) {
        // Held in memory until the next bring-up tries again; nothing else can restore it.
        m_lastError = kept.errorMessage();
        qCWarning(lcSync) << "cannot store the account's cloud key:" << kept.errorMessage();
    } else {
        // Needed on a retry, which does not pass through becomeReady and would otherwise keep
        // showing the earlier failure.
        m_lastError.clear();
    }
}

// The secret stays with the container whatever the answer is. A caller that gets anything but
// Matches must follow with dropKey or restoreSecret, or the container goes on using a key that was
// only being tried.
QCoro::Task<ck::AccountKeyState> CloudAccount::useKey(const QByteArray &key)
{
    QByteArray secret = key.isEmpty() ? QByteArray() : accountSecret(key);
    m_container.setAccountSecret(secret);
    wipe(secret);
    co_return co_await m_container.accountKeyState();
}

// `key` must not be m_key itself, which is wiped before the copy is taken.
void CloudAccount::becomeReady(const QByteArray &key)
{
    wipe(m_key);
    // A deep copy. Plain assignment would share the buffer with the caller's key, and wiping
    // either one would then detach and zero a duplicate.
    m_key = QByteArray(key.constData(), key.size());
    m_lastError.clear();
    // Read before the state changes, so keyReady is emitted only on the step into ready; replacing
    // the key while ready emits nothing. The key is in place before either signal, so a slot can
    // call cloudKey().
    const bool wasReady = m_keyState == KeyState::ready;
    setKeyState(KeyState::ready);
    if (!wasReady)
        Q_EMIT keyReady();
}

// Undoes a trial by useKey. Only the container's secret has changed by then, so m_key and the key
// state need no repair.
void CloudAccount::restoreSecret(const QByteArray &previous)
{
    QByteArray secret = previous.isEmpty() ? QByteArray() : accountSecret(previous);
    m_container.setAccountSecret(secret);
    wipe(secret);
}

// Forgets the key in memory only; the key store's item stays. Callers pass waitingForCode or
// noKey, and the key is gone before keyStateChanged is emitted.
void CloudAccount::dropKey(KeyState state)
{
    wipe(m_key);
    m_container.setAccountSecret({});
    setKeyState(state);
}

QCoro::Task<std::optional<QString>> CloudAccount::makeRecoveryCode()
{
    if (m_keyState != KeyState::ready)
        co_return std::nullopt;
    const QPointer<CloudAccount> self(this);
    const QString reason = Tr::tr("Xác nhận để tạo mã khôi phục cho máy khác");
    const bool proven = co_await m_authenticate(reason);
    ensureAlive(self);
    // The key may have gone while the user was asked.
    if (!proven || m_keyState != KeyState::ready)
        co_return std::nullopt;
    QByteArray code = RecoveryCode::generate();
    // From the check above to the publishing call nothing suspends, so the user name and the key
    // sealed together belong to the same account.
    const QString userName = m_userName;
    const std::optional<VaultKey> key = VaultKey::fromBytes(m_key);
    const QByteArray sealed = RecoveryCode::sealEscrow(code, userName, m_key);
    const QString keyID = key ? keyFingerprint(*key) : QString();
    // Published before the code is formatted and returned: if the store fails, this throws and the
    // user is not shown a code that opens nothing.
    co_await m_container.publishEscrow(sealed, keyID);
    qCInfo(lcSync) << "made a recovery code";
    const QString shown = RecoveryCode::format(code);
    wipe(code);
    co_return shown;
}

QCoro::Task<Result<void>> CloudAccount::enterRecoveryCode(QString typed)
{
    const QPointer<CloudAccount> self(this);
    const std::optional<Turn> turn = co_await waitYourTurn();
    if (!turn)
        co_return goneResult();
    co_return co_await enterRecoveryCodeInTurn(std::move(typed));
}

// Tries the key before adopting it: open the escrow, compare with the published account key, store
// the item, then become ready. Once useKey has run, a failure with the account still alive puts
// the previous secret back. The caller must hold the turn.
QCoro::Task<Result<void>> CloudAccount::enterRecoveryCodeInTurn(QString typed)
{
    // Parsed first so that the typed text can be overwritten at once, whichever way the call ends.
    std::optional<QByteArray> code = RecoveryCode::parse(typed);
    typed.fill(QLatin1Char(' '));
    if (!m_signedIn || m_userName.isEmpty())
        co_return Result<void>::failure(Tr::tr("Máy này chưa đăng nhập tài khoản đám mây"));
    if (!code)
        co_return Result<void>::failure(wrongCode());
    const QPointer<CloudAccount> self(this);
    // A copy from before the waits. It opens the escrow and names the item, and is compared with
    // m_userName again before the key is accepted.
    const QString userName = m_userName;
    std::optional<ck::KeyEscrow> escrow;
    try {
        escrow = co_await m_container.escrow();
    } catch (const ck::CloudError &error) {
        co_return Result<void>::failure(error.localizedDescription());
    }
    if (!self)
        co_return goneResult();
    if (!escrow)
        co_return Result<void>::failure(Tr::tr("Chưa có mã khôi phục: hãy tạo mã trên máy đang đồng bộ tài khoản này"));
    std::optional<QByteArray> key = RecoveryCode::openEscrow(*code, userName, escrow->sealed);
    wipe(*code);
    if (!key)
        co_return Result<void>::failure(wrongCode());
    const auto wipeKey = qScopeGuard([&key] { wipe(*key); });

    // The escrow's key counts only while the account key derived from it is the published one.
    const QByteArray previous = m_keyState == KeyState::ready ? m_key : QByteArray();
    ck::AccountKeyState state = ck::AccountKeyState::NoSecret;
    try {
        state = co_await useKey(*key);
    } catch (const ck::CloudError &error) {
        // The exception may arrive after the account was destroyed, and restoreSecret uses its
        // members.
        if (!self)
            co_return goneResult();
        restoreSecret(previous);
        co_return Result<void>::failure(error.localizedDescription());
    }
    if (!self)
        co_return goneResult();
    if (state != ck::AccountKeyState::Matches || userName != m_userName) {
        qCWarning(lcSync) << "the escrow holds a key that is not the account's";
        restoreSecret(previous);
        co_return Result<void>::failure(wrongCode());
    }
    const QString item = keyItemName(userName);
    // Stored before becoming ready, the reverse of a newly made key. The escrow can supply this
    // key again, so a refusal by the key store simply leaves the device as it was.
    const Result<void> kept = co_await storeItem(item, *key);
    if (!self)
        co_return goneResult();
    if (!kept) {
        restoreSecret(previous);
        co_return Result<void>::failure(kept.errorMessage());
    }
    qCInfo(lcSync) << "the account's cloud key arrived with a recovery code";
    becomeReady(*key);
    co_return Result<void>::success();
}

// This setter and the two after it store the value before emitting and emit only on a real change,
// so a refresh that finds nothing new does not disturb bound views.
void CloudAccount::setSignedIn(bool signedIn)
{
    if (m_signedIn == signedIn)
        return;
    m_signedIn = signedIn;
    Q_EMIT signedInChanged();
}

void CloudAccount::setAccountName(const QString &name)
{
    if (m_accountName == name)
        return;
    m_accountName = name;
    Q_EMIT accountNameChanged();
}

void CloudAccount::setKeyState(KeyState state)
{
    if (m_keyState == state)
        return;
    m_keyState = state;
    Q_EMIT keyStateChanged();
}

QCoro::Task<Result<std::optional<QByteArray>>> CloudAccount::readItem(QString name)
{
    // The closure carries the store's address and its own copy of the name, not `this`, so the
    // worker never reads members that belong to the main thread.
    return onPool<Result<std::optional<QByteArray>>>(&m_keyWorker, [store = &m_keyStore, name] { return store->readItem(name); });
}

// Each step depends on the one before: bind on the server, store the password, save the settings,
// and only then switch the container to the new backend.
QCoro::Task<Result<void>> CloudAccount::signInToServer(QString host, int port, QString database, QString caFile,
                                                       QString login, QString password)
{
    const QPointer<CloudAccount> self(this);
    const std::optional<Turn> turn = co_await waitYourTurn();
    if (!turn)
        co_return goneResult();
    ck::ServerAddress address;
    address.host = host;
    address.port = port;
    address.database = database;
    address.caFile = caFile;
    address.login = login;
    address.password = password;
    auto backend = std::make_shared<ck::PostgresBackend>(address);
    const QString device = m_container.config().deviceID;
    // Connecting waits on the network: not on the main thread. The connection made there is
    // closed there; the container opens its own on its thread. (The work is a named local: g++ 12
    // destroys a closure made inside an awaited call twice.)
    const auto bind = [backend, device]() -> std::optional<ck::CloudError> {
        // The failure is returned as a value, so the caller can check `self` first and then choose
        // the text from its code.
        std::optional<ck::CloudError> error;
        try {
            backend->bindDevice(device);
        } catch (const ck::CloudError &e) {
            error = e;
        }
        backend->close();
        return error;
    };
    const std::optional<ck::CloudError> failed = co_await onPool<std::optional<ck::CloudError>>(&m_keyWorker, bind);
    if (!self)
        co_return goneResult();
    if (failed) {
        qCWarning(lcSync) << "signing in to the cloud server failed:" << int(failed->code());
        co_return Result<void>::failure(signInFailure(failed->code()));
    }
    const QString item = ck::serverPasswordItem(login, host);
    const Result<void> stored = co_await storeItem(item, password.toUtf8());
    if (!self)
        co_return goneResult();
    UserDefaults &settings = serverSettings();
    // The chain stops at the first failure, and a refused password item means no setting is
    // written. cloudBackend comes last, so it names the server only after the address and login
    // were saved.
    const bool saved = stored && settings.setValue(QStringLiteral("cloudServerHost"), host)
        && settings.setValue(QStringLiteral("cloudServerPort"), port)
        && settings.setValue(QStringLiteral("cloudServerDatabase"), database)
        && settings.setValue(QStringLiteral("cloudServerCA"), caFile)
        && settings.setValue(QStringLiteral("cloudServerLogin"), login)
        && settings.setValue(QStringLiteral("cloudBackend"), QStringLiteral("server"));
    if (!saved) {
        // Nothing half done: the device is unbound again and the password forgotten.
        const auto unbind = [backend, device] {
            // A failed unbinding is ignored: this is already the failure path, and the error to
            // report is the one that led here.
            try {
                backend->unbindDevice(device);
            } catch (const ck::CloudError &) {
            }
            backend->close();
            return true;
        };
        co_await onPool<bool>(&m_keyWorker, unbind);
        if (!self)
            co_return goneResult();
        // The result is dropped for the same reason; the return below reports the key store's
        // error if the password was refused, else that of the settings.
        static_cast<void>(co_await deleteItem(item));
        co_return Result<void>::failure(stored ? settings.lastError() : stored.errorMessage());
    }
    m_container.useBackend(backend);
    try {
        // Passing true lets this device make the cloud key when it is the account's first.
        co_await readAccountInTurn(true);
    } catch (const ck::CloudError &error) {
        // Signed in all the same: the next look at the account reads it again.
        qCWarning(lcSync) << "reading the account after signing in to the cloud server failed:" << int(error.code());
    }
    co_return Result<void>();
}

QCoro::Task<Result<void>> CloudAccount::signOut()
{
    const QPointer<CloudAccount> self(this);
    const std::optional<Turn> turn = co_await waitYourTurn();
    if (!turn)
        co_return goneResult();
    // Fetched before the server is contacted, so a program without settings stops with the binding
    // untouched.
    UserDefaults &settings = serverSettings();
    try {
        co_await m_container.unbindFromServer();
    } catch (const ck::CloudError &error) {
        // Already unbound (or the server is gone): the password goes all the same.
        qCWarning(lcSync) << "unbinding this device on the cloud server failed:" << int(error.code());
    }
    if (!self)
        co_return goneResult();
    // The password item is named from login and host, so both must be the values saved at sign-in.
    // With no login saved there is no item to delete.
    const QString login = settings.stringOrDefault(QStringLiteral("cloudServerLogin"));
    const QString host = settings.stringOrDefault(QStringLiteral("cloudServerHost"));
    if (!login.isEmpty()) {
        const Result<void> deleted = co_await deleteItem(ck::serverPasswordItem(login, host));
        if (!self)
            co_return goneResult();
        // Unlike a failed unbinding, this ends the call before the account state is cleared: the
        // device still shows as signed in and signing out can be repeated.
        if (!deleted)
            co_return Result<void>::failure(deleted.errorMessage());
    }
    // The same reset as for an unavailable account. The cloud key's item stays in the key store,
    // so signing in to this account again can find it there.
    m_userName.clear();
    dropKey(KeyState::noKey);
    m_accountEmail.clear();
    setAccountName({});
    setSignedIn(false);
    co_return Result<void>();
}

QCoro::Task<Result<void>> CloudAccount::storeItem(QString name, QByteArray data)
{
    return onPool<Result<void>>(&m_keyWorker, [store = &m_keyStore, name, data] { return store->storeItem(name, data); });
}

QCoro::Task<Result<void>> CloudAccount::deleteItem(QString name)
{
    return onPool<Result<void>>(&m_keyWorker, [store = &m_keyStore, name] { return store->deleteItem(name); });
}
