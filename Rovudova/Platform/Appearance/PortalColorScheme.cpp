/*
 * Keeps the desktop's colour scheme up to date over D-Bus. The constructor subscribes to changes
 * and to the portal's coming and going, then asks for the current value. Replies and change
 * signals both pass through fromSettingValue() into setScheme(), which stores the value and
 * notifies listeners. A change counter decides between a reply and a signal that overtook it.
 */
#include "Platform/Appearance/PortalColorScheme.h"

#include "Support/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

PortalColorScheme::PortalColorScheme(const QDBusConnection &bus, QObject *parent)
    : SystemColorScheme(parent)
    , m_bus(bus)
{
    // Without a bus nothing is subscribed, so the scheme stays empty for the life of this object.
    if (!m_bus.isConnected()) {
        qCInfo(lcUi) << "no session bus: the desktop's colour scheme is unknown";
        return;
    }
    m_bus.connect(QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(interface),
                  QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));

    m_watcher = new QDBusServiceWatcher(QString::fromLatin1(service), m_bus,
                                        QDBusServiceWatcher::WatchForRegistration
                                            | QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &PortalColorScheme::read);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { setScheme(std::nullopt); });
    // Asked last, after the subscriptions, so a change made while the call is under way is still
    // heard.
    read();
}

std::optional<ColorScheme> PortalColorScheme::fromSettingValue(const QVariant &value)
{
    QVariant v = value;
    // Peels off one variant layer per turn, so the doubly wrapped answer of Read and the singly
    // wrapped signal value end up alike.
    while (v.metaType() == QMetaType::fromType<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    qint64 number = 0;
    switch (v.metaType().id()) {
    case QMetaType::UInt:
        number = v.toUInt();
        break;
    case QMetaType::Int:
        number = v.toInt();
        break;
    default:
        return std::nullopt;
    }
    switch (number) {
    case 1:
        return ColorScheme::Dark;
    case 2:
        return ColorScheme::Light;
    // Covers 0 and unknown numbers: 7 gives NoPreference, whereas the text "1" has already
    // returned empty above.
    default:
        return ColorScheme::NoPreference;
    }
}

void PortalColorScheme::read()
{
    // Read, not ReadOne: the portals of current stable desktops offer only the first; its
    // extra variant layer is unwrapped by fromSettingValue().
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interface), QStringLiteral("Read"));
    call << QString::fromLatin1(group) << QString::fromLatin1(key);
    // If the counter is 4 here and a signal makes it 5 before the reply arrives, the reply is
    // dropped and the signal's value stays.
    const quint64 changesBefore = m_changes;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, changesBefore](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (m_changes != changesBefore)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) {
            qCInfo(lcUi) << "the desktop portal gives no colour scheme:" << reply.error().name();
            setScheme(std::nullopt);
            return;
        }
        setScheme(fromSettingValue(QVariant::fromValue(reply.value())));
    });
}

void PortalColorScheme::onSettingChanged(const QString &changedGroup, const QString &changedKey,
                                         const QDBusVariant &value)
{
    if (changedGroup != QLatin1String(group) || changedKey != QLatin1String(key))
        return;
    // Counted before the value is compared, so even a signal repeating the current scheme outdates
    // a pending reply.
    ++m_changes;
    setScheme(fromSettingValue(value.variant()));
}

void PortalColorScheme::setScheme(std::optional<ColorScheme> scheme)
{
    if (m_scheme == scheme)
        return;
    // Stored before the signal goes out, so listeners calling colorScheme() see the new value.
    m_scheme = scheme;
    Q_EMIT colorSchemeChanged();
}
