#pragma once

#include "Platform/Notifications/NotificationCenter.h"

#include <QHash>

// A notification centre for tests, with no bus: it records each post, gives ids from 1 on, and
// answers "has no server" while `serverPresent` is false. respond() plays a click.
class FakeNotificationCenter final : public NotificationCenter {
    Q_OBJECT
public:
    using NotificationCenter::NotificationCenter;

    bool serverPresent = true;
    QStringList serverCapabilities{QStringLiteral("actions"), QStringLiteral("body")};
    QList<NotificationRequest> posted;

    void setCategories(const QList<NotificationCategory> &categories) override { m_categories = categories; }
    QList<NotificationCategory> categories() const override { return m_categories; }

    QCoro::Task<std::optional<quint32>> post(NotificationRequest request) override
    {
        if (!serverPresent)
            co_return std::nullopt;
        posted.append(request);
        const quint32 id = ++m_lastId;
        m_userInfo.insert(id, request.userInfo);
        co_return id;
    }

    QCoro::Task<std::optional<QStringList>> capabilities() override
    {
        if (!serverPresent)
            co_return std::nullopt;
        co_return serverCapabilities;
    }

    std::optional<QVariantMap> userInfo(quint32 id) const override
    {
        const auto found = m_userInfo.constFind(id);
        return found == m_userInfo.cend() ? std::nullopt : std::optional<QVariantMap>(*found);
    }

    // The user clicks notification `id` (or the button `action`); false when it is not shown.
    bool respond(quint32 id, const QString &action = QString::fromLatin1(NotificationResponse::defaultAction))
    {
        const std::optional<QVariantMap> info = userInfo(id);
        if (!info)
            return false;
        Q_EMIT responded(NotificationResponse{action, *info});
        return true;
    }

    void close(quint32 id) { m_userInfo.remove(id); }

private:
    QList<NotificationCategory> m_categories;
    QHash<quint32, QVariantMap> m_userInfo;
    quint32 m_lastId = 0;
};
