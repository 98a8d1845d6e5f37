#pragma once

#include "Cloud/SqliteBackend.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTest>

#include <memory>

// The stores the cloud suites run against, one row each.
namespace ck::testing {

// What the suite needs of a store beyond the public interface: new connections, a way for a
// helper process to reach it, a store that cannot be opened, and one made by a newer version.
// A new backend adds a kind here and a row to addRows(); every suite that runs per store then has it.
class TestStore {
public:
    virtual ~TestStore() = default;
    virtual std::shared_ptr<CloudBackend> connect() = 0;
    // One argument from which connectTo() reaches the same store in another process.
    virtual QString location() const = 0;
    virtual std::shared_ptr<CloudBackend> unreachable() = 0;
    virtual void makeSchemaNewer() = 0;
    // A statement run straight on the store, as someone with the store's files would.
    virtual void execute(const QString &sql) = 0;
    // Every byte the store keeps on disk.
    virtual QByteArray storedBytes() = 0;
    // Changes one of the store's limits ("record_bytes", "page_bytes", "zone_bytes", ...), as
    // the operator would.
    virtual void setLimit(const QString &name, qint64 value) = 0;

    static std::unique_ptr<TestStore> make(const QString &kind, const QString &folder);
    static std::shared_ptr<CloudBackend> connectTo(const QString &kind, const QString &location);
    // The global data of a suite: the column "store" with one row per kind.
    static void addRows();
};

class SqliteTestStore final : public TestStore {
public:
    explicit SqliteTestStore(QString folder) : m_folder(std::move(folder)) {}
    std::shared_ptr<CloudBackend> connect() override { return std::make_shared<SqliteBackend>(location()); }
    QString location() const override { return m_folder + QStringLiteral("/cloud.sqlite"); }

    std::shared_ptr<CloudBackend> unreachable() override
    {
        // A file where the store's folder should be.
        const QString blocker = m_folder + QStringLiteral("/not-a-folder");
        QFile file(blocker);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot make %s", qPrintable(blocker));
        return std::make_shared<SqliteBackend>(blocker + QStringLiteral("/cloud.sqlite"));
    }

    void makeSchemaNewer() override
    {
        execute(QStringLiteral("UPDATE meta SET value = %1 WHERE key = 'schema'").arg(SqliteBackend::kSchemaVersion + 1));
    }

    void execute(const QString &sql) override
    {
        const QString name = QStringLiteral("raw");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(location());
            if (!db.open())
                qFatal("cannot open the store");
            QSqlQuery q(db);
            if (!q.exec(sql))
                qFatal("cannot run %s", qPrintable(sql));
        }
        QSqlDatabase::removeDatabase(name);
    }

    void setLimit(const QString &name, qint64 value) override
    {
        execute(QStringLiteral("INSERT OR REPLACE INTO settings (name, value) VALUES ('%1', '%2')").arg(name).arg(value));
    }

    QByteArray storedBytes() override
    {
        QByteArray all;
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")}) {
            QFile file(location() + suffix);
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

private:
    QString m_folder;
};

} // namespace ck::testing

#include "PgTestStore.h"

namespace ck::testing {

inline std::unique_ptr<TestStore> TestStore::make(const QString &kind, const QString &folder)
{
    if (kind == QLatin1String("sqlite"))
        return std::make_unique<SqliteTestStore>(folder);
    if (kind == QLatin1String("postgres"))
        return PgTestStore::make(folder);
    return nullptr;
}

inline std::shared_ptr<CloudBackend> TestStore::connectTo(const QString &kind, const QString &location)
{
    if (kind == QLatin1String("sqlite"))
        return std::make_shared<SqliteBackend>(location);
    if (kind == QLatin1String("postgres"))
        return PgTestStore::connectTo(location);
    return nullptr;
}

inline void TestStore::addRows()
{
    QTest::addColumn<QString>("store");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    // One server for the whole program; each row's store is a fresh database on it.
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

// A row whose store cannot run here is skipped with the reason; true when it can run.
inline bool storeAvailable(const QString &kind)
{
    return kind != QLatin1String("postgres") || !PgTestServer::binDir().isEmpty();
}

} // namespace ck::testing
