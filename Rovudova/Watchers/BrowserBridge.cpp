/*
 * Answers requests that a browser extension sends over a local socket, so it can look up, fill and
 * save logins held in the vault. An accepted descriptor becomes a connection, and route() turns
 * each HTTP request into a JSON reply through post(). Apart from /pair, which asks the user and
 * hands out a token, post() demands a known token and an unlocked vault before it loads the store
 * and picks a handler. The waiting handlers are coroutines that may resume after the bridge is
 * destroyed, so they test a guarded pointer before touching members again. Running state, last
 * error and the pairing list change through setters that signal only real changes.
 */
#include "Watchers/BrowserBridge.h"

#include "Core/Toaster.h"
#include "Detection/ServiceProvider.h"
#include "Platform/Process/PeerCredentials.h"
#include "Platform/Process/UserSocket.h"
#include "Platform/Timer/OneShotTimer.h"
#include "Platform/Sound/SystemSounds.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Support/Paths.h"
#include "Support/Text.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"
#include "Watchers/BrowserConnection.h"
#include "Watchers/BrowserHostManifest.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QTimer>

#include <openssl/rand.h>
#include <unistd.h>

namespace {

QJsonObject error(const QString &word)
{
    return QJsonObject{{QStringLiteral("error"), word}};
}

// A body field read as text counts only when it holds a JSON string.
std::optional<QString> textField(const QJsonObject &body, const char *name)
{
    const QJsonValue value = body.value(QLatin1String(name));
    // A missing field, a null and a number all come back as nullopt, while "" comes back as a
    // present but empty string. Callers that cannot accept empty text must test for it themselves,
    // as save() does.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QByteArray> systemRandom(int count)
{
    // The buffer starts uninitialised because RAND_bytes fills it. On failure it is dropped, so
    // unfilled memory is never returned as random.
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        return std::nullopt;
    return bytes;
}

bool ownUser(int fd)
{
    // When the peer's credentials cannot be read the answer is false, so a connection of unknown
    // origin is refused like one of another user.
    const std::optional<PeerCredentials> peer = peerCredentials(fd);
    return peer && peer->uid == ::getuid();
}

} // namespace

// The pairings are decoded through m_services, so m_services must stay declared before m_paired in
// the class. The random source and the peer check are held as replaceable functions, and their
// users treat an empty one as a failure.
BrowserBridge::BrowserBridge(Services services, std::unique_ptr<OneShotTimer> pairTimer, Places places, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_pairTimer(std::move(pairTimer))
    , m_places(std::move(places))
    , m_random(systemRandom)
    , m_peerCheck(ownUser)
    , m_paired(Pairing::decodeList(m_services.defaults.dataValue(QLatin1String(pairingsKey))))
    , m_refusalLog(new QTimer(this))
{
    // The generation is read when the timer fires, not when this connection is made. It is then
    // the one pair() recorded for the latest prompt.
    connect(m_pairTimer.get(), &OneShotTimer::timeout, this, [this] { expirePairPrompt(m_timerGen); });
    m_refusalLog->setSingleShot(true);
    m_refusalLog->setInterval(refusalLogInterval);
    connect(m_refusalLog, &QTimer::timeout, this, &BrowserBridge::logRefusals);
}

BrowserBridge::~BrowserBridge()
{
    // Connections still open close now, while the bridge they count themselves off is whole.
    qDeleteAll(findChildren<BrowserConnection *>(Qt::FindDirectChildrenOnly));
    // The listener goes after the connections, because each closing connection that reports
    // through connectionClosed() may still call resume() on it.
    delete m_listener;
}

void BrowserBridge::start()
{
    // Switched off in the settings or already running, the call changes nothing, and an earlier
    // error stays as it was.
    if (!m_services.defaults.boolOrDefault(QLatin1String(bridgeOnKey), bridgeOnDefault))
        return;
    if (m_isRunning)
        return;
    delete std::exchange(m_listener, nullptr);
    const Result<int> listening = UserSocket::listen(m_places.socketPath, 16, true);
    if (!listening) {
        setLastError(listening.errorMessage());
        qCWarning(lcBrowser) << "cannot listen:" << listening.errorMessage();
        return;
    }
    m_listener = new BrowserListener(*this, *listening, m_places.socketPath);
    connect(m_listener, &BrowserListener::failed, this, &BrowserBridge::listenerFailed);
    setRunning(true);
    // The old error is cleared before the manifests are written. In the other order a manifest
    // failure would be wiped at once and the user would never see it.
    setLastError(std::nullopt);
    writeManifests();
}

void BrowserBridge::writeManifests()
{
    // With no relay program there is nothing for a manifest to point at, so none is written, and
    // switchOff() removes none either. A failed write leaves the bridge running and only sets the
    // error.
    if (m_places.relayProgram.isEmpty())
        return;
    // Without its manifest no browser starts the relay: the bridge listens for nobody, and
    // the user must see why.
    const Result<QStringList> written = BrowserHostManifest::install(m_places.configHome, m_places.relayProgram);
    if (!written) {
        qCWarning(lcBrowser) << "the browsers' host manifest could not be written:" << written.errorMessage();
        setLastError(Tr::text("Trình duyệt không gọi được Rovudova: %@", written.errorMessage()));
    }
}

void BrowserBridge::stop()
{
    // The member is null before the destructor runs, so a call back into the bridge during
    // deletion cannot reach a half-destroyed listener. The browsers' manifests stay in place; only
    // switchOff() removes them.
    delete std::exchange(m_listener, nullptr);
    setRunning(false);
}

void BrowserBridge::switchOff()
{
    stop();
    if (!m_places.relayProgram.isEmpty())
        BrowserHostManifest::remove(m_places.configHome);
}

void BrowserBridge::listenerFailed(const QString &message)
{
    // Switching the bridge off and on makes a new listener.
    qCWarning(lcBrowser) << "the listener failed:" << message;
    // It tells from inside its own notifier's signal: it goes once that has returned.
    if (BrowserListener *listener = std::exchange(m_listener, nullptr))
        listener->deleteLater();
    setRunning(false);
    setLastError(message);
}

void BrowserBridge::accept(int fd)
{
    // Only the user's own programs are served: the socket's folder is private, so another
    // user should never get here. Such a connection goes before a byte of it is read.
    if (!m_peerCheck || !m_peerCheck(fd)) {
        refuse(fd, true);
        return;
    }
    if (m_openConnections >= maxOpenConnections) {
        refuse(fd, false);
        return;
    }
    // Each accepted connection adds one here and connectionClosed() takes one off. If the two fell
    // out of step, the limit would drift and either refuse too early or admit too many.
    ++m_openConnections;
    new BrowserConnection(fd, *this);
}

void BrowserBridge::refuse(int fd, bool otherUser)
{
    ::close(fd);
    // This total is not reset here or in logRefusals(). The two counters by reason start again
    // from zero after each logged line.
    ++m_refusedTotal;
    ++(otherUser ? m_refusedOtherUser : m_refusedTooMany);
    // The first refusal is told at once, the ones after it in one line a minute: a flood of
    // them must not flood the log.
    if (!m_refusalLog->isActive())
        logRefusals();
}

void BrowserBridge::logRefusals()
{
    // With nothing new to report the timer is not restarted, so the next refusal is logged
    // immediately. For example, one refusal is logged at once, 40 more during the interval give a
    // single line saying 40, and a quiet interval after that ends the cycle.
    if (m_refusedOtherUser == 0 && m_refusedTooMany == 0)
        return;
    qCInfo(lcBrowser).nospace() << "connections refused: " << m_refusedOtherUser << " of another user, "
                                << m_refusedTooMany << " over the limit of " << maxOpenConnections << " open";
    m_refusedOtherUser = m_refusedTooMany = 0;
    m_refusalLog->start();
}

void BrowserBridge::connectionClosed()
{
    // The place is given back before the listener resumes, so a connection taken during resume()
    // already finds it free. The listener may be null after stop() or a failure, while older
    // connections are still closing.
    --m_openConnections;
    if (m_listener)
        m_listener->resume();
}

QCoro::Task<QByteArray> BrowserBridge::route(HTTPRequest request)
{
    const QString origin = request.headers.value(QStringLiteral("origin"));
    // OPTIONS is answered before any token check, since a browser's preflight request carries no
    // credentials. It never reaches post().
    if (request.method == QLatin1String("OPTIONS"))
        co_return BrowserHttp::reply(204, {}, origin);
    if (request.method != QLatin1String("POST"))
        co_return BrowserHttp::reply(405, error(QStringLiteral("method")), origin);
    const Outcome outcome = co_await post(request.path, origin, request.headers.value(QStringLiteral("authorization")),
                                          BrowserHttp::bodyObject(request.body));
    co_return BrowserHttp::reply(outcome.status, outcome.body, origin);
}

QCoro::Task<BrowserBridge::Outcome> BrowserBridge::post(QString path, QString origin, QString authorization,
                                                        QJsonObject body)
{
    // Pairing is the one path open without a token, as it is how a token is obtained. The
    // arguments of this coroutine are taken by value so that they outlive the caller's own strings
    // across each suspension.
    if (path == QLatin1String("/pair"))
        co_return co_await pairRequest(std::move(body), std::move(origin));
    // The token is checked before the lock, so an unpaired caller gets 401 in both cases and
    // cannot learn whether the vault is locked.
    if (!tokenAccepted(body, authorization, origin))
        co_return Outcome{401, error(QStringLiteral("not paired"))};
    // Locked means locked: no names, accounts or counts, and the vault is not opened for it.
    if (m_services.lock.isLocked())
        co_return Outcome{423, error(QStringLiteral("locked"))};
    // The bridge can be destroyed while the store loads. After the wait only locals may be used
    // until this pointer has been tested.
    const QPointer<BrowserBridge> alive(this);
    co_await m_services.store.load();
    if (!alive)
        co_return Outcome{};
    // A missing site is not an error yet: /status works without one, and the other handlers refuse
    // it with their own status.
    const std::optional<LoginSite> site = requestSite(body);
    if (path == QLatin1String("/status")) {
        // The count covers every item in the store, not only passwords and not only those of the
        // requesting site.
        const qsizetype count = m_services.store.queries().items().size();
        co_return Outcome{200, {{QStringLiteral("ok"), true}, {QStringLiteral("count"), count}}};
    }
    if (path == QLatin1String("/lookup"))
        co_return lookup(site);
    if (path == QLatin1String("/fill"))
        co_return co_await fill(site, std::move(body));
    if (path == QLatin1String("/save"))
        co_return save(site, body);
    co_return Outcome{404, error(QStringLiteral("unknown"))};
}

bool BrowserBridge::tokenAccepted(const QJsonObject &body, const QString &authorization, const QString &origin) const
{
    // A token in the body wins over the Authorization header, and the header is read only when the
    // body has no string token. A wrong body token is therefore not rescued by a right header.
    std::optional<QString> token = textField(body, "token");
    if (!token && !authorization.isNull())
        token = QString(authorization).remove(QStringLiteral("Bearer "), Qt::CaseSensitive);
    if (!token)
        return false;
    const QString digest = Pairing::tokenDigest(*token);
    // Stored pairings hold the token's digest, not the token, so the digest is what gets compared.
    // The origin must match too: a token given to one origin is refused when another presents it.
    return std::any_of(m_paired.cbegin(), m_paired.cend(),
                       [&](const Pairing &p) { return p.id == digest && p.origin == origin; });
}

QCoro::Task<BrowserBridge::Outcome> BrowserBridge::pairRequest(QJsonObject body, QString origin)
{
    const QDateTime now = m_services.clock.now();
    // Only a request that passes this test moves m_lastPairAt, so hasty retries answered with 429
    // do not lengthen the wait.
    if (m_lastPairAt && m_lastPairAt->msecsTo(now) < std::chrono::milliseconds(pairInterval).count())
        co_return Outcome{429, error(QStringLiteral("slow down"))};
    m_lastPairAt = now;
    const QString browser = textField(body, "browser").value_or(Tr::tr("Trình duyệt"));
    // The name comes from the caller and is shown to the user, so it is cut to a maximum length
    // before it reaches the prompt and the stored pairing.
    co_return co_await pair(Text::prefix(browser, maxBrowserNameCharacters), std::move(origin));
}

QCoro::Task<BrowserBridge::Outcome> BrowserBridge::pair(QString browser, QString origin)
{
    // One prompt at a time: a second request gets 409 instead of replacing the question the user
    // is reading.
    if (m_pendingPair)
        co_return Outcome{409, error(QStringLiteral("busy"))};
    // Whatever the suggestion sound setting says: someone asks for access to the vault.
    m_services.sounds.play(QStringLiteral("Glass"));
    // Every pairing needs the user's answer: no extension id is trusted on its own.
    m_services.panel.showPairing(browser, origin);
    // The new generation goes to both m_pairGen and m_timerGen before the timer starts, so that a
    // timeout matches this prompt. The waiter is likewise registered before the coroutine
    // suspends, as answerPair() finds it through m_pendingPair.
    const qint64 generation = ++m_pairGen;
    auto *waiter = new PairWaiter;
    m_pendingPair = waiter;
    m_timerGen = generation;
    m_pairTimer->start(pairPromptLifetime);

    const QPointer<BrowserBridge> alive(this);
    const bool answer = co_await qCoro(waiter, &PairWaiter::answered);
    // The waiter is a local pointer, so it can be released before the bridge is known to be alive.
    // Deletion is deferred because this code may be running inside the waiter's own signal.
    waiter->deleteLater();
    if (!alive)
        co_return Outcome{};
    m_services.panel.hide();
    if (!answer)
        co_return Outcome{403, error(QStringLiteral("denied"))};
    const std::optional<QString> token = makeToken();
    if (!token) {
        // No token from a failed random source, however much the user wanted one.
        qCWarning(lcBrowser) << "the random source failed: pairing refused";
        co_return Outcome{403, error(QStringLiteral("denied"))};
    }
    // The list is copied after the wait, so an unpair() made while the prompt was open is kept.
    // Earlier pairings of the same origin are dropped, which means pairing again replaces the old
    // token and that one stops working.
    QList<Pairing> pairings = m_paired;
    pairings.removeIf([&](const Pairing &p) { return p.origin == origin; });
    pairings.append(Pairing{Pairing::tokenDigest(*token), browser, origin, m_services.clock.now()});
    setPaired(std::move(pairings));
    savePairings();
    toast(Tr::text("Đã kết nối %@", browser), QStringLiteral("puzzlepiece.extension.fill"));
    // The plain token leaves the bridge only in this reply. Only its digest is kept, so a client
    // that loses the token has to pair again.
    co_return Outcome{200, {{QStringLiteral("token"), *token}}};
}

void BrowserBridge::answerPair(bool answer)
{
    // The pending waiter is cleared before it is told, so a second answer or a late timeout finds
    // nothing, and code resumed by the signal may already start a new prompt.
    if (PairWaiter *waiter = std::exchange(m_pendingPair, nullptr))
        Q_EMIT waiter->answered(answer);
}

void BrowserBridge::expirePairPrompt(qint64 generation)
{
    // A prompt answered already leaves nothing to answer; a newer one has its own generation.
    if (m_pairGen == generation)
        answerPair(false);
}

std::optional<QString> BrowserBridge::makeToken() const
{
    const std::optional<QByteArray> bytes = m_random ? m_random(tokenBytes) : std::nullopt;
    // A result of the wrong length counts as a failure, so a short read cannot yield a weaker
    // token.
    if (!bytes || bytes->size() != tokenBytes)
        return std::nullopt;
    return QString::fromLatin1(bytes->toBase64());
}

void BrowserBridge::unpair(const QString &id)
{
    QList<Pairing> pairings = m_paired;
    // The id is the token digest, so removing the entry makes tokenAccepted() refuse that token
    // from the next request on.
    pairings.removeIf([&](const Pairing &p) { return p.id == id; });
    setPaired(std::move(pairings));
    savePairings();
}

void BrowserBridge::savePairings()
{
    // A failed write is only logged. The list in memory still applies until the program ends, but
    // the change will not be there when the pairings are read again.
    if (!m_services.defaults.setValue(QLatin1String(pairingsKey), Pairing::encodeList(m_paired)))
        qCWarning(lcBrowser) << "the pairings could not be stored:" << m_services.defaults.lastError();
}

std::optional<LoginSite> BrowserBridge::requestSite(const QJsonObject &body)
{
    std::optional<LoginSite> site;
    // The mere presence of "origin" decides: if it is malformed, "host" is not tried as a
    // substitute.
    if (body.contains(QLatin1String("origin"))) {
        site = LoginSite::fromOrigin(textField(body, "origin").value_or(QString()));
    } else if (const std::optional<QString> host = textField(body, "host")) {
        // A peer that names a host alone names the usual place of a login.
        site = LoginSite{QStringLiteral("https"), *host, 443};
    }
    if (!site)
        return std::nullopt;
    site->host = normalizedHost(site->host);
    if (site->host.isEmpty())
        return std::nullopt;
    return site;
}

BrowserBridge::Outcome BrowserBridge::lookup(const std::optional<LoginSite> &site) const
{
    if (!site)
        return Outcome{400, error(QStringLiteral("host"))};
    QJsonArray items;
    for (const Secret &secret : m_services.store.queries().items()) {
        if (secret.kind != SecretKind::password || !secret.matchesSite(*site))
            continue;
        // Only what the extension needs to offer a choice is sent. The password itself goes out
        // through fill(), after the user has authenticated. The id has no braces, the form fill()
        // expects back.
        items.append(QJsonObject{
            {QStringLiteral("id"), secret.id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("name"), secret.name},
            {QStringLiteral("account"), secret.account.value_or(QString())},
        });
    }
    return Outcome{200, {{QStringLiteral("items"), items}}};
}

QCoro::Task<BrowserBridge::Outcome> BrowserBridge::fill(std::optional<LoginSite> site, QJsonObject body)
{
    const QString idText = textField(body, "id").value_or(QString());
    // The canonical form only, as the extension got it from /lookup.
    const QUuid id = idText.size() == 36 ? QUuid::fromString(idText) : QUuid();
    const std::optional<Secret> item = id.isNull() ? std::nullopt : m_services.store.queries().secretWithID(id);
    // The site must match before the user is asked, so a page cannot raise a password prompt for
    // another site's item. An unknown id and a wrong site get the same answer, which does not
    // reveal whether the id exists.
    if (!site || !item || !item->matchesSite(*site))
        co_return Outcome{404, error(QStringLiteral("not found"))};
    // The password window that asks comes to the front above the browser by itself: that is
    // the application coming forward for the question.
    const QPointer<BrowserBridge> alive(this);
    const bool proved = co_await m_services.lock.authenticate(Tr::text("Điền mật khẩu %@ vào %@", item->name, site->displayHost()));
    if (!alive)
        co_return Outcome{};
    if (!proved)
        co_return Outcome{403, error(QStringLiteral("denied"))};
    // What the vault holds now: the item may have changed or gone while the user was asked.
    const std::optional<Secret> current = m_services.store.queries().secretWithID(id);
    // The checks from before the prompt are repeated on the fresh copy, since its site may have
    // changed as well. The reply is built from this copy, not from the earlier one.
    if (!current || !current->matchesSite(*site))
        co_return Outcome{404, error(QStringLiteral("not found"))};
    m_services.store.markCopied(id);
    co_return Outcome{200,
                      {{QStringLiteral("account"), current->account.value_or(QString())},
                       {QStringLiteral("password"), current->value}}};
}

BrowserBridge::Outcome BrowserBridge::save(const std::optional<LoginSite> &site, const QJsonObject &body)
{
    const std::optional<QString> password = textField(body, "password");
    if (!password || password->isEmpty() || Text::characterCount(*password) > maxPasswordCharacters || !site)
        return Outcome{400, error(QStringLiteral("password"))};
    // The account is trimmed so that stray spaces do not hide an existing entry from
    // matchingItem(). The password is kept exactly as sent, because spaces can be part of it.
    const QString account = Text::trimmed(textField(body, "account").value_or(QString()));
    const QJsonValue generated = body.value(QLatin1String("generated"));
    // Only a JSON true counts. The text "true" or the number 1 is treated as not generated, and
    // the user is asked.
    const bool isGenerated = generated.isBool() && generated.toBool();
    return Outcome{200, {{QStringLiteral("result"), savePassword(*site, account, *password, isGenerated)}}};
}

std::optional<Secret> BrowserBridge::matchingItem(const LoginSite &site, const QString &account) const
{
    for (const Secret &secret : m_services.store.queries().items()) {
        // An item without an account matches an empty one, so a login saved with no account name
        // is found again. The first match wins.
        if (secret.kind == SecretKind::password && secret.matchesSite(site)
            && secret.account.value_or(QString()) == account)
            return secret;
    }
    return std::nullopt;
}

QString BrowserBridge::savePassword(const LoginSite &site, const QString &account, const QString &password,
                                    bool generated)
{
    // A value the store already holds ends the request before sites or accounts are compared, with
    // no card shown.
    if (m_services.store.queries().secretWithValue(password))
        return QStringLiteral("exists");
    const std::optional<Secret> matching = matchingItem(site, account);
    const QString host = site.displayHost();
    // Only a generated password with no matching entry is stored without asking. Overwriting an
    // existing entry always waits for the user.
    if (generated && !matching) {
        // A store that cannot take it falls through to the card, which the user can retry.
        if (const std::optional<Secret> added = m_services.store.add(makePasswordSecret(site, account, password))) {
            m_services.panel.showPasswordSaved(host, account, added->id);
            return QStringLiteral("saved");
        }
    }
    const std::optional<QUuid> existing = matching ? std::optional<QUuid>(matching->id) : std::nullopt;
    const QPointer<BrowserBridge> alive(this);
    // The card may be answered much later, so the callback owns copies of its data and checks that
    // the bridge still exists. It carries the entry's id instead of the entry, so storePassword()
    // reads the current one.
    m_services.panel.showSavePassword(host, account, matching, [alive, existing, password, site, account] {
        if (alive)
            alive->storePassword(existing, password, site, account);
    });
    // The reply goes out as soon as the card is shown, so "prompted" does not mean that anything
    // was stored.
    return QStringLiteral("prompted");
}

void BrowserBridge::storePassword(const std::optional<QUuid> &existing, const QString &password, const LoginSite &site,
                                  const QString &account)
{
    const QString host = site.displayHost();
    bool stored = false;
    if (!existing) {
        stored = m_services.store.add(makePasswordSecret(site, account, password)).has_value();
        if (stored)
            toast(Tr::text("Đã lưu mật khẩu %@", host), QStringLiteral("lock.fill"));
    } else if (std::optional<Secret> item = m_services.store.queries().secretWithID(*existing)) {
        item->value = password;
        stored = m_services.store.update(*item);
        if (stored)
            toast(Tr::text("Đã cập nhật mật khẩu %@", host), QStringLiteral("checkmark.circle.fill"));
    }
    // Gone meanwhile, locked, or the vault could not be written: the password is not kept,
    // and the user must not believe it is.
    if (!stored)
        toast(Tr::text("Không lưu được mật khẩu %@", host), QStringLiteral("exclamationmark.triangle.fill"));
}

Secret BrowserBridge::makePasswordSecret(const LoginSite &site, const QString &account, const QString &password) const
{
    const QString host = site.displayHost();
    const std::optional<ServiceProvider> provider = ServiceProvider::forHost(site.host);
    Secret secret;
    secret.id = QUuid::createUuid();
    secret.name = provider ? provider->name : host;
    secret.envName = passwordEnvName(host);
    secret.kind = SecretKind::password;
    secret.service = provider ? provider->id : QString();
    secret.value = password;
    const QDateTime now = m_services.clock.now();
    secret.createdAt = secret.updatedAt = secret.rotatedAt = now;
    secret.website = site.website();
    // An empty account is left unset instead of stored as "". matchingItem() treats the two alike.
    if (!account.isEmpty())
        secret.account = account;
    return secret;
}

QString BrowserBridge::passwordEnvName(const QString &host)
{
    return Secret::derivedEnvName(host) + QStringLiteral("_PASSWORD");
}

QString BrowserBridge::normalizedHost(const QString &host)
{
    const QString lower = Text::lower(host);
    return lower.startsWith(QLatin1String("www.")) ? lower.mid(4) : lower;
}

QString BrowserBridge::originExtensionID(const QString &origin)
{
    return SuggestionPanel::originExtensionID(origin);
}

void BrowserBridge::setPaired(QList<Pairing> pairings)
{
    if (m_paired == pairings)
        return;
    // The member is assigned before the signal, so a slot that reads the pairings sees the new
    // list. The other setters follow the same order.
    m_paired = std::move(pairings);
    Q_EMIT pairedChanged();
}

void BrowserBridge::setRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged(running);
}

void BrowserBridge::setLastError(std::optional<QString> error)
{
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}

void BrowserBridge::toast(const QString &text, const QString &icon)
{
    m_services.toaster.show(text, icon);
}
