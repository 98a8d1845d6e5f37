// A cloud container owned by the application object, as the application's is, ends with it:
// its store connection and poll timer are released on the store thread, never from the thread
// that destroys the application object, when no thread delivers events any more.
// Not a QtTest case: the test must outlive the application object it destroys.

#include "Cloud/Container.h"
#include "Cloud/SqliteBackend.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QMutex s_mutex;
QStringList s_warnings;

void record(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    QMutexLocker lock(&s_mutex);
    s_warnings.append(message);
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(record);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    auto *app = new QCoreApplication(argc, argv);
    ck::ContainerConfig config;
    config.databasePath = dir.filePath(QStringLiteral("store.sqlite"));
    config.deviceID = QStringLiteral("device");
    config.pollInterval = std::chrono::milliseconds(10);
    auto *container = new ck::Container(std::make_shared<ck::SqliteBackend>(config.databasePath), config, app);
    // The store thread takes its work in order: once a call made now is answered, it has
    // opened the store and its poll timer runs.
    QCoro::waitFor(container->accountStatus());
    delete app;

    QMutexLocker lock(&s_mutex);
    if (!s_warnings.isEmpty()) {
        std::fprintf(stderr, "FAIL: the container's end warned %lld time(s)\n", qlonglong(s_warnings.size()));
        return 1;
    }
    std::fprintf(stderr, "PASS: the container ended with the application object, quietly\n");
    return 0;
}
