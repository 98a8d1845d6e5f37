// The quick-save editor in the application's window, driven through the UI test host on a
// private X server with real key presses (xdotool): Ctrl+N opens it, a value and a name are
// typed, Return saves; the key is then selected in the vault tab and in the vault file, and the
// detail page's edit sheet opens it again. A link that arrives while the user types waits
// until the editor closed.

#include "../uihost/VaultOnDisk.h"

#include "Model/Fingerprint.h"

#include <QJsonArray>
#include <QTest>

namespace {

QJsonObject editorOf(const QJsonObject &state) { return state.value(QLatin1String("editor")).toObject(); }
QJsonObject routerOf(const QJsonObject &state) { return state.value(QLatin1String("router")).toObject(); }

} // namespace

class TestSecretEditorE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }
    void quickSaveByKeyboard();
    void aLinkWaitsForTheTypedDraft();

private:
    XvfbServer m_x;
};

void TestSecretEditorE2E::quickSaveByKeyboard()
{
    const QVariantMap settings{{QStringLiteral("quickGuideSeen"), true}, {QStringLiteral("app.language"), QStringLiteral("vi")}};
    VaultFile empty;
    empty.teams = QList<Team>();
    UiHost host(m_x, {QStringLiteral("allow"), settings, empty, {}});
    QVERIFY(host.waitForReady());
    QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("tab")).toString() == QStringLiteral("vault"); }));
    const QByteArray window = host.focusMainWindow();
    QVERIFY(!window.isEmpty());

    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+n")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return state.value(QLatin1String("sheet")).toString() == QStringLiteral("quickSave")
               && editorOf(state).value(QLatin1String("mode")).toString() == QStringLiteral("quickSave");
    }));
    QJsonObject editor = editorOf(host.ask(QStringLiteral("state")));
    QCOMPARE(editor.value(QLatin1String("title")).toString(), QStringLiteral("Lưu nhanh"));
    QCOMPARE(editor.value(QLatin1String("canSave")).toBool(), false);
    // The caret waits in the value input.
    QTRY_VERIFY(host.ask(QStringLiteral("locate valueInput")).value(QLatin1String("focused")).toBool());

    // The name first (a value alone would give one), then a made-up key of the right shape.
    QVERIFY(host.clickInto(window, QStringLiteral("nameInput")));
    QVERIFY(host.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Demo key")}));
    QVERIFY(host.clickInto(window, QStringLiteral("valueInput")));
    const QString value = QStringLiteral("sk-proj-FAKEfakeFAKEfake0042");
    QVERIFY(host.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), value}));
    QVERIFY(host.waitFor([&](const QJsonObject &state) {
        return editorOf(state).value(QLatin1String("valueFingerprint")).toString() == shortFingerprint(value);
    }));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return editorOf(state).value(QLatin1String("canSave")).toBool(); }));

    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return state.value(QLatin1String("sheet")).toString().isEmpty() && routerOf(state).value(QLatin1String("quickSave")).isNull();
    }));
    const QJsonObject state = host.ask(QStringLiteral("state"));
    QCOMPARE(state.value(QLatin1String("toast")).toObject().value(QLatin1String("text")).toString(),
             QStringLiteral("Đã cất Demo key vào kho"));
    QCOMPARE(state.value(QLatin1String("tab")).toString(), QStringLiteral("vault"));
    QVERIFY(state.value(QLatin1String("editor")).isNull());
    const QString selected = routerOf(state).value(QLatin1String("selectedSecret")).toString();

    // The next start of the application finds it.
    const std::optional<VaultFile> onDisk = vaultOnDisk(host);
    QVERIFY(onDisk);
    QCOMPARE(onDisk->items.size(), 1);
    const Secret &saved = onDisk->items.first();
    QCOMPARE(saved.id.toString(QUuid::WithoutBraces), selected);
    QCOMPARE(saved.name, QStringLiteral("Demo key"));
    QCOMPARE(saved.envName, QStringLiteral("DEMO_KEY"));
    QCOMPARE(saved.value, value);

    // The detail page's edit action presents the same editor for the stored key; Escape
    // only closes it.
    QVERIFY(host.ask(QStringLiteral("edit Demo key")).value(QLatin1String("ok")).toBool());
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return editorOf(state).value(QLatin1String("mode")).toString() == QStringLiteral("edit");
    }));
    editor = editorOf(host.ask(QStringLiteral("state")));
    QCOMPARE(editor.value(QLatin1String("title")).toString(), QStringLiteral("Sửa key"));
    QCOMPARE(editor.value(QLatin1String("name")).toString(), QStringLiteral("Demo key"));
    QCOMPARE(editor.value(QLatin1String("envName")).toString(), QStringLiteral("DEMO_KEY"));
    QCOMPARE(editor.value(QLatin1String("valueFingerprint")).toString(), shortFingerprint(value));
    QVERIFY(editor.value(QLatin1String("canSave")).toBool());
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return state.value(QLatin1String("editor")).isNull()
               && !state.value(QLatin1String("detail")).toObject().value(QLatin1String("editing")).toBool();
    }));
    QCOMPARE(host.quit(), 0);
}

// A link (here through a later start of the application) never throws away what the user has
// typed: the toast says it waits, and it opens once the editor closed.
void TestSecretEditorE2E::aLinkWaitsForTheTypedDraft()
{
    const QVariantMap settings{{QStringLiteral("quickGuideSeen"), true}, {QStringLiteral("app.language"), QStringLiteral("vi")}};
    VaultFile empty;
    empty.teams = QList<Team>();
    UiHost host(m_x, {QStringLiteral("allow"), settings, empty, {}});
    QVERIFY(host.waitForReady());
    QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("tab")).toString() == QStringLiteral("vault"); }));
    const QByteArray window = host.focusMainWindow();
    QVERIFY(!window.isEmpty());
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+n")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return editorOf(state).value(QLatin1String("mode")).toString() == QStringLiteral("quickSave");
    }));
    QVERIFY(host.clickInto(window, QStringLiteral("nameInput")));
    QVERIFY(host.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Half typed")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return editorOf(state).value(QLatin1String("name")).toString() == QStringLiteral("Half typed");
    }));

    const QString linked = QStringLiteral("sk-proj-FAKEfakeFAKEfake0043");
    QCOMPARE(host.runApplication(m_x, {QStringLiteral("rovudova://save?value=") + linked}), 0);
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return state.value(QLatin1String("toast")).toObject().value(QLatin1String("text")).toString()
               == QStringLiteral("Lưu nhanh mới sẽ mở khi bạn lưu hoặc đóng bản đang nhập");
    }));
    takeShot(host, QStringLiteral("quicksave-waits"), QStringLiteral("light"), QStringLiteral("vi"));
    QJsonObject editor = editorOf(host.ask(QStringLiteral("state")));
    QCOMPARE(editor.value(QLatin1String("name")).toString(), QStringLiteral("Half typed"));
    QVERIFY(editor.value(QLatin1String("valueFingerprint")).isNull());

    // Closed: the link's editor follows with its value.
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")}));
    QVERIFY(host.waitFor([&](const QJsonObject &state) {
        return editorOf(state).value(QLatin1String("valueFingerprint")).toString() == shortFingerprint(linked)
               && editorOf(state).value(QLatin1String("name")).toString() != QStringLiteral("Half typed");
    }));
    QCOMPARE(host.quit(), 0);
}

QTEST_GUILESS_MAIN(TestSecretEditorE2E)

#include "e2e_secreteditor.moc"
