// Installation of the cy tool into a folder on the user's command search path.

#include "Agent/AgentBridge.h"

#include "Core/Toaster.h"
#include "Support/AtomicFile.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Support/Paths.h"
#include "Support/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString brewFolder = QStringLiteral("/home/linuxbrew/.linuxbrew/bin");
const QString localFolder = QStringLiteral("/usr/local/bin");

// A text as one word for a POSIX shell: in single quotes, each quote written as '\''.
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString AgentBridge::userInstallFolder() const { return m_places.realHome + QStringLiteral("/.local/bin"); }

bool AgentBridge::isOnCommandPath(const QString &folder) const
{
    // A folder reached through a symbolic link counts too (~/.local/bin → ~/bin).
    const auto resolved = [](const QString &path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
    };
    const QString wanted = resolved(folder);
    return std::any_of(m_places.commandPath.cbegin(), m_places.commandPath.cend(),
                       [&](const QString &entry) { return QDir::isAbsolutePath(entry) && resolved(entry) == wanted; });
}

bool AgentBridge::isCLIInstalled() const
{
    const UserDefaults &defaults = m_services.defaults;
    if (defaults.value(QLatin1String(installedPathKey)).typeId() == QMetaType::QString
        || defaults.contains(QLatin1String(lastSeenKey)))
        return true;
    for (const QString &folder : {m_places.systemRoot + brewFolder, m_places.systemRoot + localFolder,
                                  m_places.realHome + QStringLiteral("/.local/bin")}) {
        if (QFileInfo::exists(folder + QStringLiteral("/cy")))
            return true;
    }
    return false;
}

QString AgentBridge::terminalInstallCommand() const
{
    return QStringLiteral("mkdir -p ~/.local/bin && cp ") + shellQuoted(m_places.cyProgram)
           + QStringLiteral(" ~/.local/bin/cy && chmod +x ~/.local/bin/cy && echo ")
           + shellQuoted(Tr::tr("Đã cài cy — nhớ thêm ~/.local/bin vào PATH nếu chưa có"));
}

QCoro::Task<bool> AgentBridge::installCLI()
{
    if (!QFileInfo(m_places.cyProgram).isFile())
        co_return false;
    // No dialog: the user's own binary folder needs no other right, and a dialog offered
    // folders such as /usr/local/bin that a user cannot write to.
    co_return installCLI(userInstallFolder() + QStringLiteral("/cy"));
}

bool AgentBridge::installCLI(const QString &destination)
{
    const QString folder = QFileInfo(destination).absolutePath();
    // "~/.local/bin": the user's own folder, short enough for a toast.
    const QString shown = Paths::withTilde(folder, m_places.realHome);
    const auto fail = [&](const QString &reason) {
        const QString message = Tr::text("Không cài được cy vào %@: %@", shown, reason);
        qCWarning(lcAgent) << "cy not installed into" << folder << ":" << reason;
        showToast(message, QStringLiteral("xmark.octagon.fill"));
        Q_EMIT cliInstallFailed(message);
        return false;
    };
    QFile source(m_places.cyProgram);
    if (!source.open(QIODevice::ReadOnly))
        return fail(source.errorString());
    if (!QDir().mkpath(folder))
        return fail(Tr::tr("không tạo được thư mục"));
    // Written beside the old file and renamed over it: a failed copy leaves the old tool.
    const Result<void> written = AtomicFile::write(destination, source.readAll(), AtomicFile::Options{0755, {}});
    if (!written)
        return fail(written.errorMessage());
    // An existing file keeps its own mode through the rename; the tool must be executable.
    QFile installed(destination);
    if (!installed.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther))
        return fail(installed.errorString());
    m_services.defaults.setValue(QLatin1String(installedPathKey), destination);

    // Says where the tool went, and whether typing "cy" finds it there.
    const bool onPath = isOnCommandPath(folder);
    showToast(onPath ? Tr::text("Đã cài cy vào %@ — mở terminal gõ cy ls để thử", shown)
                     : Tr::text("Đã cài cy vào %@ — thêm thư mục này vào PATH", shown),
              QStringLiteral("checkmark.circle.fill"));
    Q_EMIT cliInstalled(destination, onPath);
    return true;
}
