#pragma once

#include "PgTestServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace ck::testing {

// A connection of a client role to the test server, as a program of its own would make it:
// plain statements, transactions left open, LISTEN.
class PgRawConnection {
public:
    PgRawConnection(const PgTestServer &server, const QString &database, const QString &login, const QString &password)
        : m_name(QStringLiteral("raw-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(server.socketDir());
        db.setPort(server.port());
        db.setDatabaseName(database);
        db.setUserName(login);
        db.setPassword(password);
        m_open = db.open();
        if (!m_open)
            qWarning() << db.lastError().text();
    }
    ~PgRawConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    bool isOpen() const { return m_open; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

    // The SQLSTATE a statement failed with; empty when it ran.
    QString state(const QString &sql, const QVariantList &binds = {}) const
    {
        QSqlQuery q(database());
        // The server checks privileges when it plans the statement, so preparing can fail already.
        if (!q.prepare(sql))
            return q.lastError().nativeErrorCode();
        for (const QVariant &bind : binds)
            q.addBindValue(bind);
        if (q.exec())
            return {};
        return q.lastError().nativeErrorCode();
    }

    // The first column of the first row; invalid when the statement failed or gave no row.
    QVariant value(const QString &sql) const
    {
        QSqlQuery q(database());
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }

    // An API call's answer; an invalid object and the SQLSTATE when it failed.
    QJsonObject call(const QString &function, const QJsonObject &arguments, QString *failedWith = nullptr) const
    {
        QSqlQuery q(database());
        q.prepare(QStringLiteral("SELECT ck_api.%1(?::jsonb)").arg(function));
        q.addBindValue(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
        if (!q.exec() || !q.next()) {
            if (failedWith)
                *failedWith = q.lastError().nativeErrorCode();
            return {};
        }
        return QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
    }

    // LISTENs on `channel`; what arrives is in received().
    void listen(const QString &channel)
    {
        QSqlDriver *driver = database().driver();
        if (!m_listening) {
            QObject::connect(driver, &QSqlDriver::notification,
                             [this](const QString &name, QSqlDriver::NotificationSource, const QVariant &payload) {
                                 m_received.append({name, payload.toString()});
                             });
            m_listening = true;
        }
        driver->subscribeToNotification(channel);
    }
    const QList<std::pair<QString, QString>> &received() const { return m_received; }

private:
    QString m_name;
    bool m_open = false;
    bool m_listening = false;
    QList<std::pair<QString, QString>> m_received; // channel, payload
};

} // namespace ck::testing
