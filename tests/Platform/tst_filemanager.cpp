/*
 * Checks where DBusFileManager::reveal sends a path: to the file manager service on the bus, or to
 * the opener function given to its constructor. Both tests use the one private bus that
 * initTestCase starts. The first puts a fake service on it and must stop it again, because the
 * second relies on nobody owning that name. Service and opener write what they receive to lists,
 * which the tests then compare.
 */
#include "Platform/FileManager/DBusFileManager.h"
#include "TestSessionBus.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

// org.freedesktop.FileManager1 as a file manager offers it, on a connection of its own: it
// records the URIs of each ShowItems.
class FakeFileManagerService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;

    // The object is registered before the name is claimed, so whoever sees the name can already
    // call it. The chain ends at the first step that fails.
    bool start(const QString &address)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-file-manager"));
        return bus.isConnected()
               && bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this, QDBusConnection::ExportAllSlots)
               && bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    void stop()
    {
        QDBusConnection bus(QStringLiteral("fake-file-manager"));
        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    }

public Q_SLOTS:
    // The bus finds this method by its name and argument types, so the unused second argument has
    // to stay.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
    }
};

// Revealing a folder over a private session bus: the file manager selects it; without one the
// folder (or a file's folder) is opened.
class TestFileManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void showsTheItemInTheFileManager();
    void opensTheFolderWithoutOne();

private:
    TestSessionBus m_bus;
    QTemporaryDir m_dir;
    // The space, the accented letters and above all the '#' need escaping in a URL: a raw '#'
    // would start a fragment and cut the path short.
    QString folder() const { return m_dir.filePath(QStringLiteral("dự án #1")); }
};

void TestFileManager::initTestCase()
{
    QString why;
    QVERIFY2(m_bus.start(&why), qPrintable(why));
    QVERIFY(QDir().mkpath(folder()));
}

void TestFileManager::showsTheItemInTheFileManager()
{
    FakeFileManagerService service;
    QVERIFY(service.start(m_bus.address()));
    QList<QUrl> opened;
    DBusFileManager manager(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("app")),
                            [&](const QUrl &url) { opened.append(url); return true; });
    // The fake service lives in this same thread, so it can answer only because waitFor keeps the
    // event loop turning.
    QVERIFY(QCoro::waitFor(manager.reveal(folder())));
    QCOMPARE(service.shown.size(), 1);
    QCOMPARE(service.shown.constFirst(), QStringList{QUrl::fromLocalFile(folder()).toString(QUrl::FullyEncoded)});
    QVERIFY(service.shown.constFirst().constFirst().startsWith(QStringLiteral("file:///")));
    QVERIFY(service.shown.constFirst().constFirst().contains(QStringLiteral("%23")));
    // Once the service has taken the call, the opener must not run as well, or the folder would
    // show up twice.
    QVERIFY(opened.isEmpty());
    service.stop();
}

void TestFileManager::opensTheFolderWithoutOne()
{
    QList<QUrl> opened;
    DBusFileManager manager(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("app2")),
                            [&](const QUrl &url) { opened.append(url); return true; });
    QVERIFY(QCoro::waitFor(manager.reveal(folder())));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(folder())});

    // A file: its folder is opened.
    const QString file = folder() + QStringLiteral("/CLAUDE.md");
    // Creates an empty file, closed again at the end of the statement.
    QVERIFY(QFile(file).open(QIODevice::WriteOnly));
    QVERIFY(QCoro::waitFor(manager.reveal(file)));
    QCOMPARE(opened.constLast(), QUrl::fromLocalFile(folder()));

    // No bus at all.
    DBusFileManager unconnected(QDBusConnection(QStringLiteral("nothing")), [&](const QUrl &url) { opened.append(url); return false; });
    // The opener runs here too but returns false, and reveal reports failure.
    QVERIFY(!QCoro::waitFor(unconnected.reveal(folder())));
    // Two URLs from the calls above and one from the manager without a bus.
    QCOMPARE(opened.size(), 3);
}

QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_filemanager.moc"
