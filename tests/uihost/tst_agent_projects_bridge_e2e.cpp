// The agent screen's project folders and bridge end to end: the application's window in the
// UI test host over a throwaway home, a project folder added through its (answered) dialog,
// cy installed into ~/.local/bin, the bridge switched off and on with cy itself as the client.

#include "UiHost.h"

#include "Model/Secret.h"
#include "Model/VaultFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

namespace {

Secret key(const QString &name, const QString &envName, const QString &value)
{
    Secret secret;
    secret.id = QUuid::createUuid();
    secret.name = name;
    secret.envName = envName;
    secret.value = value; // made up
    return secret;
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject agent(const QJsonObject &state) { return state.value(QLatin1String("agent")).toObject(); }
QJsonObject bridge(const QJsonObject &state) { return agent(state).value(QLatin1String("bridge")).toObject(); }

struct CyOutput {
    int exitCode = -1;
    QByteArray out;
};

} // namespace

class TestAgentProjectsBridge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // init() empties HOME, the host's home: only ever the throwaway one of tests/isolated.sh.
        m_home = startDisplayInThrowawayHome(m_x);
        QVERIFY(!m_home.isEmpty());
    }

    void init()
    {
        QVERIFY(emptyFolder(m_home));
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/code/shop-api")));
        // The folder a user would pick in the dialog; it exists before the choice.
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/.local/bin")));
    }

    void projectsCyAndTheSwitch_data()
    {
        addThemeAndLanguageRows();
    }

    void projectsCyAndTheSwitch()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        VaultFile vault;
        vault.items = {key(QStringLiteral("OpenAI"), QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-FAKEfakeFAKEfake0001")),
                       key(QStringLiteral("GitHub"), QStringLiteral("GITHUB_TOKEN"), QStringLiteral("ghp_FAKEfakeFAKEfake0002"))};
        const QVariantMap settings{{QStringLiteral("theme"), theme}, {QStringLiteral("app.language"), language},
                                   {QStringLiteral("quickGuideSeen"), true}};
        UiHost host(m_x, {QStringLiteral("allow"), settings, vault, {QStringLiteral("-tab"), QStringLiteral("agent")}});
        QVERIFY(host.waitForReady());
        m_socket = host.dataHome() + QStringLiteral("/Rovudova/cy.sock");
        QVERIFY(host.waitFor([](const QJsonObject &state) { return bridge(state).value(QLatin1String("running")).toBool(); }));
        QVERIFY(QFileInfo::exists(m_socket));

        // A project folder, through the dialog; cy is missing, and its offer is cancelled.
        const QString project = m_home + QStringLiteral("/code/shop-api");
        QCOMPARE(host.ask(QStringLiteral("dialog-answer folder ") + project).value(QLatin1String("ok")).toBool(), true);
        // The block sits below the applications: the user scrolls down to it.
        QVERIFY(scrollTo(host, QStringLiteral("agent.addProject")));
        QCOMPARE(host.ask(QStringLiteral("click agent.addProject")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return agent(state).value(QLatin1String("projects")).toArray().size() == 1 && !agent(state).value(QLatin1String("busy")).toBool();
        }));
        for (const char *file : {"/CLAUDE.md", "/AGENTS.md"}) {
            const QByteArray text = read(project + QLatin1String(file));
            QVERIFY2(text.contains("Available: GITHUB_TOKEN, OPENAI_API_KEY") || text.contains("Available: OPENAI_API_KEY, GITHUB_TOKEN"),
                     file);
            QVERIFY(!text.contains("FAKE"));
        }
        const QJsonObject row = agent(host.ask(QStringLiteral("state"))).value(QLatin1String("projects")).toArray().first().toObject();
        QCOMPARE(row.value(QLatin1String("name")).toString(), QStringLiteral("shop-api"));
        QVERIFY2(row.value(QLatin1String("detail")).toString().startsWith(QStringLiteral("CLAUDE.md, AGENTS.md · ")),
                 qPrintable(row.value(QLatin1String("detail")).toString()));

        // cy into ~/.local/bin by the install button, without a dialog.
        const QString cy = m_home + QStringLiteral("/.local/bin/cy");
        QVERIFY(scrollTo(host, QStringLiteral("agent.installCy")));
        QCOMPARE(host.ask(QStringLiteral("click agent.installCy")).value(QLatin1String("ok")).toBool(), true);
        const bool installed = host.waitFor([](const QJsonObject &state) {
            return bridge(state).value(QLatin1String("installedPath")).toString() == QLatin1String("~/.local/bin/cy");
        });
        QVERIFY2(installed, QJsonDocument(bridge(host.ask(QStringLiteral("state")))).toJson().constData());
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(cy).constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0755));
        QCOMPARE(read(cy), read(QStringLiteral(CY_PATH)));
        QCOMPARE(bridge(host.ask(QStringLiteral("state"))).value(QLatin1String("installLabel")).toString(),
                 language == QLatin1String("vi") ? QStringLiteral("Cài lại cy") : QStringLiteral("Reinstall cy"));

        // The installed cy reaches the running bridge.
        CyOutput listed = runCy(cy, {QStringLiteral("ls")});
        QCOMPARE(listed.exitCode, 0);
        QVERIFY2(listed.out.contains("OPENAI_API_KEY") && listed.out.contains("GITHUB_TOKEN"), listed.out.constData());
        // The toasts of the changes have gone (the shot waits for their fade).
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("toast")).isNull(); }));
        takeShot(host, QStringLiteral("agent-projects-bridge"), theme, language);

        // Off: the socket goes and cy finds nobody.
        QVERIFY(scrollTo(host, QStringLiteral("agent.bridgeSwitch")));
        QCOMPARE(host.ask(QStringLiteral("click agent.bridgeSwitch")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return !bridge(state).value(QLatin1String("running")).toBool() && !bridge(state).value(QLatin1String("switchOn")).toBool(true);
        }));
        QVERIFY(!QFileInfo::exists(m_socket));
        QVERIFY(runCy(cy, {QStringLiteral("ls")}).exitCode != 0);
        takeShot(host, QStringLiteral("agent-bridge-off"), theme, language);

        // On again: cy answers.
        QVERIFY(scrollTo(host, QStringLiteral("agent.bridgeSwitch")));
        QCOMPARE(host.ask(QStringLiteral("click agent.bridgeSwitch")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) { return bridge(state).value(QLatin1String("running")).toBool(); }));
        QVERIFY(QFileInfo::exists(m_socket));
        listed = runCy(cy, {QStringLiteral("ls")});
        QCOMPARE(listed.exitCode, 0);
        QVERIFY(listed.out.contains("OPENAI_API_KEY"));
        QCOMPARE(host.quit(), 0);
    }

