// Installation of the cy tool into a folder on the user's command search path.

#include "Agent/AgentBridge.h"

#include "Core/Toaster.h"
#include "Platform/Dialogs/SaveDialog.h"
#include "Support/AtomicFile.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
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

QString AgentBridge::defaultInstallFolder() const
{
    const QString userFolder = m_places.realHome + QStringLiteral("/.local/bin");
    if (isOnCommandPath(userFolder))
        return userFolder;
    for (const QString &folder : {m_places.systemRoot + brewFolder, m_places.systemRoot + localFolder}) {
        const QFileInfo info(folder);
        if (info.isDir() && info.isWritable())
            return folder;
    }
    return userFolder;
}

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
    // The user's binary folder is made for them: the dialog opens in a folder that exists.
    const QString folder = defaultInstallFolder();
    if (!QDir().mkpath(folder))
        qCWarning(lcAgent) << "cannot create the folder for cy:" << folder;
    // Built before the co_await: g++ 12 mishandles temporaries inside an awaited call.
    SaveDialogRequest request{
        Tr::tr("Cài lệnh cy"),
        Tr::tr("Bấm Lưu để cài cy vào thư mục này (đã có trong PATH). Chỉ cần làm một lần."),
        Tr::tr("Cài cy"),
        folder,
        QStringLiteral("cy"),
    };
    const std::optional<QString> destination = co_await m_services.saveDialog.chooseFile(std::move(request));
    if (!destination || destination->isEmpty())
        co_return false;
    co_return installCLI(*destination);
}

bool AgentBridge::installCLI(const QString &destination)
{
    QFile source(m_places.cyProgram);
    if (!source.open(QIODevice::ReadOnly)) {
        showToast(source.errorString(), QStringLiteral("xmark.octagon.fill"));
        return false;
    }
    // Written beside the old file and renamed over it: a failed copy leaves the old tool.
    const Result<void> written = AtomicFile::write(destination, source.readAll(), AtomicFile::Options{0755, {}});
    if (!written) {
        showToast(written.errorMessage(), QStringLiteral("xmark.octagon.fill"));
        return false;
    }
    // An existing file keeps its own mode through the rename; the tool must be executable.
    QFile installed(destination);
    if (!installed.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther)) {
        showToast(installed.errorString(), QStringLiteral("xmark.octagon.fill"));
        return false;
    }
    m_services.defaults.setValue(QLatin1String(installedPathKey), destination);

    const QString folder = QFileInfo(destination).absolutePath();
    const bool onPath = isOnCommandPath(folder);
    showToast(onPath ? Tr::tr("Đã cài cy — mở terminal gõ cy ls để thử")
                     : Tr::text("Đã cài cy vào %@ — thêm thư mục này vào PATH", folder),
              QStringLiteral("checkmark.circle.fill"));
    Q_EMIT cliInstalled(destination, onPath);
    return true;
}
