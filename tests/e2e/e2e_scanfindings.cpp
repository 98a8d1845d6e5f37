// What a scan found, in the application's window through the UI test host on a private X
// server, after a manual scan over the Home folder of ScanHome.h: the shell's
// findings sheet lists the stored key; "Lưu" on Claude Code's unknown key closes its sheet and
// asks for the editor with that key; the history sheet, a scan's detail and "Xoá lịch sử quét",
// which leaves an empty list in the history file; keys copied to the clipboard in the unsaved
// list, and "Bỏ qua tất cả" on two. Pictures land in build/tests/uishots/.

#include "../uihost/UiHost.h"

#include "Model/Fingerprint.h"
#include "ScanHome.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

QJsonObject safetyOf(const QJsonObject &state) { return state.value(QLatin1String("safety")).toObject(); }
QJsonObject partOf(const QJsonObject &state, const char *part) { return safetyOf(state).value(QLatin1String(part)).toObject(); }

bool ok(const QJsonObject &answer) { return answer.value(QLatin1String("ok")).toBool(); }

} // namespace

class TestScanFindingsE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }
    void findingsHistoryAndUnsavedKeys();

private:
    // The window at rest (the host waits for every fade to end before it takes the picture).
    static bool shot(UiHost &host, const QString &name)
    {
        QDir().mkpath(QStringLiteral(UISHOTS_DIR));
        const QString file = QStringLiteral(UISHOTS_DIR "/scanfindings-") + name + QStringLiteral(".png");
        QFile::remove(file);
        return ok(host.ask(QStringLiteral("shot ") + file)) && !QImage(file).isNull();
    }
    // A click on a button that may still be on its way in (a sheet fading in).
    static bool clickWhenThere(UiHost &host, const QString &name)
    {
        return QTest::qWaitFor([&] { return ok(host.ask(QStringLiteral("click ") + name)); }, 5000);
    }
    // A click that a sheet still fading out would take: once the window rests, then until
    // `shown` holds.
    static bool clickUntil(UiHost &host, const QString &name, const std::function<bool(const QJsonObject &)> &shown)
    {
        return host.settle() && ok(host.ask(QStringLiteral("click ") + name)) && host.waitFor(shown);
    }
    bool escape(UiHost &host)
    {
        return !host.focusMainWindow().isEmpty()
               && host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")});
    }

    XvfbServer m_x;
};

