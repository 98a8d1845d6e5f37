// The agent screen end to end: the application's window in the UI test host, a throwaway
// home with Claude Code and Codex installed, the connect, a key added while the screen is
// shown, and the disconnect, checked in the agents' own files.

#include "UiHost.h"

#include "Model/Secret.h"
#include "Model/VaultFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Drives one host per theme and language row through connecting, adding a key and disconnecting,
// and after each step checks the state the host reports as well as the files on disk. The small
// helpers build vault entries and read or write the agents' files. The display and the home path
// are set up once and shared, while init() rebuilds the home before each row, so no row sees what
// an earlier one left. Order matters inside a row: a dialog's answer is given before the click
// that needs it, and the card's new state is waited for before the files are read.
Secret key(const QString &name, const QString &envName, const QString &value)
{
    Secret secret;
    secret.id = QUuid::createUuid();
    secret.name = name;
    secret.envName = envName;
    secret.value = value; // made up
    return secret;
}

// A file that cannot be opened reads as empty bytes. A check that a text is present then fails,
// while a check that a text is absent holds, whether disconnect emptied the file or removed it.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent folders come first because opening a QFile does not create them. A short write counts
// as a failure, and the file is closed when the function returns.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file, invalid JSON or an absent "mcpServers" all give an empty object, so lookups on
// the result yield empty strings and the comparisons fail normally.
QJsonObject servers(const QString &path)
{
    return QJsonDocument::fromJson(read(path)).object().value(QLatin1String("mcpServers")).toObject();
}

} // namespace

