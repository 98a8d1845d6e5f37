#include "UiHost.h"
#include "VaultOnDisk.h"
#include "../XClip.h"

#include "Model/Exposure.h"
#include "Model/Fingerprint.h"
#include "Model/Secret.h"
#include "Model/SecretField.h"
#include "Model/Team.h"
#include "Model/VaultFile.h"
#include "Model/VaultSealing.h"
#include "Platform/KeyStore/FileKeyStore.h"
#include "Support/UserDefaults.h"
#include "Sync/CloudAccount.h"
#include "Vault/VaultKeyCache.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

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

// The exposed vault and a key of a team the user may only read, with a public field: the key
// pages whose texts must fit.
VaultFile layoutVault()
{
    VaultFile vault = exposedVault();
    Team team;
    team.zoneName = QStringLiteral("zone-backend");
    team.ownerName = QStringLiteral("_someone");
    team.name = QStringLiteral("Backend");
    team.canEdit = false;
    vault.teams = QList<Team>{team};
    Secret shared;
    shared.id = QUuid::createUuid();
    shared.name = QStringLiteral("AWS deploy");
    shared.envName = QStringLiteral("AWS_ACCESS_KEY_ID");
    shared.value = QStringLiteral("AKIAFAKEFAKEFAKEFAKE");
    shared.team = team.id();
    shared.fields = QList<SecretField>{{QUuid::createUuid(), QStringLiteral("Region"), QStringLiteral("AWS_REGION"),
                                        QStringLiteral("eu-west-1"), false},
                                       {QUuid::createUuid(), QStringLiteral("Secret access key"),
                                        QStringLiteral("AWS_SECRET_ACCESS_KEY"), QStringLiteral("FAKEfakeFAKEfakeFAKEfakeFAKEfake00000000"), true}};
    vault.items.append(shared);
    return vault;
}

// Whether the visible text of that object name is shown whole.
bool shownWhole(UiHost &host, const QString &name)
{
    const QJsonObject text = host.ask(QStringLiteral("locate ") + name);
    if (text.contains(QLatin1String("truncated")) && !text.value(QLatin1String("truncated")).toBool()
        && text.value(QLatin1String("width")).toDouble() > 0)
        return true;
    qWarning().noquote() << name << "is cut:" << QJsonDocument(text).toJson(QJsonDocument::Compact);
    return false;
}

// Another program on the X server's clipboard: it copies a text and holds it until stopped.
struct CopyingProgram : XClip::Copy {
    CopyingProgram(const XvfbServer &x, const QByteArray &text)
        : XClip::Copy(text, {}, x.environment())
    {
    }
};

// What another program pastes from the clipboard; none when there is nothing to paste.
std::optional<QByteArray> pasted(const XvfbServer &x) { return XClip::pasted({}, x.environment()); }

// Vietnamese, the quick guide seen: a started host shows the vault at once.
QVariantMap openVaultSettings()
{
    return {{QStringLiteral("quickGuideSeen"), true}, {QStringLiteral("app.language"), QStringLiteral("vi")}};
}

// The host is up and shows the window's root view (the vault open); its pictures have a folder.
bool readyOnTheVault(UiHost &host)
{
    return QDir().mkpath(QStringLiteral(UISHOTS_DIR)) && host.waitForReady()
        && host.waitFor([](const QJsonObject &state) {
               return state.value(QLatin1String("screen")).toString() == QLatin1String("root");
           });
}

