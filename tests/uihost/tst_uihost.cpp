#include "../XvfbServer.h"

#include "Exposure.h"
#include "Secret.h"
#include "UserDefaults.h"
#include "VaultFile.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One rovudova-uihost on the test's X server, with its data and settings in a folder of its own.
class UiHost {
public:
    struct Options {
        QString approve = QStringLiteral("allow");
        QVariantMap settings;
        std::optional<VaultFile> seed;
        QStringList arguments;
    };

    UiHost(const XvfbServer &x, const Options &options)
    {
        const QString config = m_dir.filePath(QStringLiteral("config"));
        {
            UserDefaults defaults(config + QStringLiteral("/settings.json"));
            for (auto it = options.settings.cbegin(); it != options.settings.cend(); ++it)
                defaults.setValue(it.key(), it.value());
        }
        QStringList arguments{QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("data")),
                              QStringLiteral("--config-dir"), config, QStringLiteral("--approve"), options.approve};
        if (options.seed) {
            QFile seed(m_dir.filePath(QStringLiteral("seed.json")));
            if (seed.open(QIODevice::WriteOnly))
                seed.write(QJsonDocument(options.seed->toJson()).toJson());
            arguments << QStringLiteral("--seed") << seed.fileName();
        }
        if (!options.arguments.isEmpty())
            arguments << QStringLiteral("--") << options.arguments;
        m_process.setProcessEnvironment(x.environment());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(UIHOST_PATH), arguments);
    }

    ~UiHost()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool waitForReady() { return readLine() == "ready"; }

    QJsonObject ask(const QString &command)
    {
        m_process.write(command.toUtf8() + '\n');
        return QJsonDocument::fromJson(readLine()).object();
    }

    // Asks for the state until `condition` holds, or for at most 10 s.
    bool waitFor(const std::function<bool(const QJsonObject &)> &condition)
    {
        return QTest::qWaitFor([&] { return condition(ask(QStringLiteral("state"))); }, 10000);
    }

    int quit()
    {
        ask(QStringLiteral("quit"));
        m_process.waitForFinished(10000);
        return m_process.exitCode();
    }

private:
    QByteArray readLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return {};
        }
        return m_process.readLine().trimmed();
    }

    QTemporaryDir m_dir;
    QProcess m_process;
};

// One key whose value was seen in an agent's history: the safety tab counts it.
VaultFile exposedVault()
{
    Secret secret;
    secret.id = QUuid::createUuid();
    secret.name = QStringLiteral("OpenAI production");
    secret.envName = QStringLiteral("OPENAI_API_KEY");
    // A made-up value of the right shape (fake key).
    secret.value = QStringLiteral("sk-proj-FAKEfakeFAKEfakeFAKEfakeFAKEfake0000");
    Exposure exposure;
    exposure.id = QUuid::createUuid();
    exposure.source = QStringLiteral("claude");
    exposure.location = QStringLiteral("~/.claude/projects/demo.jsonl");
    exposure.fingerprint = secret.fingerprint();
    secret.exposures = {exposure};
    Secret other;
    other.id = QUuid::createUuid();
    other.name = QStringLiteral("GitHub");
    other.envName = QStringLiteral("GITHUB_TOKEN");
    other.value = QStringLiteral("ghp_FAKEfakeFAKEfakeFAKEfakeFAKEfake0000");
    VaultFile vault;
    vault.items = {secret, other};
    vault.teams = QList<Team>();
    return vault;
}

} // namespace

class TestUiHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_x.start(), qPrintable(m_x.error()));
    }

    // The lock screen's automatic attempt opens the window's vault when the user says yes;
    // a refusal leaves the lock screen.
    void lockedStartUnlocksByTheAutomaticAttempt_data()
    {
        QTest::addColumn<QString>("approve");
        QTest::addColumn<bool>("locked");
        QTest::newRow("allow") << QStringLiteral("allow") << false;
        QTest::newRow("deny") << QStringLiteral("deny") << true;
    }

    void lockedStartUnlocksByTheAutomaticAttempt()
    {
        QFETCH(QString, approve);
        QFETCH(bool, locked);
        UiHost host(m_x, {approve, {}, std::nullopt, {}});
        QVERIFY(host.waitForReady());
        const QString screen = locked ? QStringLiteral("lock") : QStringLiteral("root");
        QVERIFY(host.waitFor([&](const QJsonObject &state) {
            return state.value(QLatin1String("screen")).toString() == screen;
        }));
        const QJsonObject state = host.ask(QStringLiteral("state"));
        QCOMPARE(state.value(QLatin1String("window")).toBool(), true);
        QCOMPARE(state.value(QLatin1String("locked")).toBool(), locked);
        QCOMPARE(state.value(QLatin1String("tab")).toString(), locked ? QString() : QStringLiteral("vault"));
        QCOMPARE(host.quit(), 0);
    }

    void unknownCommandIsAnError()
    {
        UiHost host(m_x, {QStringLiteral("deny"), {}, std::nullopt, {}});
        QVERIFY(host.waitForReady());
        QVERIFY(host.ask(QStringLiteral("fly away")).contains(QLatin1String("error")));
        QVERIFY(host.ask(QStringLiteral("shot")).contains(QLatin1String("error")));
        QCOMPARE(host.quit(), 0);
    }

    // The pictures a person looks at: the lock screen, the vault tab and the safety tab with
    // its badge, light and dark, in Vietnamese and English.
    void screenshots_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        for (const char *theme : {"light", "dark"}) {
            for (const char *language : {"vi", "en"})
                QTest::addRow("%s-%s", theme, language) << QString::fromLatin1(theme) << QString::fromLatin1(language);
        }
    }

    void screenshots()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QVERIFY(QDir().mkpath(QStringLiteral(UISHOTS_DIR)));
        const QVariantMap settings{{QStringLiteral("theme"), theme}, {QStringLiteral("app.language"), language},
                                   {QStringLiteral("quickGuideSeen"), true}};
        const struct {
            const char *name;
            QString approve;
            QStringList arguments;
            QString screen;
        } pictures[] = {
            {"lock", QStringLiteral("deny"), {}, QStringLiteral("lock")},
            {"vault", QStringLiteral("allow"), {}, QStringLiteral("root")},
            {"safety", QStringLiteral("allow"), {QStringLiteral("-tab"), QStringLiteral("safety")}, QStringLiteral("root")},
        };
        for (const auto &picture : pictures) {
            UiHost host(m_x, {picture.approve, settings, exposedVault(), picture.arguments});
            QVERIFY(host.waitForReady());
            QVERIFY(host.waitFor([&](const QJsonObject &state) {
                return state.value(QLatin1String("screen")).toString() == picture.screen;
            }));
            // The crossfade from the lock screen takes 0.2 s.
            QTest::qWait(400);
            const QString file = QStringLiteral(UISHOTS_DIR "/%1-%2-%3.png").arg(QLatin1String(picture.name), theme, language);
            QFile::remove(file);
            QCOMPARE(host.ask(QStringLiteral("shot ") + file).value(QLatin1String("ok")).toBool(), true);
            const QImage image(file);
            QVERIFY2(image.width() >= 1040 && image.height() >= 640, qPrintable(file));
            QCOMPARE(host.quit(), 0);
        }
    }

private:
    XvfbServer m_x;
};

QTEST_GUILESS_MAIN(TestUiHost)

#include "tst_uihost.moc"
