#include "Platform/Composer/XdgComposer.h"

#include "Support/Async.h"
#include "Support/Logging.h"

#include <QProcess>

namespace {

// Tells once its process is over: ended, or never started (QProcess then emits no finished).
class ProcessEnd final : public QObject {
    Q_OBJECT
public:
    explicit ProcessEnd(QProcess &process)
    {
        connect(&process, &QProcess::finished, this, &ProcessEnd::over);
        connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                Q_EMIT over();
        });
    }
Q_SIGNALS:
    void over();
};

// Starts `process` and waits without blocking until it is over, at most `timeout`; true when it
// is over (ended or failed to start), false while it still runs.
QCoro::Task<bool> runFor(QProcess &process, std::chrono::milliseconds timeout)
{
    ProcessEnd end(process);
    process.start(QIODevice::ReadOnly);
    if (process.state() == QProcess::NotRunning)
        co_return true;
    co_return (co_await Async::signal(&end, &ProcessEnd::over, timeout)).has_value();
}

bool failedToStart(const QProcess &process) { return process.error() == QProcess::FailedToStart; }

} // namespace

XdgComposer::XdgComposer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

// A handler still running when the composer goes is left to the desktop: only xdg-open, its
// parent, is stopped with it.
XdgComposer::~XdgComposer() = default;

QCoro::Task<bool> XdgComposer::compose(Message message)
{
    const QString scheme = Composer::scheme(message.service);
    const QString desktopEntry = co_await handler(scheme);
    if (desktopEntry.isEmpty()) {
        qCInfo(lcApp) << "no program handles" << scheme << "links";
        co_return false;
    }
    co_return co_await open(Composer::link(message));
}

QCoro::Task<QString> XdgComposer::handler(QString scheme)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProgram(m_options.mimeProgram);
    process.setArguments({QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!co_await runFor(process, m_options.queryTimeout)) {
        qCWarning(lcApp) << m_options.mimeProgram << "did not answer in time";
        process.kill();
        process.waitForFinished();
        co_return QString();
    }
    if (failedToStart(process)) {
        qCWarning(lcApp) << "cannot run" << m_options.mimeProgram << process.errorString();
        co_return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return QString();
    co_return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QCoro::Task<bool> XdgComposer::open(QUrl link)
{
    // It may outlive this call (see launchGrace): the composer owns it until it ends.
    auto *process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setProgram(m_options.openProgram);
    process->setArguments({QString::fromLatin1(link.toEncoded())});
    if (!co_await runFor(*process, m_options.launchGrace)) {
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    process->deleteLater();
    if (failedToStart(*process)) {
        qCWarning(lcApp) << "cannot run" << m_options.openProgram << process->errorString();
        co_return false;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!opened)
        qCWarning(lcApp) << m_options.openProgram << "failed with exit code" << process->exitCode();
    co_return opened;
}

#include "XdgComposer.moc"