private:
    // Scrolls the page with the mouse wheel, as a user does, until the item of that name is
    // wholly inside the window (up when it is above, down when below); false when it never is.
    static bool scrollTo(UiHost &host, const QString &name)
    {
        const QByteArray window = host.focusMainWindow();
        if (window.isEmpty())
            return false;
        for (int attempt = 0; attempt < 40; ++attempt) {
            const QJsonObject item = host.ask(QStringLiteral("locate ") + name);
            const QJsonObject shown = host.ask(QStringLiteral("locate agent.page"));
            if (item.contains(QLatin1String("error")) || shown.contains(QLatin1String("error")))
                return false;
            const double top = item.value(QLatin1String("y")).toDouble();
            const double bottom = top + item.value(QLatin1String("height")).toDouble();
            const double pageTop = std::max(0.0, shown.value(QLatin1String("y")).toDouble());
            const double pageBottom = pageTop + shown.value(QLatin1String("height")).toDouble();
            if (top >= pageTop && bottom <= std::min(pageBottom, 760.0))
                return true;
            const QString button = top < pageTop ? QStringLiteral("4") : QStringLiteral("5");
            // Over the page's columns, away from the sidebar.
            if (!host.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(window),
                               QStringLiteral("450"), QStringLiteral("600"), QStringLiteral("click"), button}))
                return false;
            // The wheel handled, and the page's movement ended, before it is measured again.
            if (!host.xsync() || !host.settle())
                return false;
        }
        return false;
    }

    CyOutput runCy(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CY_SOCK"), m_socket);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // The event loop does not need to turn: the host is another process.
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
    }

    XvfbServer m_x;
    QString m_home;
    QString m_socket;
};

QTEST_GUILESS_MAIN(TestAgentProjectsBridge)

#include "tst_agent_projects_bridge_e2e.moc"
