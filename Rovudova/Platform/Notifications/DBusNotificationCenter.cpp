/*
 * Talks to the desktop's notification server over D-Bus and turns its signals into responses.
 * post() first awaits capabilities(), shapes the message to fit them, sends it, and then files the
 * user info in m_shown under the returned id. Incoming signals pass through fromItsServer(), which
 * checks the sender against both that entry and m_owner, before a click is emitted or an entry is
 * dropped. m_owner is set by each successful post and by the service watcher, whose callback also
 * clears entries of servers that no longer own the name.
 */
#include "Platform/Notifications/DBusNotificationCenter.h"

#include "Support/AppIdentity.h"
#include "Support/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QPointer>
#include <QCoroDBus>

DBusNotificationCenter::DBusNotificationCenter(const QDBusConnection &bus, QObject *parent)
    : NotificationCenter(parent)
    , m_bus(bus)
{
    // Without a bus no signal is connected and m_watcher stays null; post() then ends early
    // because capabilities() gives none.
    if (!m_bus.isConnected()) {
        qCInfo(lcApp) << "no session bus: desktop notifications are off";
        return;
    }
    // No sender in the match: the sender is checked here against the notification's server,
    // which a match on the well-known name would not tell apart from any later owner.
    m_bus.connect(QString(), QString::fromLatin1(path), QString::fromLatin1(interface), QStringLiteral("ActionInvoked"),
                  this, SLOT(onActionInvoked(uint, QString, QDBusMessage)));
    m_bus.connect(QString(), QString::fromLatin1(path), QString::fromLatin1(interface),
                  QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint, QDBusMessage)));
    m_watcher = new QDBusServiceWatcher(QString::fromLatin1(service), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { serverChanged(newOwner); });
}

QString DBusNotificationCenter::escapeBody(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    // Each source character is handled once, so the ampersand of an inserted entity is not escaped
    // again: "a<b" becomes "a&lt;b". Replacing over the whole string in several passes would
    // depend on the order of the passes.
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

QCoro::Task<std::optional<QStringList>> DBusNotificationCenter::capabilities()
{
    if (!m_bus.isConnected())
        co_return std::nullopt;
    const QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                             QString::fromLatin1(interface), QStringLiteral("GetCapabilities"));
    const QDBusPendingReply<QStringList> reply = co_await m_bus.asyncCall(call);
    // A reply whose type is not a string list also counts as an error here, so value() is read
    // only from a well-formed answer.
    if (reply.isError()) {
        qCInfo(lcApp) << "no notification server answers:" << reply.error().name();
        co_return std::nullopt;
    }
    co_return reply.value();
}

// The request is taken by value because the coroutine suspends twice and may outlive the caller's
// own object.
QCoro::Task<std::optional<quint32>> DBusNotificationCenter::post(NotificationRequest request)
{
    // Nobody waits for most posts: the centre may be gone when the server answers.
    const QPointer<DBusNotificationCenter> alive(this);
    const std::optional<QStringList> can = co_await capabilities();
    // capabilities() has said why.
    if (!can || !alive)
        co_return std::nullopt;
    QStringList actions;
    if (can->contains(QLatin1String("actions"))) {
        // The list is flat, a key followed by its label. The default action has an empty label, so
        // a category with one button gives four strings: "default", "", its identifier, its title.
        actions << QString::fromLatin1(NotificationResponse::defaultAction) << QString();
        // Read after the first await, so the categories set by then apply. An unknown category
        // adds no buttons and the post still goes out.
        for (const NotificationCategory &category : std::as_const(m_categories)) {
            if (category.identifier != request.category)
                continue;
            for (const NotificationAction &action : category.actions)
                actions << action.identifier << action.title;
        }
    }
    QVariantMap hints{{QStringLiteral("desktop-entry"), QString(AppIdentity::bundleId)}};
    if (request.sound == NotificationSound::standard)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    if (request.transient)
        hints.insert(QStringLiteral("transient"), true);
    const QString body = can->contains(QLatin1String("body-markup")) ? escapeBody(request.body) : request.body;

    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QStringLiteral("Notify"));
    // The explicit casts fix the D-Bus types of the arguments, which must match the signature of
    // Notify. The final -1 leaves the expiry time to the server.
    call << QString(AppIdentity::appName) << quint32(0) << QString(AppIdentity::bundleId) << request.summary << body
         << actions << hints << qint32(-1);
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    // Must come before m_owner and m_shown are touched, as the object may have been destroyed
    // during the await.
    if (!alive)
        co_return std::nullopt;
    // The argument's type is compared exactly, because toUInt() would otherwise turn an unsuitable
    // value into the id 0.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1
        || reply.arguments().first().metaType() != QMetaType::fromType<uint>()) {
        qCInfo(lcApp) << "notification not shown:" << (reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QStringLiteral("unexpected reply"));
        co_return std::nullopt;
    }
    const quint32 id = reply.arguments().first().toUInt();
    // The server that answered is the service's owner as of now.
    m_owner = reply.service();
    // Stored under the connection that replied, for comparison with the sender of later signals.
    // An id that is handed out again overwrites its old entry.
    m_shown.insert(id, Shown{reply.service(), std::move(request.userInfo)});
    co_return id;
}

std::optional<QVariantMap> DBusNotificationCenter::userInfo(quint32 id) const
{
    const auto found = m_shown.constFind(id);
    if (found == m_shown.cend())
        return std::nullopt;
    return found->userInfo;
}

const DBusNotificationCenter::Shown *DBusNotificationCenter::fromItsServer(uint id, const QDBusMessage &message) const
{
    // Signals about other applications' notifications can arrive here too, so an unknown id is
    // dropped without a log line.
    const auto found = m_shown.constFind(id);
    if (found == m_shown.cend())
        return nullptr;
    // Both comparisons are needed: if ":1.20" returned the id and ":1.31" has since taken the
    // name, a signal from either one is refused.
    if (message.service().isEmpty() || message.service() != found->server || message.service() != m_owner) {
        qCWarning(lcApp) << "a notification signal from" << message.service() << "that is not the notification's server was ignored";
        return nullptr;
    }
    return &*found;
}

void DBusNotificationCenter::onActionInvoked(uint id, const QString &actionKey, const QDBusMessage &message)
{
    const Shown *shown = fromItsServer(id, message);
    if (!shown)
        return;
    // The response copies the user info before any receiver runs, so a receiver that changes
    // m_shown cannot invalidate it. The entry stays until the notification closes.
    Q_EMIT responded(NotificationResponse{actionKey, shown->userInfo});
}

void DBusNotificationCenter::onNotificationClosed(uint id, uint, const QDBusMessage &message)
{
    if (fromItsServer(id, message))
        m_shown.remove(id);
}

void DBusNotificationCenter::serverChanged(const QString &newOwner)
{
    // The name is empty when the service has lost its owner, which then matches no entry that
    // carries a server name.
    m_owner = newOwner;
    // The notifications of a server that left are gone with it.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        // erase() already returns the next entry, so the iterator is advanced only when one is
        // kept.
        if (it->server != newOwner)
            it = m_shown.erase(it);
        else
            ++it;
    }
}
