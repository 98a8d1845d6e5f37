/*
 * Puts the file that lets a browser start the relay into the folders of the browsers the user has,
 * and takes it away again. Both directions build the same path for each entry of the browser list,
 * so a changed folder or file name would leave older manifests behind. Installing stops at the
 * first failure, while removing logs it and goes on.
 */
#include "Watchers/BrowserHostManifest.h"

#include "Support/AtomicFile.h"
#include "Support/Localization.h"
#include "Support/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace BrowserHostManifest {

namespace {

QString manifestPath(const QString &browserFolder)
{
    return browserFolder + QStringLiteral("/NativeMessagingHosts/") + QLatin1String(fileName);
}

} // namespace

QByteArray content(const QString &relayPath)
{
    // QJsonObject keeps its keys sorted, so the same relay path gives the same bytes each time,
    // which the comparison in install relies on.
    const QJsonObject manifest{
        {QStringLiteral("name"), QLatin1String(hostName)},
        {QStringLiteral("description"), QStringLiteral("Rovudova")},
        {QStringLiteral("path"), relayPath},
        {QStringLiteral("type"), QStringLiteral("stdio")},
        {QStringLiteral("allowed_origins"), QJsonArray{QLatin1String(extensionOrigin)}},
    };
    return QJsonDocument(manifest).toJson(QJsonDocument::Indented);
}

// On a failure the manifests already written for earlier browsers stay in place, though the result
// names only the error.
Result<QStringList> install(const QString &configHome, const QString &relayPath)
{
    QStringList written;
    const QByteArray bytes = content(relayPath);
    for (const char *browser : browserFolders) {
        const QString folder = configHome + QLatin1Char('/') + QLatin1String(browser);
        // A browser without a folder here is passed over, so no configuration folder is created
        // for it.
        if (!QFileInfo(folder).isDir())
            continue;
        const QString path = manifestPath(folder);
        if (!QDir().mkpath(QFileInfo(path).path()))
            return Result<QStringList>::failure(Tr::text("Không tạo được thư mục %@", QFileInfo(path).path()));
        // Written again only when it changed: a browser reads it at each start of the relay.
        const Result<AtomicFile::Snapshot> current = AtomicFile::read(path);
        // A file that cannot be read, such as one not there yet, counts as changed and is written.
        if (!current || current->bytes != bytes) {
            AtomicFile::Options options;
            options.newFileMode = 0644;
            if (const Result<void> saved = AtomicFile::write(path, bytes, options); !saved)
                return Result<QStringList>::failure(saved.errorMessage());
        }
        // Also reached when the file was already up to date.
        written.append(folder);
    }
    return written;
}

void remove(const QString &configHome)
{
    for (const char *browser : browserFolders) {
        const QString path = manifestPath(configHome + QLatin1Char('/') + QLatin1String(browser));
        if (!QFileInfo::exists(path))
            continue;
        if (const Result<void> removed = AtomicFile::remove(path); !removed)
            qCWarning(lcBrowser) << "the host manifest could not be removed:" << removed.errorMessage();
    }
}

} // namespace BrowserHostManifest