class TestAgentConnect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // init() empties HOME, the host's home: only ever the throwaway one of tests/isolated.sh.
        m_home = startDisplayInThrowawayHome(m_x);
        // A failure here makes Qt Test skip the test functions, so init() never builds its paths
        // on an empty home, where "/.claude" would lie at the file system's root.
        QVERIFY(!m_home.isEmpty());
    }

    void init()
    {
        QVERIFY(emptyFolder(m_home));
        // These two folders are the agents counted after the connect. No .gemini folder is made,
        // and the test later checks that none has appeared.
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/.claude")));
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/.codex")));
        // A server entry that belongs to somebody else, which both the connect and the disconnect
        // have to leave in place.
        QVERIFY(write(m_home + QStringLiteral("/.claude.json"),
                      "{\n  \"mcpServers\": {\n    \"other\": {\n      \"command\": \"other-server\"\n    }\n  }\n}\n"));
    }

    void connectAddDisconnect_data()
    {
        addThemeAndLanguageRows();
    }

    void connectAddDisconnect()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        VaultFile vault;
        // Both values contain FAKE, so one search of an agent's file tells a leaked value from the
        // variable names, which are expected there.
        vault.items = {key(QStringLiteral("OpenAI"), QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-FAKEfakeFAKEfake0001")),
                       key(QStringLiteral("GitHub"), QStringLiteral("GITHUB_TOKEN"), QStringLiteral("ghp_FAKEfakeFAKEfake0002"))};
        const QVariantMap settings{{QStringLiteral("theme"), theme}, {QStringLiteral("app.language"), language},
                                   {QStringLiteral("quickGuideSeen"), true}};
        UiHost host(m_x, {QStringLiteral("allow"), settings, vault, {QStringLiteral("-tab"), QStringLiteral("agent")}});
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("agent")).toObject().value(QLatin1String("card")).toString() == QLatin1String("notConnected");
        }));
        const QJsonObject before = host.ask(QStringLiteral("state")).value(QLatin1String("agent")).toObject();
        QCOMPARE(before.value(QLatin1String("keyNames")).toArray().size(), 2);
        takeShot(host, QStringLiteral("agent-intro"), theme, language);

        // Connect: the home dialog is answered with the throwaway home; cy goes into its
        // ~/.local/bin.
        QCOMPARE(host.ask(QStringLiteral("dialog-answer folder ") + m_home).value(QLatin1String("ok")).toBool(), true);
        // The answer "ok" only says that the click found its item. The outcome of the connect
        // shows up later in the state, hence the wait that follows.
        QCOMPARE(host.ask(QStringLiteral("click agent.connectAll")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("agent")).toObject().value(QLatin1String("card")).toString() == QLatin1String("connected");
        }));
        const QJsonObject connected = host.ask(QStringLiteral("state"));
        // One for .claude and one for .codex, as init() made them.
        QCOMPARE(connected.value(QLatin1String("agent")).toObject().value(QLatin1String("connectedCount")).toInt(), 2);
        QVERIFY(!connected.value(QLatin1String("toast")).isNull());
        for (const char *file : {"/.claude/CLAUDE.md", "/.codex/AGENTS.md"}) {
            const QByteArray text = read(m_home + QLatin1String(file));
            // The names must stand together on one line, but their order is left open. They are
            // the envName fields, not the display names.
            QVERIFY2(text.contains("Available: GITHUB_TOKEN, OPENAI_API_KEY") || text.contains("Available: OPENAI_API_KEY, GITHUB_TOKEN"),
                     file);
            QVERIFY(!text.contains("FAKE"));
        }
        const QJsonObject claude = servers(m_home + QStringLiteral("/.claude.json"));
        QCOMPARE(claude.value(QLatin1String("other")).toObject().value(QLatin1String("command")).toString(), QStringLiteral("other-server"));
        // Only the end of the path is compared, so the check does not depend on the folder in
        // front of it.
        QVERIFY(claude.value(QLatin1String("rovudova")).toObject().value(QLatin1String("command")).toString().endsWith(QLatin1String("/cy-mcp")));
        // This file is TOML, so the table's header is searched for as plain text instead of being
        // parsed.
        QVERIFY(read(m_home + QStringLiteral("/.codex/config.toml")).contains("[mcp_servers.rovudova]"));
        QVERIFY(!QFileInfo::exists(m_home + QStringLiteral("/.gemini")));
        // The toast of the change has gone (the shot waits for its fade).
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("toast")).isNull(); }));
        takeShot(host, QStringLiteral("agent-connected"), theme, language);

        // At the narrowest window the connected summary keeps room for its lines (its buttons
        // go under them), and every application's name, how it gets the keys and its state
        // are whole, the state beside the name rather than over it.
        QVERIFY(host.ask(QStringLiteral("resize 1040 760")).value(QLatin1String("ok")).toBool());
        // Positions are measured only after the layout has come to rest at the new size.
        QVERIFY(host.settle());
        const QJsonObject detail = host.ask(QStringLiteral("locate agent.summaryDetail"));
        // An answer without a width reads as 0 and fails here, with the whole answer printed as
        // the message.
        QVERIFY2(detail.value(QLatin1String("width")).toDouble() >= 220, QJsonDocument(detail).toJson(QJsonDocument::Compact));
        int rows = 0;
        // Rows are numbered from 1 and the first lookup that answers with an error ends the loop.
        // With six applications, #1 to #6 are found, #7 fails, and rows stays at 6.
        for (;; ++rows) {
            const QJsonObject name = host.ask(QStringLiteral("locate agent.appName#%1").arg(rows + 1));
            if (name.contains(QLatin1String("error")))
                break;
            const QJsonObject how = host.ask(QStringLiteral("locate agent.appHow#%1").arg(rows + 1));
            const QJsonObject state = host.ask(QStringLiteral("locate agent.appState#%1").arg(rows + 1));
            // Built before the checks so that a failure prints all three measurements of the row.
            const QByteArray seen = QJsonDocument(QJsonArray{name, how, state}).toJson(QJsonDocument::Compact);
            QVERIFY2(!name.value(QLatin1String("truncated")).toBool() && !how.value(QLatin1String("truncated")).toBool(), seen);
            // The name's right edge may touch the state but not pass it: a name at x 20 with width
            // 100 ends at 120, so the state must start at 120 or later.
            QVERIFY2(name.value(QLatin1String("x")).toDouble() + name.value(QLatin1String("width")).toDouble()
                         <= state.value(QLatin1String("x")).toDouble(),
                     seen);
        }
        // Without this count, a page on which no row could be located would leave the loop at once
        // and pass unchecked.
        QCOMPARE(rows, 6);
        takeShot(host, QStringLiteral("agent-connected-1040"), theme, language);

        // A key added while the screen is shown reaches both files.
        QCOMPARE(host.ask(QStringLiteral("add-secret Stripe STRIPE_SECRET_KEY")).value(QLatin1String("ok")).toBool(), true);
        // Nothing is waited for here, so the command may answer only once both files have been
        // written.
        for (const char *file : {"/.claude/CLAUDE.md", "/.codex/AGENTS.md"})
            QVERIFY2(read(m_home + QLatin1String(file)).contains("STRIPE_SECRET_KEY"), file);

        // Disconnect: our blocks and entries go, the other server stays.
        QCOMPARE(host.ask(QStringLiteral("click agent.disconnect")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("agent")).toObject().value(QLatin1String("card")).toString() == QLatin1String("notConnected");
        }));
        QVERIFY(!read(m_home + QStringLiteral("/.claude/CLAUDE.md")).contains("rovudova"));
        QVERIFY(!read(m_home + QStringLiteral("/.codex/AGENTS.md")).contains("rovudova"));
        QVERIFY(!read(m_home + QStringLiteral("/.codex/config.toml")).contains("rovudova"));
        const QJsonObject after = servers(m_home + QStringLiteral("/.claude.json"));
        QVERIFY(!after.contains(QLatin1String("rovudova")));
        QCOMPARE(after.value(QLatin1String("other")).toObject().value(QLatin1String("command")).toString(), QStringLiteral("other-server"));
        QCOMPARE(host.quit(), 0);
    }

    // The clicks of the other test rely on "ok" being false when no item has the name; otherwise
    // they would pass without having clicked.
    void clickSaysWhetherItFoundSomething()
    {
        UiHost host(m_x, {QStringLiteral("allow"), {{QStringLiteral("quickGuideSeen"), true}}, std::nullopt,
                          {QStringLiteral("-tab"), QStringLiteral("agent")}});
        QVERIFY(host.waitForReady());
        const QJsonObject missing = host.ask(QStringLiteral("click agent.nothing"));
        // The default is true, so an answer that lacks "ok" fails as well.
        QCOMPARE(missing.value(QLatin1String("ok")).toBool(true), false);
        QVERIFY(host.ask(QStringLiteral("dialog-answer window PATH")).contains(QLatin1String("error")));
        QCOMPARE(host.quit(), 0);
    }

private:
    // A member, so the display outlives each UiHost, which is local to a test function.
    XvfbServer m_x;
    QString m_home;
};

// The test process shows no window of its own, so it needs no GUI application object; the window
// belongs to the host.
QTEST_GUILESS_MAIN(TestAgentConnect)

#include "tst_agent_connect_e2e.moc"
