/*
 * Shows an item by asking the file manager over D-Bus first and falling back to opening a folder
 * through the opener. The fallback covers both a disconnected bus and a call that brings no proper
 * reply.
 */
#include "Platform/FileManager/DBusFileManager.h"

#include "Support/Logging.h"

#include <QCoroDBus>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

DBusFileManager::DBusFileManager(const QDBusConnection &bus, Opener opener)
    : m_bus(bus)
    , m_opener(opener ? std::move(opener) : Opener([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
{
}

QString DBusFileManager::folderToOpen(const QString &path)
{
    const QFileInfo info(path);
    // "/home/a/x.txt" gives "/home/a", while the folder "/home/a" gives itself. A path that does
    // not exist counts as a file and gives its parent.
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

QCoro::Task<bool> DBusFileManager::reveal(QString path)
{
    if (path.isEmpty())
        co_return false;
    if (m_bus.isConnected()) {
        // The class name is needed because the parameter `path` hides the constant of the same
        // name.
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(DBusFileManager::path),
                                                           QString::fromLatin1(interface), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        // The bus may start a file manager for the call; that takes a moment, not minutes.
        const QDBusMessage reply = co_await m_bus.asyncCall(call, 10000);
        // Errors and timeouts arrive as messages of another type and go on to the fallback.
        if (reply.type() == QDBusMessage::ReplyMessage)
            co_return true;
        qCInfo(lcApp) << "no file manager shows items:" << reply.errorName();
    }
    co_return m_opener(QUrl::fromLocalFile(folderToOpen(path)));
}