QJsonObject rotateState(const QJsonObject &state) { return state.value(QLatin1String("rotate")).toObject(); }
QJsonObject detailState(const QJsonObject &state) { return state.value(QLatin1String("detail")).toObject(); }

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

    // Later starts of the application hand their request to the running instance and leave;
    // a client that sends nothing, or too much, holds nothing up meanwhile.
    void laterStartsReachTheInstance_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("quickSave");
        QTest::addColumn<QString>("text");
        QTest::newRow("link to the safety tab") << QStringList{QStringLiteral("rovudova://safety")}
                                                << QStringLiteral("safety") << false << QString();
        QTest::newRow("--open-safety") << QStringList{QStringLiteral("--open-safety")} << QStringLiteral("safety") << false
                                       << QString();
        QTest::newRow("save link") << QStringList{QStringLiteral("rovudova://save?value=abc")} << QStringLiteral("vault")
                                   << true << QStringLiteral("abc");
        QTest::newRow("--quick-save") << QStringList{QStringLiteral("--quick-save")} << QStringLiteral("vault") << true
                                      << QString();
    }

    void laterStartsReachTheInstance()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, tab);
        QFETCH(bool, quickSave);
        QFETCH(QString, text);
        UiHost host(m_x, {QStringLiteral("allow"), {{QStringLiteral("quickGuideSeen"), true}}, std::nullopt, {}});
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("tab")).toString() == QLatin1String("vault");
        }));
        const QString server = host.dataHome() + QStringLiteral("/Rovudova/instance.sock");
        QLocalSocket silent;
        silent.connectToServer(server);
        QVERIFY(silent.waitForConnected(5000));
        QLocalSocket endless;
        endless.connectToServer(server);
        QVERIFY(endless.waitForConnected(5000));
        endless.write(QByteArray(2 * 1024 * 1024, 'x'));

        QCOMPARE(host.runApplication(m_x, arguments), 0);
        QVERIFY(host.waitFor([&](const QJsonObject &state) {
            const QJsonValue request = state.value(QLatin1String("router")).toObject().value(QLatin1String("quickSave"));
            const QJsonValue fingerprint = request.toObject().value(QLatin1String("textFingerprint"));
            return state.value(QLatin1String("window")).toBool() && state.value(QLatin1String("tab")).toString() == tab
                   && request.isObject() == quickSave
                   && (!quickSave || (text.isNull() ? fingerprint.isNull() : fingerprint.toString() == shortFingerprint(text)));
        }));
        QTRY_COMPARE_WITH_TIMEOUT(endless.state(), QLocalSocket::UnconnectedState, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QLocalSocket::UnconnectedState, 10000);
        QCOMPARE(host.quit(), 0);
    }

    // The text to save comes through standard input: no process's arguments ever hold it.
    void quickSaveTextFromStandardInput()
    {
        UiHost host(m_x, {QStringLiteral("allow"), {{QStringLiteral("quickGuideSeen"), true}}, std::nullopt, {}});
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("screen")).toString() == QLatin1String("root"); }));
        // A made-up value of the right shape (fake key).
        const QString text = QStringLiteral("ghp_FAKEfakeFAKEfakeFAKEstdinFAKE0042");
        QProcess application;
        host.startApplication(application, m_x, {QStringLiteral("--quick-save"), QStringLiteral("--stdin")});
        QVERIFY(application.waitForStarted());
        application.write(text.toUtf8() + '\n');
        QVERIFY(application.waitForBytesWritten(5000));
        const auto noArgumentsHoldIt = [&text] {
            const QDir proc(QStringLiteral("/proc"));
            for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile cmdline(proc.filePath(pid + QStringLiteral("/cmdline")));
                if (cmdline.open(QIODevice::ReadOnly))
                    QVERIFY2(!cmdline.readAll().contains(text.toUtf8()), qPrintable(pid));
            }
        };
        // Once the start is in place (its command line filled in), and again once the text
        // reached the instance: neither the start nor what it handed the text to carries it.
        QVERIFY(QTest::qWaitFor([&] {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(application.processId()));
            return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith(ROVUDOVA_PATH);
        }, 10000));
        noArgumentsHoldIt();
        application.closeWriteChannel();
        QVERIFY(host.waitFor([&](const QJsonObject &state) {
            return state.value(QLatin1String("router")).toObject().value(QLatin1String("quickSave")).toObject()
                       .value(QLatin1String("textFingerprint")).toString() == shortFingerprint(text);
        }));
        noArgumentsHoldIt();
        // It may have ended while the test waited for the instance's state.
        QVERIFY(application.state() == QProcess::NotRunning || application.waitForFinished(20000));
        QCOMPARE(application.exitCode(), 0);
        QCOMPARE(host.quit(), 0);
    }

    // The first start's own request waits for the window, then goes to the router.
    void firstStartLink()
    {
        UiHost host(m_x, {QStringLiteral("allow"), {{QStringLiteral("quickGuideSeen"), true}}, std::nullopt,
                          {QStringLiteral("rovudova://safety")}});
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("tab")).toString() == QLatin1String("safety"); }));
        QCOMPARE(host.quit(), 0);
    }

    // A window closed to the tray is the application in the background: back after the
    // auto-lock time, by whichever route, the lock screen shows; back sooner, the vault does.
    void closedWindowLocksOnItsReturn_data()
    {
        QTest::addColumn<int>("away");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("locked");
        const QStringList link{QStringLiteral("rovudova://vault")};
        QTest::newRow("61 s, back by a link") << 61 << link << true;
        QTest::newRow("61 s, back by a second start") << 61 << QStringList() << true;
        QTest::newRow("30 s, back by a link") << 30 << link << false;
    }

    void closedWindowLocksOnItsReturn()
    {
        QFETCH(int, away);
        QFETCH(QStringList, arguments);
        QFETCH(bool, locked);
        UiHost host(m_x, {QStringLiteral("allow"), {{QStringLiteral("quickGuideSeen"), true}}, std::nullopt,
                          {QStringLiteral("-noAutoUnlock")}});
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("screen")).toString() == QLatin1String("lock"); }));
        QCOMPARE(host.ask(QStringLiteral("click unlockButton")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("screen")).toString() == QLatin1String("root"); }));

        QCOMPARE(host.ask(QStringLiteral("close")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) { return !state.value(QLatin1String("window")).toBool(); }));
        QCOMPARE(host.ask(QStringLiteral("clock advance %1").arg(away)).value(QLatin1String("ok")).toBool(), true);
        QCOMPARE(host.runApplication(m_x, arguments), 0);
        const QString screen = locked ? QStringLiteral("lock") : QStringLiteral("root");
        QVERIFY(host.waitFor([&](const QJsonObject &state) {
            return state.value(QLatin1String("window")).toBool() && state.value(QLatin1String("screen")).toString() == screen;
        }));
        const QJsonObject state = host.ask(QStringLiteral("state"));
        QCOMPARE(state.value(QLatin1String("locked")).toBool(), locked);
        // Only the unlock at the start asked for a proof: the lock screen waits for the user.
        QCOMPARE(state.value(QLatin1String("authentications")).toArray().size(), 1);
        QCOMPARE(host.quit(), 0);
    }

    // The install step puts the entry in place and registers the scheme: xdg-open hands a link
    // to the running instance, and each action of the entry has its effect.
    void installedEntry()
    {
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {QStringLiteral(DESKTOP_ENTRY)});
        QVERIFY(validate.waitForFinished(20000));
        QVERIFY2(validate.exitCode() == 0 && validate.readAllStandardOutput().trimmed().isEmpty(),
                 qPrintable(QString::fromLocal8Bit(validate.readAllStandardError())));

        UiHost host(m_x, {QStringLiteral("allow"), {{QStringLiteral("quickGuideSeen"), true}}, std::nullopt, {}});
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("screen")).toString() == QLatin1String("root"); }));
        // A desktop of no known kind: xdg-open follows the entries and mimeapps.list alone.
        QProcessEnvironment environment = m_x.environment();
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "MATE_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP", "BROWSER"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), host.dataHome());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), host.root() + QStringLiteral("/config-home"));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), host.root() + QStringLiteral("/no-system-entries"));
        const auto run = [&environment](const QString &program, const QStringList &arguments) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(program, arguments);
            if (!process.waitForFinished(120000))
                return -1;
            return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        };
        QCOMPARE(run(QStringLiteral(CMAKE_PATH), {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), host.root()}), 0);
        for (const char *installed : {"/bin/rovudova", "/libexec/rovudova/rovudova-app", "/libexec/rovudova/cy", "/libexec/rovudova/cy-mcp",
                                      "/share/icons/hicolor/48x48/apps/com.zureriziv.rovudova.png",
                                      "/share/icons/hicolor/256x256/apps/com.zureriziv.rovudova.png"})
            QVERIFY2(QFileInfo(host.root() + QLatin1String(installed)).isFile(), installed);
        const QString entry = host.dataHome() + QStringLiteral("/applications/com.zureriziv.rovudova.desktop");
        QCOMPARE(run(QStringLiteral("desktop-file-validate"), {entry}), 0);

        QCOMPARE(run(QStringLiteral("xdg-open"), {QStringLiteral("rovudova://save?value=abc")}), 0);
        QString lastRequest;
        const auto quickSaveWith = [&](const QString &text) {
            return host.waitFor([&](const QJsonObject &state) {
                const QJsonObject request = state.value(QLatin1String("router")).toObject().value(QLatin1String("quickSave")).toObject();
                const QJsonValue fingerprint = request.value(QLatin1String("textFingerprint"));
                if (request.isEmpty() || request.value(QLatin1String("id")).toString() == lastRequest)
                    return false;
                if (text.isNull() ? !fingerprint.isNull() : fingerprint.toString() != shortFingerprint(text))
                    return false;
                lastRequest = request.value(QLatin1String("id")).toString();
                return true;
            });
        };
        QVERIFY(quickSaveWith(QStringLiteral("abc")));

        // Each action's Exec line, run as the desktop runs it.
        QFile entryFile(entry);
        QVERIFY(entryFile.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(entryFile.readAll()).split(u'\n');
        const auto execOf = [&lines](const QString &action) {
            const qsizetype group = lines.indexOf(QStringLiteral("[Desktop Action %1]").arg(action));
            for (qsizetype i = group + 1; group >= 0 && i < lines.size() && !lines[i].startsWith(u'['); ++i) {
                if (lines[i].startsWith(QLatin1String("Exec=")))
                    return lines[i].mid(5).split(u' ', Qt::SkipEmptyParts);
            }
            return QStringList();
        };
        QStringList exec = execOf(QStringLiteral("QuickSave"));
        QCOMPARE(exec.value(0), host.root() + QStringLiteral("/bin/rovudova"));
        QCOMPARE(run(exec.takeFirst(), exec), 0);
        QVERIFY(quickSaveWith(QString()));

        exec = execOf(QStringLiteral("QuickSaveClipboard"));
        QProcess clipboard;
        clipboard.setProcessEnvironment(m_x.environment());
        clipboard.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet")});
        QVERIFY(clipboard.waitForStarted());
        clipboard.write("from the clipboard");
        clipboard.closeWriteChannel();
        QVERIFY(QTest::qWaitFor([&] { return pasted(m_x) == QByteArray("from the clipboard"); }, 10000));
        QCOMPARE(run(exec.takeFirst(), exec), 0);
        QVERIFY(quickSaveWith(QStringLiteral("from the clipboard")));
        clipboard.kill();
        clipboard.waitForFinished();

        exec = execOf(QStringLiteral("OpenSafety"));
        QCOMPARE(run(exec.takeFirst(), exec), 0);
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("tab")).toString() == QLatin1String("safety"); }));
        QCOMPARE(host.quit(), 0);
    }

    // The pictures a person looks at: the lock screen, the vault tab and the safety tab with
    // its badge, light and dark, in Vietnamese and English.
    void screenshots_data()
    {
        addThemeAndLanguageRows();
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
            // The shot waits for the crossfade from the lock screen to end.
            const QString file = QStringLiteral(UISHOTS_DIR "/%1-%2-%3.png").arg(QLatin1String(picture.name), theme, language);
            QFile::remove(file);
            QCOMPARE(host.ask(QStringLiteral("shot ") + file).value(QLatin1String("ok")).toBool(), true);
            const QImage image(file);
            QVERIFY2(image.width() >= 1040 && image.height() >= 640, qPrintable(file));
            QCOMPARE(host.quit(), 0);
        }
    }

    // At the window's narrowest and a common width, in both themes and languages: a start on
    // Settings puts the sidebar's pill on Settings from the start, and a key opened then shows
    // the pill on Vault and its whole page inside the window.
    void layoutFitsTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        for (const int width : {1040, 1280}) {
            for (const char *theme : {"light", "dark"}) {
                for (const char *language : {"vi", "en"})
                    QTest::addRow("%d-%s-%s", width, theme, language) << width << QString::fromLatin1(theme) << QString::fromLatin1(language);
            }
        }
    }

    void layoutFitsTheWindow()
    {
        QFETCH(int, width);
        QFETCH(QString, theme);
        QFETCH(QString, language);
        const QVariantMap settings{{QStringLiteral("theme"), theme}, {QStringLiteral("app.language"), language},
                                   {QStringLiteral("quickGuideSeen"), true}};
        UiHost host(m_x, {QStringLiteral("allow"), settings, layoutVault(), {QStringLiteral("-tab"), QStringLiteral("settings")}});
        QVERIFY(readyOnTheVault(host));
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("tab")).toString() == QLatin1String("settings"); }));
        QVERIFY(host.ask(QStringLiteral("resize %1 760").arg(width)).value(QLatin1String("ok")).toBool());
        const auto placement = [&host] { return host.ask(QStringLiteral("state")).value(QLatin1String("placement")).toObject(); };
        QCOMPARE(placement().value(QLatin1String("sidebarRow")).toString(), QStringLiteral("settings"));
        takeShot(host, QStringLiteral("layout-settings-%1").arg(width), theme, language);
        // The File menu shows each command's chord.
        const QByteArray window = host.focusMainWindow();
        QVERIFY(!window.isEmpty());
        QVERIFY(host.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(window), QStringLiteral("20"),
                              QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(host.xsync());
        QVERIFY(host.waitForAnswer(QStringLiteral("locate menuChord"),
                                   [](const QJsonObject &chord) { return chord.value(QLatin1String("width")).toDouble() > 0; }));
        // Each item's text ends before its chord begins.
        for (int item = 1; item <= 3; ++item) {
            const QJsonObject label = host.ask(QStringLiteral("locate menuLabel#%1").arg(item));
            const QJsonObject chord = host.ask(QStringLiteral("locate menuChord#%1").arg(item));
            QVERIFY2(label.value(QLatin1String("x")).toDouble() + label.value(QLatin1String("width")).toDouble()
                         < chord.value(QLatin1String("x")).toDouble(),
                     qPrintable(QJsonDocument(label).toJson(QJsonDocument::Compact) + QJsonDocument(chord).toJson(QJsonDocument::Compact)));
        }
        takeShot(host, QStringLiteral("layout-file-menu-%1").arg(width), theme, language);
        QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY(host.xsync());

        QVERIFY(host.ask(QStringLiteral("open OpenAI production")).value(QLatin1String("ok")).toBool());
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("vault")).toObject().value(QLatin1String("detail")).toString() == QLatin1String("OpenAI production")
                && state.value(QLatin1String("placement")).toObject().value(QLatin1String("detailRight")).isDouble();
        }));
        QVERIFY(host.settle());
        const QJsonObject where = placement();
        QCOMPARE(where.value(QLatin1String("windowWidth")).toInt(), width);
        QCOMPARE(where.value(QLatin1String("sidebarRow")).toString(), QStringLiteral("vault"));
        const double right = where.value(QLatin1String("detailRight")).toDouble();
        QVERIFY2(right <= width - 12, qPrintable(QStringLiteral("the key's page reaches x = %1 in a window %2 wide").arg(right).arg(width)));
        takeShot(host, QStringLiteral("layout-vault-%1").arg(width), theme, language);

        // A key of a read-only team: the notice beside the agent button and the field's
        // variable are whole; the more menu's header keeps its clearing time.
        QVERIFY(host.ask(QStringLiteral("open AWS deploy")).value(QLatin1String("ok")).toBool());
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("vault")).toObject().value(QLatin1String("detail")).toString() == QLatin1String("AWS deploy");
        }));
        QVERIFY(host.settle());
        for (const char *name : {"readOnlyTitle", "readOnlyDetail", "fieldEnvName", "fieldTitle", "fieldEnvName#2", "fieldTitle#2"})
            QVERIFY2(shownWhole(host, QLatin1String(name)), name);
        takeShot(host, QStringLiteral("layout-team-key-%1").arg(width), theme, language);
        QCOMPARE(host.ask(QStringLiteral("click moreMenu")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.settle());
        QVERIFY(shownWhole(host, QStringLiteral("menuHeader")));
        takeShot(host, QStringLiteral("layout-more-menu-%1").arg(width), theme, language);
        QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY(host.xsync());

        // The leak-scan card's counters keep their labels whole.
        QCOMPARE(host.ask(QStringLiteral("click sidebar.safety")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("tab")).toString() == QLatin1String("safety"); }));
        QVERIFY(host.settle());
        for (const char *name : {"safety.tileLabel#1", "safety.tileLabel#2", "safety.tileLabel#3"})
            QVERIFY2(shownWhole(host, QLatin1String(name)), name);
        takeShot(host, QStringLiteral("layout-safety-%1").arg(width), theme, language);
        QCOMPARE(host.quit(), 0);
    }

    // The lock screen shows no menu bar, and Ctrl+Q, the user's way out, still quits from it.
    void ctrlQQuitsFromTheLockScreen()
    {
        UiHost host(m_x, {QStringLiteral("deny"), openVaultSettings(), exposedVault(), {}});
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("screen")).toString() == QLatin1String("lock"); }));
        QVERIFY(host.ask(QStringLiteral("locate appMenuBar")).contains(QLatin1String("error")));
        QVERIFY(!host.focusMainWindow().isEmpty());
        QVERIFY(host.waitForAnswer(QStringLiteral("locate unlockButton"),
                                   [](const QJsonObject &item) { return item.value(QLatin1String("windowActive")).toBool(); }));
        QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+q")}));
        QVERIFY2(host.waitForExit(), qPrintable(host.status()));
        QCOMPARE(host.status(), QStringLiteral("it ended with status 0"));
    }

    // The rotate sheet for a seeded key: the new key that another program copied taken with
    // the paste button, saved into the vault file, and gone from the X clipboard afterwards.
    void rotateSheetSavesTheNewKey()
    {
        const VaultFile seed = exposedVault();
        const QString newKey = QStringLiteral("sk-proj-NEXTnextNEXTnextNEXTnextNEXTnext1111");
        UiHost host(m_x, {QStringLiteral("allow"), openVaultSettings(), seed, {}});
        QVERIFY(readyOnTheVault(host));
        QVERIFY(host.ask(QStringLiteral("rotate NO_SUCH_KEY")).contains(QLatin1String("error")));
        QCOMPARE(host.ask(QStringLiteral("rotate OPENAI_API_KEY")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return rotateState(state).value(QLatin1String("secret")).toString() == QLatin1String("OpenAI production");
        }));
        QVERIFY(rotateState(host.ask(QStringLiteral("state"))).value(QLatin1String("caught")).isNull());
        QVERIFY(host.ask(QStringLiteral("click saveButton")).contains(QLatin1String("error")));

        // The provider's copy button puts the bare key on the clipboard.
        CopyingProgram page(m_x, newKey.toUtf8() + "\n");
        QVERIFY(QTest::qWaitFor([&] { return pasted(m_x).has_value(); }, 10000));
        // The clipboard watcher catches it first; the paste button takes it again.
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return rotateState(state).value(QLatin1String("autoCaught")).toBool();
        }));
        QCOMPARE(host.ask(QStringLiteral("click pasteButton")).value(QLatin1String("ok")).toBool(), true);
        const QJsonObject caught = rotateState(host.ask(QStringLiteral("state")));
        QCOMPARE(caught.value(QLatin1String("caught")).toString(), shortFingerprint(newKey));
        QCOMPARE(caught.value(QLatin1String("autoCaught")).toBool(), false);
        const QString file = QStringLiteral(UISHOTS_DIR "/rotate-pasted.png");
        QCOMPARE(host.ask(QStringLiteral("shot ") + file).value(QLatin1String("ok")).toBool(), true);

        const QDateTime beforeSave = QDateTime::currentDateTimeUtc().addSecs(-1);
        QCOMPARE(host.ask(QStringLiteral("click saveButton")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return !rotateState(state).value(QLatin1String("presented")).toBool();
        }));
        const QJsonObject toast = host.ask(QStringLiteral("state")).value(QLatin1String("toast")).toObject();
        QCOMPARE(toast.value(QLatin1String("text")).toString(), QStringLiteral("Đã rotate OpenAI production"));
        QCOMPARE(pasted(m_x), std::nullopt);
        QCOMPARE(host.quit(), 0);

        const std::optional<VaultFile> onDisk = vaultOnDisk(host);
        QVERIFY(onDisk);
        const auto rotated = std::find_if(onDisk->items.cbegin(), onDisk->items.cend(),
                                          [&](const Secret &secret) { return secret.id == seed.items.first().id; });
        QVERIFY(rotated != onDisk->items.cend());
        QCOMPARE(shortFingerprint(rotated->value), shortFingerprint(newKey));
        QVERIFY(rotated->rotatedAt >= beforeSave);
        // The exposure keeps the old value's fingerprint: it no longer counts.
        QCOMPARE(rotated->exposures.size(), 1);
        QVERIFY(rotated->activeExposures().isEmpty());
    }

    // The new key copied on the provider's page, words around it, is caught by itself while
    // the sheet shows; once the window has closed, a copied key is a suggestion again.
    void rotateSheetCatchesACopiedKey()
    {
        const VaultFile seed = exposedVault();
        const QString newKey = QStringLiteral("sk-proj-CAUGHTcaughtCAUGHTcaughtCAUGHT2222");
        UiHost host(m_x, {QStringLiteral("allow"), openVaultSettings(), seed, {}});
        QVERIFY(readyOnTheVault(host));
        const auto capture = [](const QJsonObject &state) {
            return state.value(QLatin1String("clipboardWatcher")).toObject().value(QLatin1String("capture")).toBool();
        };
        QVERIFY(!capture(host.ask(QStringLiteral("state"))));
        QCOMPARE(host.ask(QStringLiteral("rotate OPENAI_API_KEY")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([&](const QJsonObject &state) {
            return capture(state) && rotateState(state).value(QLatin1String("secret")).toString() == QLatin1String("OpenAI production");
        }));

        const CopyingProgram page(m_x, "Your new secret key\n" + newKey.toUtf8() + "\nSave it somewhere safe.\n");
        QVERIFY(host.waitFor([&](const QJsonObject &state) {
            const QJsonObject rotate = rotateState(state);
            return rotate.value(QLatin1String("caught")).toString() == shortFingerprint(newKey)
                   && rotate.value(QLatin1String("autoCaught")).toBool();
        }));
        const QString file = QStringLiteral(UISHOTS_DIR "/rotate-caught.png");
        QCOMPARE(host.ask(QStringLiteral("shot ") + file).value(QLatin1String("ok")).toBool(), true);
        // Taken by the sheet, the key is no suggestion.
        QCOMPARE(host.ask(QStringLiteral("state")).value(QLatin1String("suggestionPanel")).toObject()
                     .value(QLatin1String("card")), QJsonValue());

        QCOMPARE(host.ask(QStringLiteral("close")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([&](const QJsonObject &state) { return !capture(state); }));
        const CopyingProgram another(m_x, "ghp_ANOTHERanotherANOTHERanother33334444");
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            return state.value(QLatin1String("suggestionPanel")).toObject().value(QLatin1String("card")).toString()
                   == QLatin1String("suggestion");
        }));
        QCOMPARE(host.quit(), 0);
    }

    // The detail page of an exposed key over the window: the copy button puts the value on
    // the X clipboard with the toast, "Không phải key thật" takes the banner away in the vault
    // file too, and the page goes on request.
    void detailPageCopiesAndDismisses()
    {
        const VaultFile seed = exposedVault();
        UiHost host(m_x, {QStringLiteral("allow"), openVaultSettings(), seed, {}});
        QVERIFY(readyOnTheVault(host));
        QVERIFY(host.ask(QStringLiteral("detail NO_SUCH_KEY")).contains(QLatin1String("error")));
        QCOMPARE(host.ask(QStringLiteral("detail OPENAI_API_KEY")).value(QLatin1String("ok")).toBool(), true);
        const QJsonObject shown = detailState(host.ask(QStringLiteral("state")));
        QCOMPARE(shown.value(QLatin1String("secret")).toString(), QStringLiteral("OpenAI production"));
        QCOMPARE(shown.value(QLatin1String("banner")).toInt(), 4);
        QCOMPARE(shown.value(QLatin1String("revealed")).toBool(), false);
        const QString file = QStringLiteral(UISHOTS_DIR "/detail-exposed.png");
        QCOMPARE(host.ask(QStringLiteral("shot ") + file).value(QLatin1String("ok")).toBool(), true);

        QCOMPARE(host.ask(QStringLiteral("click copyValueButton")).value(QLatin1String("ok")).toBool(), true);
        QCOMPARE(pasted(m_x), std::optional(seed.items.first().value.toUtf8()));
        const QJsonObject toast = host.ask(QStringLiteral("state")).value(QLatin1String("toast")).toObject();
        QCOMPARE(toast.value(QLatin1String("text")).toString(), QStringLiteral("Đã chép chỉ giá trị · tự xoá sau 60s"));

        QCOMPARE(host.ask(QStringLiteral("click notRealButton")).value(QLatin1String("ok")).toBool(), true);
        QCOMPARE(detailState(host.ask(QStringLiteral("state"))).value(QLatin1String("banner")).toInt(), 0);
        QCOMPARE(host.ask(QStringLiteral("detail")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.ask(QStringLiteral("state")).value(QLatin1String("detail")).isNull());
        QCOMPARE(host.quit(), 0);

        const std::optional<VaultFile> onDisk = vaultOnDisk(host);
        QVERIFY(onDisk);
        const auto key = std::find_if(onDisk->items.cbegin(), onDisk->items.cend(),
                                      [&](const Secret &secret) { return secret.id == seed.items.first().id; });
        QVERIFY(key != onDisk->items.cend());
        QVERIFY(key->activeExposures().isEmpty());
        QVERIFY(key->lastCopiedAt.has_value());
    }

    // The detail page's eye asks the user to prove who they are, with the key's name. Approved,
    // the value shows; refused (`--approve deny`, with the lock off so that the vault opens
    // without a question), it stays masked, and the next click asks again. The pictures
    // (detail-reveal-allow.png, detail-reveal-deny.png) show the value in clear and masked.
    void detailRevealAsksTheUser_data()
    {
        QTest::addColumn<QString>("approve");
        QTest::addColumn<bool>("revealed");
        QTest::newRow("allow") << QStringLiteral("allow") << true;
        QTest::newRow("deny") << QStringLiteral("deny") << false;
    }

    void detailRevealAsksTheUser()
    {
        QFETCH(QString, approve);
        QFETCH(bool, revealed);
        QVariantMap settings = openVaultSettings();
        settings.insert(QStringLiteral("requireUnlock"), false);
        UiHost host(m_x, {approve, settings, exposedVault(), {}});
        QVERIFY(readyOnTheVault(host));
        const auto asked = [](const QJsonObject &state) {
            QStringList reasons;
            for (const QJsonValue &reason : state.value(QLatin1String("authentications")).toArray())
                reasons.append(reason.toString());
            return reasons;
        };
        const auto isRevealed = [](const QJsonObject &state) {
            return detailState(state).value(QLatin1String("revealed")).toBool();
        };
        // The answer is handled: from here on, the value shows or it never will.
        const auto answered = [&](const QJsonObject &state, qsizetype times) {
            return asked(state).size() == times && !detailState(state).value(QLatin1String("asking")).toBool(true);
        };
        QCOMPARE(asked(host.ask(QStringLiteral("state"))), QStringList());
        QCOMPARE(host.ask(QStringLiteral("detail OPENAI_API_KEY")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(!isRevealed(host.ask(QStringLiteral("state"))));

        QCOMPARE(host.ask(QStringLiteral("click revealButton")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([&](const QJsonObject &state) { return !asked(state).isEmpty(); }));
        QCOMPARE(asked(host.ask(QStringLiteral("state"))), QStringList{QStringLiteral("Hiện OpenAI production")});
        if (revealed) {
            QVERIFY(host.waitFor(isRevealed));
        } else {
            QVERIFY(host.waitFor([&](const QJsonObject &state) { return answered(state, 1); }));
            QVERIFY(!isRevealed(host.ask(QStringLiteral("state"))));
        }
        const QString file = QStringLiteral(UISHOTS_DIR "/detail-reveal-%1.png").arg(approve);
        QCOMPARE(host.ask(QStringLiteral("shot ") + file).value(QLatin1String("ok")).toBool(), true);

        if (!revealed) {
            // A refusal leaves no question pending: the eye asks again, and is refused again.
            QCOMPARE(host.ask(QStringLiteral("click revealButton")).value(QLatin1String("ok")).toBool(), true);
            QVERIFY(host.waitFor([&](const QJsonObject &state) { return answered(state, 2); }));
            QVERIFY(!isRevealed(host.ask(QStringLiteral("state"))));
        }
        QCOMPARE(host.quit(), 0);
    }

    // Cloud sync on a fresh store: the seeded keys go up as "Secret" records in "Vault" of the
    // login's local account, sealed, and the status settles on idle.
    void seededVaultSyncs()
    {
        QTemporaryDir cloud;
        const QString storePath = cloud.filePath(QStringLiteral("cloud.sqlite"));
        VaultFile seed = exposedVault();
        Secret third;
        third.id = QUuid::createUuid();
        third.name = QStringLiteral("Stripe");
        third.envName = QStringLiteral("STRIPE_SECRET_KEY");
        third.value = QStringLiteral("sk_live_FAKEfakeFAKEfakeFAKEfakeFAKEfake2222");
        seed.items.append(third);
        UiHost::Options options{QStringLiteral("allow"), openVaultSettings(), seed, {}};
        options.environment.insert(QStringLiteral("ROVUDOVA_CLOUD_DB"), storePath);
        UiHost host(m_x, options);
        QVERIFY(readyOnTheVault(host));
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            const QJsonObject sync = state.value(QLatin1String("sync")).toObject();
            return sync.value(QLatin1String("case")).toString() == QLatin1String("idle")
                && !sync.value(QLatin1String("lastSync")).isNull();
        }));
        QCOMPARE(host.ask(QStringLiteral("state")).value(QLatin1String("sync")).toObject().value(QLatin1String("count")).toInt(), 0);
        QCOMPARE(host.quit(), 0);

        QProcess tool;
        tool.start(QStringLiteral(CLOUD_TOOL_PATH), {QStringLiteral("--db"), storePath, QStringLiteral("dump")});
        QVERIFY(tool.waitForFinished(20000));
        QCOMPARE(tool.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
        const QString email = CloudAccount::Login::current().localAccount().email;
        QString user;
        for (const QString &line : lines)
            if (line.startsWith(QLatin1String("user ")) && line.endsWith(QStringLiteral(" email=") + email))
                user = line.section(QLatin1Char(' '), 1, 1);
        QVERIFY2(!user.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        QStringList records;
        bool inVault = false;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("zone ")))
                inVault = line.startsWith(QStringLiteral("zone %1/Vault ").arg(user));
            else if (inVault && line.startsWith(QLatin1String("  record ")))
                records.append(line.section(QLatin1Char(' '), 3, 4));
        }
        QStringList expected;
        for (const Secret &secret : seed.items)
            expected.append(secret.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(" type=Secret"));
        records.sort();
        expected.sort();
        QCOMPARE(records, expected);

        QByteArray stored;
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile file(storePath + suffix);
            if (file.open(QIODevice::ReadOnly))
                stored += file.readAll();
        }
        QVERIFY(!stored.isEmpty());
        for (const Secret &secret : seed.items)
            QVERIFY2(!stored.contains(secret.value.toUtf8()), qPrintable(secret.name));
    }

private:
    XvfbServer m_x;
};

QTEST_GUILESS_MAIN(TestUiHost)

#include "tst_uihost.moc"
