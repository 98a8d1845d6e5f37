#pragma once

#include "Platform/Notifications/NotificationCenter.h"

#include <QDBusConnection>
#include <QHash>

class QDBusMessage;
class QDBusServiceWatcher;

// org.freedesktop.Notifications on the bus connection it is given (the session bus in the
// application, a private one in tests).
//
// Each post asks the server for its capabilities first: the category's buttons (and
// "default", the click on the body) go out only to a server that lists "actions", and the
// body is escaped for one that announces "body-markup". replaces_id is always 0. The icon
// and the "desktop-entry" hint are the application id; the sound is "sound-name"
// "message-new-instant" or "suppress-sound".
//
// ActionInvoked and NotificationClosed are signals anyone on the bus may emit: they count only
// when they come from the connection that returned that notification's id and still owns the
// service name. The user info of a notification is dropped when it closes, or when its server
// leaves the bus.
class DBusNotificationCenter final : public NotificationCenter {
    Q_OBJECT
public:
    static constexpr const char *service = "org.freedesktop.Notifications";
    static constexpr const char *path = "/org/freedesktop/Notifications";
    static constexpr const char *interface = "org.freedesktop.Notifications";

    explicit DBusNotificationCenter(const QDBusConnection &bus, QObject *parent = nullptr);

    void setCategories(const QList<NotificationCategory> &categories) override { m_categories = categories; }
    QList<NotificationCategory> categories() const override { return m_categories; }
    QCoro::Task<std::optional<quint32>> post(NotificationRequest request) override;
    QCoro::Task<std::optional<QStringList>> capabilities() override;
    std::optional<QVariantMap> userInfo(quint32 id) const override;

    // Escapes the characters that the markup of notification bodies gives a meaning.
    static QString escapeBody(const QString &text);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey, const QDBusMessage &message);
    void onNotificationClosed(uint id, uint reason, const QDBusMessage &message);

private:
    struct Shown {
        // The unique name of the connection that returned the id.
        QString server;
        QVariantMap userInfo;
    };

    // True when `sender` returned `id` and still owns the service name.
    const Shown *fromItsServer(uint id, const QDBusMessage &message) const;
    void serverChanged(const QString &newOwner);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    QList<NotificationCategory> m_categories;
    QHash<quint32, Shown> m_shown;
    // The current owner of the service name as last seen: empty while nobody owns it or
    // before the first answer.
    QString m_owner;
};