void TestScanFindingsE2E::findingsHistoryAndUnsavedKeys()
{
    const ScanHome home;
    QVERIFY(home.fill());

    const QVariantMap settings{{QStringLiteral("app.language"), QStringLiteral("vi")}, {QStringLiteral("quickGuideSeen"), true}};
    UiHost host(m_x, {QStringLiteral("allow"), settings, ScanHome::vault(), {QStringLiteral("-tab"), QStringLiteral("safety")}});
    QVERIFY(host.waitForReady());
    QVERIFY(host.waitFor([](const QJsonObject &state) { return !partOf(state, "scanPanel").isEmpty(); }));
    QVERIFY(ok(host.ask(QStringLiteral("resize 1100 900"))));
    QVERIFY(ok(host.ask(QStringLiteral("dialog-answer folder ") + home.path())));
    QVERIFY(ok(host.ask(QStringLiteral("click safety.grantButton"))));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return partOf(state, "scanPanel").value(QLatin1String("state")).toString() == QLatin1String("result");
    }));

    // The shell's findings: the stored key seen in the history.
    QVERIFY(ok(host.ask(QStringLiteral("click safety.sourceChip.shell"))));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        const QJsonArray exposed = partOf(state, "findings").value(QLatin1String("exposed")).toArray();
        return exposed.size() == 1
               && exposed.at(0).toObject().value(QLatin1String("name")).toString() == QLatin1String("OpenAI production");
    }));
    QJsonObject findings = partOf(host.ask(QStringLiteral("state")), "findings");
    QCOMPARE(findings.value(QLatin1String("title")).toString(), QStringLiteral("Shell"));
    QCOMPARE(findings.value(QLatin1String("mood")).toString(), QStringLiteral("worried"));
    QCOMPARE(findings.value(QLatin1String("exposed")).toArray().at(0).toObject().value(QLatin1String("locations")).toArray(),
             QJsonArray{QStringLiteral("~/.zsh_history")});
    QVERIFY(shot(host, QStringLiteral("shell")));
    QVERIFY(escape(host));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return partOf(state, "findings").isEmpty(); }));

    // Claude Code's unknown key: "Lưu" closes the sheet, then asks for the editor with it.
    const QString token = shortFingerprint(ScanHome::unknownToken);
    QVERIFY(clickUntil(host, QStringLiteral("safety.sourceChip.claude-code"), [&](const QJsonObject &state) {
        const QJsonArray unknown = partOf(state, "findings").value(QLatin1String("unknown")).toArray();
        return unknown.size() == 1 && unknown.at(0).toObject().value(QLatin1String("fingerprint")).toString() == token;
    }));
    QVERIFY(shot(host, QStringLiteral("claude-code")));
    QVERIFY(clickWhenThere(host, QStringLiteral("safety.unknownRow.0.save")));
    QVERIFY(host.waitFor([&](const QJsonObject &state) {
        const QJsonObject quickSave = state.value(QLatin1String("router")).toObject().value(QLatin1String("quickSave")).toObject();
        return partOf(state, "findings").isEmpty()
               && quickSave.value(QLatin1String("textFingerprint")).toString() == token
               && quickSave.value(QLatin1String("hasSuggestion")).toBool();
    }));
    QVERIFY(shot(host, QStringLiteral("quick-save")));
    QVERIFY(escape(host));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return state.value(QLatin1String("router")).toObject().value(QLatin1String("quickSave")).isNull();
    }));

    // The history, a scan's detail, and clearing.
    QVERIFY(clickUntil(host, QStringLiteral("safety.historyButton"),
                       [](const QJsonObject &state) { return partOf(state, "history").value(QLatin1String("count")).toInt() == 1; }));
    QCOMPARE(partOf(host.ask(QStringLiteral("state")), "history").value(QLatin1String("badges")).toArray(),
             QJsonArray{QStringLiteral("1 bị lộ")});
    QVERIFY(shot(host, QStringLiteral("history")));
    QVERIFY(clickWhenThere(host, QStringLiteral("safety.historyRow.0")));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return partOf(state, "history").value(QLatin1String("detail")).toObject().value(QLatin1String("mood")).toString()
               == QLatin1String("worried");
    }));
    const QJsonObject detail = partOf(host.ask(QStringLiteral("state")), "history").value(QLatin1String("detail")).toObject();
    QCOMPARE(detail.value(QLatin1String("findings")).toArray().size(), 2);
    QVERIFY(detail.value(QLatin1String("title")).toString().startsWith(QStringLiteral("Lần quét ")));
    QVERIFY(shot(host, QStringLiteral("detail")));
    QVERIFY(clickWhenThere(host, QStringLiteral("safety.revealFinding.0")));
    QVERIFY(host.waitFor([&](const QJsonObject &state) {
        return state.value(QLatin1String("revealed")).toArray().contains(home.filePath(QStringLiteral(".zsh_history")));
    }));
    QVERIFY(escape(host));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return !partOf(state, "history").isEmpty() && !partOf(state, "history").contains(QLatin1String("detail"));
    }));
    // The closing detail takes a press until its fade ends; the menu's item shows once the
    // menu has opened.
    QVERIFY(host.settle());
    QVERIFY(ok(host.ask(QStringLiteral("click safety.historyMenu"))));
    QVERIFY(host.settle());
    QVERIFY(ok(host.ask(QStringLiteral("click safety.clearHistoryItem"))));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return partOf(state, "history").isEmpty(); }));
    QVERIFY(!partOf(host.ask(QStringLiteral("state")), "scanPanel").value(QLatin1String("historyEnabled")).toBool());
    QFile historyFile(host.dataHome() + QStringLiteral("/Rovudova/scan-history.json"));
    QVERIFY(historyFile.open(QIODevice::ReadOnly));
    const QJsonDocument written = QJsonDocument::fromJson(historyFile.readAll());
    QVERIFY(written.isArray());
    QVERIFY(written.array().isEmpty());

    // Keys copied to the clipboard join the unsaved list (beside Claude Code's token), and
    // "Bỏ qua tất cả" dismisses every row drawn.
    QVERIFY(ok(host.ask(QStringLiteral(R"(suggest {"text": "xoxb-FAKEfakeFAKEfake0402", "origin": "clipboard"})"))));
    QVERIFY(ok(host.ask(QStringLiteral(R"(suggest {"text": "AKIAFAKEFAKEFAKE0403", "origin": "clipboard"})"))));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return partOf(state, "unsaved").value(QLatin1String("rows")).toArray().size() == 3;
    }));
    const QJsonArray rows = partOf(host.ask(QStringLiteral("state")), "unsaved").value(QLatin1String("rows")).toArray();
    QCOMPARE(rows.at(0).toObject().value(QLatin1String("origin")).toString(), QStringLiteral("Vừa copy vào clipboard"));
    QCOMPARE(rows.at(0).toObject().value(QLatin1String("fingerprint")).toString(), shortFingerprint(QStringLiteral("AKIAFAKEFAKEFAKE0403")));
    QVERIFY(!rows.at(0).toObject().contains(QLatin1String("masked")));
    QVERIFY(rows.at(2).toObject().value(QLatin1String("origin")).toString().startsWith(QStringLiteral("Claude Code · ")));
    QVERIFY(shot(host, QStringLiteral("unsaved")));
    QVERIFY(clickWhenThere(host, QStringLiteral("safety.dismissAll")));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return partOf(state, "unsaved").value(QLatin1String("rows")).toArray().isEmpty(); }));
    QVERIFY(shot(host, QStringLiteral("unsaved-dismissed")));
    QCOMPARE(host.quit(), 0);
}

QTEST_MAIN(TestScanFindingsE2E)
#include "e2e_scanfindings.moc"
