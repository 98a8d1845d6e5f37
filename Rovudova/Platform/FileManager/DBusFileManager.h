#pragma once

#include "Platform/FileManager/FileManager.h"

#include <QDBusConnection>
#include <QUrl>

#include <functional>

// org.freedesktop.FileManager1 on the bus connection it is given: ShowItems with the item's
// file URI, which file managers answer by opening its parent folder with the item selected.
// Where no file manager answers (none on the bus, or it fails), the item is opened by the
// desktop's default handler instead: the path itself when it is a folder, else its parent.
class DBusFileManager final : public FileManager {
public:
    static constexpr const char *service = "org.freedesktop.FileManager1";
    static constexpr const char *path = "/org/freedesktop/FileManager1";
    static constexpr const char *interface = "org.freedesktop.FileManager1";

    // Opens a folder's URL; QDesktopServices::openUrl by default.
    using Opener = std::function<bool(const QUrl &)>;

    explicit DBusFileManager(const QDBusConnection &bus, Opener opener = {});

    QCoro::Task<bool> reveal(QString path) override;

    // The folder opened when no file manager answers.
    static QString folderToOpen(const QString &path);

private:
    QDBusConnection m_bus;
    Opener m_opener;
};
