// The leak-scan panel in the application's window, through the UI test host on a private X
// server, over a Home folder of the test's own whose shell history holds a stored key's value
// and whose Claude Code transcript holds a GitHub token no vault holds: no access, the grant
// through the folder dialog, the manual run followed while it reads (each source takes at
// least 0.45 s), its result, another run from the menu bar's Ctrl+Shift+R, and the access
// revoked. Pictures land in build/tests/uishots/.

#include "../uihost/UiHost.h"

#include "ScanHome.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace {

QJsonObject panelOf(const QJsonObject &state)
{
    return state.value(QLatin1String("safety")).toObject().value(QLatin1String("scanPanel")).toObject();
}

QString faceOf(const QJsonObject &state) { return panelOf(state).value(QLatin1String("state")).toString(); }

QString chipState(const QJsonObject &panel, const QString &id)
{
    return panel.value(QLatin1String("chips")).toObject().value(id).toObject().value(QLatin1String("state")).toString();
}

} // namespace

class TestScanPanelE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }
    void grantScanAndRevoke();

private:
    bool shot(UiHost &host, const QString &name)
    {
        QDir().mkpath(QStringLiteral(UISHOTS_DIR));
        const QString file = QStringLiteral(UISHOTS_DIR "/scanpanel-") + name + QStringLiteral(".png");
        QFile::remove(file);
        return host.ask(QStringLiteral("shot ") + file).value(QLatin1String("ok")).toBool() && !QImage(file).isNull();
    }

    XvfbServer m_x;
};

void TestScanPanelE2E::grantScanAndRevoke()
{
    const ScanHome home;
    QVERIFY(home.fill());

    const QVariantMap settings{{QStringLiteral("app.language"), QStringLiteral("vi")}, {QStringLiteral("quickGuideSeen"), true}};
    UiHost host(m_x, {QStringLiteral("allow"), settings, ScanHome::vault(), {QStringLiteral("-tab"), QStringLiteral("safety")}});
    QVERIFY(host.waitForReady());
    QVERIFY(host.waitFor([](const QJsonObject &state) { return faceOf(state) == QLatin1String("noAccess"); }));
    QVERIFY(host.ask(QStringLiteral("resize 1100 900")).value(QLatin1String("ok")).toBool());
    QJsonObject panel = panelOf(host.ask(QStringLiteral("state")));
    QCOMPARE(panel.value(QLatin1String("headline")).toString(), QStringLiteral("Chưa bật canh lịch sử agent"));
    QVERIFY(shot(host, QStringLiteral("no-access")));

    // The grant: the folder dialog answers with the fixture Home, and a manual run starts.
    QVERIFY(host.ask(QStringLiteral("dialog-answer folder ") + home.path()).value(QLatin1String("ok")).toBool());
    QVERIFY(host.ask(QStringLiteral("click safety.grantButton")).value(QLatin1String("ok")).toBool());
    QVERIFY(host.waitFor([](const QJsonObject &state) { return faceOf(state) == QLatin1String("manualScan"); }));
    panel = panelOf(host.ask(QStringLiteral("state")));
    QCOMPARE(panel.value(QLatin1String("border")).toString(), QStringLiteral("mint"));
    QVERIFY(panel.value(QLatin1String("radar")).toObject().value(QLatin1String("scanning")).toBool());
    QVERIFY(panel.value(QLatin1String("scanButton")).toObject().value(QLatin1String("label")).toString().startsWith(QStringLiteral("Dừng · ")));
    QVERIFY(panel.value(QLatin1String("headline")).toString().startsWith(QStringLiteral("Đang quét ")));
    QVERIFY(shot(host, QStringLiteral("scanning")));

    // The result: the stored key seen in the shell history, the unknown token in Claude Code.
    QVERIFY(host.waitFor([](const QJsonObject &state) { return faceOf(state) == QLatin1String("result"); }));
    panel = panelOf(host.ask(QStringLiteral("state")));
    QCOMPARE(panel.value(QLatin1String("headline")).toString(), QStringLiteral("Tìm thấy 2 vấn đề"));
    QCOMPARE(chipState(panel, QStringLiteral("shell")), QStringLiteral("found"));
    QCOMPARE(chipState(panel, QStringLiteral("claude-code")), QStringLiteral("found"));
    QCOMPARE(panel.value(QLatin1String("found")).toString(), QStringLiteral("2"));
    QCOMPARE(panel.value(QLatin1String("border")).toString(), QStringLiteral("danger"));
    QCOMPARE(panel.value(QLatin1String("scanButton")).toObject().value(QLatin1String("label")).toString(), QStringLiteral("Quét lại"));
    QCOMPARE(panel.value(QLatin1String("historyEnabled")).toBool(), true);
    QVERIFY(panel.value(QLatin1String("missing")).toArray().contains(QStringLiteral("Codex")));
    QVERIFY(shot(host, QStringLiteral("result")));

    // The menu bar's Ctrl+Shift+R starts another manual run, which ends in the same result.
    const QByteArray window = host.focusMainWindow();
    QVERIFY(!window.isEmpty());
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--window"), QString::fromLatin1(window), QStringLiteral("ctrl+shift+r")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return faceOf(state) == QLatin1String("manualScan"); }));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return faceOf(state) == QLatin1String("result"); }));
    QCOMPARE(panelOf(host.ask(QStringLiteral("state"))).value(QLatin1String("headline")).toString(), QStringLiteral("Tìm thấy 2 vấn đề"));

    // A chip asks for its source's findings.
    QVERIFY(host.ask(QStringLiteral("click safety.sourceChip.shell")).value(QLatin1String("ok")).toBool());
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return panelOf(state).value(QLatin1String("openSource")).toString() == QLatin1String("shell");
    }));

    // The request presents the source's findings sheet over the panel; Escape closes it.
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--window"), QString::fromLatin1(window), QStringLiteral("Escape")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return panelOf(state).value(QLatin1String("openSource")).toString().isEmpty(); }));

    // Revoking: the no-access face again. The closing sheet covers the panel until its fade
    // ends, and the menu's item shows once the menu has opened: each click waits for rest.
    QVERIFY(host.settle());
    QVERIFY(host.ask(QStringLiteral("click safety.scanMenu")).value(QLatin1String("ok")).toBool());
    QVERIFY(host.settle());
    QVERIFY(host.ask(QStringLiteral("click safety.revokeItem")).value(QLatin1String("ok")).toBool());
    QVERIFY(host.waitFor([](const QJsonObject &state) { return faceOf(state) == QLatin1String("noAccess"); }));
    QVERIFY(shot(host, QStringLiteral("revoked")));
    QCOMPARE(host.quit(), 0);
}

QTEST_MAIN(TestScanPanelE2E)
#include "e2e_scanpanel.moc"
