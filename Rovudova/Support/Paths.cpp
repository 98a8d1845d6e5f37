/*
 * Works out where files live from environment variables, the password database and the
 * executable's folder. XDG lookups fall back to a folder under home; the data and config folders
 * are created and restricted on each request, so asking for the agent socket path touches the disk
 * too. Helpers and the extension folder are found by probing fixed places relative to the
 * executable.
 */
#include "Support/Paths.h"

#include "Support/AppIdentity.h"
#include "Support/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Paths {

namespace {

QString homeFromEnvironment()
{
    // HOME wins here, whereas realHome() asks the password database first, so an overridden HOME
    // moves the XDG defaults without moving a home found there.
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? realHome() : home;
}

QString xdgFolder(const char *variable, const QString &fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore relative paths.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(homeFromEnvironment() + QLatin1Char('/') + fallbackUnderHome);
}

} // namespace

QString ensurePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        qCWarning(lcFiles) << "cannot create folder" << path;
    // mkpath leaves the mode to the umask and accepts a folder that already exists, so the mode is
    // set explicitly in both cases.
    if (::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        qCWarning(lcFiles) << "cannot make folder private" << path;
    return path;
}

QString configHome() { return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")); }

QString appDataDirectory()
{
    return ensurePrivateFolder(xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QLatin1Char('/') + AppIdentity::appName);
}

QString configDirectory() { return ensurePrivateFolder(configHome() + QLatin1Char('/') + AppIdentity::appName); }

QString agentSocketPath() { return appDataDirectory() + QStringLiteral("/cy.sock"); }

// One byte of sun_path is kept for the terminating NUL.
qsizetype maxSocketPathBytes() { return qsizetype(sizeof(sockaddr_un::sun_path)) - 1; }

QString realHome()
{
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return QFile::decodeName(pw->pw_dir);
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    const passwd *pw = ::getpwuid(::getuid());
    const QString login = pw && pw->pw_name ? QFile::decodeName(pw->pw_name) : qEnvironmentVariable("USER");
    return QStringLiteral("/home/") + login;
}

QString helperProgram(const QString &name, const QString &applicationDir)
{
    const QString beside = QDir::cleanPath(applicationDir + QLatin1Char('/') + name);
    const QString libexec = QDir::cleanPath(applicationDir + QStringLiteral("/../libexec/rovudova/") + name);
    for (const QString &candidate : {beside, libexec}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    return beside;
}

QString helperProgram(const QString &name) { return helperProgram(name, QCoreApplication::applicationDirPath()); }

QString browserExtensionFolder(const QString &applicationDir)
{
    // From /usr/bin the first step up reaches /usr/share; from /usr/libexec/rovudova it takes the
    // second.
    for (const char *up : {"/../", "/../../"}) {
        const QString candidate =
            QDir::cleanPath(applicationDir + QLatin1String(up) + QStringLiteral("share/rovudova/browser-extension"));
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return QString();
}

QString browserExtensionFolder() { return browserExtensionFolder(QCoreApplication::applicationDirPath()); }

QString withTilde(const QString &path, const QString &home)
{
    QString base = home;
    // "/home/an/" must work like "/home/an"; the size check leaves a lone "/" for the next test.
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty() || base == QLatin1String("/"))
        return path;
    if (path == base)
        return QStringLiteral("~");
    // With base "/home/an" (8 characters), "/home/an/docs" keeps "/docs" and becomes "~/docs".
    if (path.startsWith(base + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(base.size());
    return path;
}

} // namespace Paths
