// The editor's value box in the application's window, driven through the UI test host on a
// private X server with xclip as the other program and xdotool as the user: the generated
// password on the clipboard marked as a secret, the paste button over an empty clipboard and
// over a private key, the eye, and a shown value that never reaches the primary selection.

#include "../XClip.h"
#include "../uihost/UiHost.h"

#include "Model/Fingerprint.h"

#include <QJsonArray>
#include <QTest>

namespace {

QJsonObject editorOf(const QJsonObject &state) { return state.value(QLatin1String("editor")).toObject(); }

// A made-up private key of the usual shape (never a real one).
QString privateKey()
{
    QString body;
    for (int i = 0; i < 6; ++i)
        body += QStringLiteral("FAKEkeyNOTrealFAKEkeyNOTrealFAKEkeyNOTrealFAKEkeyNOTrealFAKEkey%1\n").arg(i);
    return QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\n") + body + QStringLiteral("-----END OPENSSH PRIVATE KEY-----");
}

} // namespace

class TestEditorDetectionE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }
    void generatorAndPaste();
    void shownValueNeverReachesThePrimarySelection();

private:
    // A quick save on screen with the caret in the value; the main window's X id.
    QByteArray openQuickSave(UiHost &host)
    {
        if (!host.waitForReady())
            return {};
        const QByteArray window = host.focusMainWindow();
        if (window.isEmpty() || !host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+n")}))
            return {};
        if (!host.waitFor([](const QJsonObject &state) { return editorOf(state).value(QLatin1String("mode")).toString() == QStringLiteral("quickSave"); }))
            return {};
        if (!QTest::qWaitFor([&] { return host.ask(QStringLiteral("locate valueInput")).value(QLatin1String("focused")).toBool(); }, 10000))
            return {};
        return window;
    }

    QByteArray primarySelection() const { return XClip::primarySelection(m_x.environment()); }

    UiHost::Options options() const
    {
        VaultFile empty;
        empty.teams = QList<Team>();
        return {QStringLiteral("allow"),
                {{QStringLiteral("quickGuideSeen"), true}, {QStringLiteral("app.language"), QStringLiteral("vi")}},
                empty,
                {}};
    }

    XvfbServer m_x;
};

void TestEditorDetectionE2E::generatorAndPaste()
{
    UiHost host(m_x, options());
    QVERIFY(!openQuickSave(host).isEmpty());

    // An empty clipboard: the paste button does nothing.
    QVERIFY(!XClip::pasted({}, m_x.environment()));
    // The click is delivered, and the paste done, before the host answers.
    QVERIFY(host.ask(QStringLiteral("click pasteButton")).value(QLatin1String("ok")).toBool());
    QJsonObject editor = editorOf(host.ask(QStringLiteral("state")));
    QVERIFY(editor.value(QLatin1String("valueFingerprint")).isNull());
    QVERIFY(editor.value(QLatin1String("detectionTitle")).isNull());

    // The generator's password reaches the clipboard marked as a secret.
    QVERIFY(host.ask(QStringLiteral("click generatorButton")).value(QLatin1String("ok")).toBool());
    QVERIFY(host.waitFor([](const QJsonObject &state) { return editorOf(state).value(QLatin1String("showGenerator")).toBool(); }));
    QVERIFY(QTest::qWaitFor([&] { return host.ask(QStringLiteral("click useButton")).value(QLatin1String("ok")).toBool(); }, 10000));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return !editorOf(state).value(QLatin1String("showGenerator")).toBool()
               && editorOf(state).value(QLatin1String("kind")).toString() == QStringLiteral("password");
    }));
    editor = editorOf(host.ask(QStringLiteral("state")));
    QCOMPARE(editor.value(QLatin1String("name")).toString(), QStringLiteral("Mật khẩu mới"));
    QCOMPARE(editor.value(QLatin1String("envName")).toString(), QStringLiteral("PASSWORD"));
    const std::optional<QByteArray> password = XClip::pasted({}, m_x.environment());
    QVERIFY(password);
    QCOMPARE(shortFingerprint(QString::fromUtf8(*password)), editor.value(QLatin1String("valueFingerprint")).toString());
    const QList<QByteArray> targets = XClip::run({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("TARGETS")}, m_x.environment()).text.split('\n');
    QVERIFY2(targets.contains("x-kde-passwordManagerHint"), targets.join(' ').constData());

    // A private key pasted: hidden, the eye reads "eye"; shown; hidden again.
    const QString key = privateKey();
    {
        XClip::Copy other(key.toUtf8(), {}, m_x.environment());
        QVERIFY(QTest::qWaitFor([&] { return XClip::pasted({}, m_x.environment()) == key.toUtf8(); }, 10000));
        QVERIFY(host.ask(QStringLiteral("click pasteButton")).value(QLatin1String("ok")).toBool());
        QVERIFY(host.waitFor([&](const QJsonObject &state) {
            return editorOf(state).value(QLatin1String("valueFingerprint")).toString() == shortFingerprint(key);
        }));
    }
    editor = editorOf(host.ask(QStringLiteral("state")));
    QCOMPARE(editor.value(QLatin1String("kind")).toString(), QStringLiteral("sshKey"));
    QCOMPARE(editor.value(QLatin1String("showValue")).toBool(), false);
    QVERIFY(!host.ask(QStringLiteral("locate maskedLines")).contains(QLatin1String("error")));
    QVERIFY(host.ask(QStringLiteral("click eyeButton")).value(QLatin1String("ok")).toBool());
    QVERIFY(host.waitFor([](const QJsonObject &state) { return editorOf(state).value(QLatin1String("showValue")).toBool(); }));
    QVERIFY(!host.ask(QStringLiteral("locate valueEdit")).contains(QLatin1String("error")));
    QVERIFY(host.ask(QStringLiteral("click eyeButton")).value(QLatin1String("ok")).toBool());
    QVERIFY(host.waitFor([](const QJsonObject &state) { return !editorOf(state).value(QLatin1String("showValue")).toBool(); }));
    QCOMPARE(host.quit(), 0);
}

void TestEditorDetectionE2E::shownValueNeverReachesThePrimarySelection()
{
    UiHost host(m_x, options());
    const QByteArray window = openQuickSave(host);
    QVERIFY(!window.isEmpty());
    const QString value = QStringLiteral("hunter2-FAKE-value-0042");
    QVERIFY(host.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), value}));
    QVERIFY(host.waitFor([&](const QJsonObject &state) {
        return editorOf(state).value(QLatin1String("valueFingerprint")).toString() == shortFingerprint(value);
    }));
    QVERIFY(host.ask(QStringLiteral("click eyeButton")).value(QLatin1String("ok")).toBool());
    QVERIFY(host.waitFor([](const QJsonObject &state) { return editorOf(state).value(QLatin1String("showValue")).toBool(); }));

    // Something of another program's in the primary selection first.
    QVERIFY(XClip::offerPrimarySelection("other", m_x.environment()));
    QVERIFY(QTest::qWaitFor([&] { return primarySelection() == "other"; }, 10000));

    // A drag with the pointer over the whole value.
    QVERIFY(host.dragAcross(window, QStringLiteral("valueEdit")));
    const QJsonObject edit = host.ask(QStringLiteral("locate valueEdit"));
    const int y = int(edit.value(QLatin1String("y")).toDouble() + edit.value(QLatin1String("height")).toDouble() / 2);
    const int left = int(edit.value(QLatin1String("x")).toDouble()) + 1;
    const QString w = QString::fromLatin1(window);
    // The drag handled, and any selection the host took made known to the server.
    QVERIFY(host.xsync());
    QByteArray primary = primarySelection();
    QVERIFY2(!primary.contains("hunter2"), primary.constData());
    // The drag did select it: Ctrl+C copies the selection as usual.
    const auto copiesTheValue = [&] {
        return host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+c")})
               && QTest::qWaitFor([&] { return XClip::pasted({}, m_x.environment()) == value.toUtf8(); }, 10000);
    };
    QVERIFY(copiesTheValue());

    // A click drops the selection; then Shift+Home from the end.
    {
        XClip::Copy other("not the value", {}, m_x.environment());
        QVERIFY(QTest::qWaitFor([&] { return XClip::pasted({}, m_x.environment()) == "not the value"; }, 10000));
    }
    QVERIFY(host.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number(left + 10), QString::number(y),
                          QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("End")}));
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("shift+Home")}));
    QVERIFY(host.xsync());
    primary = primarySelection();
    QVERIFY2(!primary.contains("hunter2"), primary.constData());
    QVERIFY(copiesTheValue());
    QCOMPARE(host.quit(), 0);
}

QTEST_GUILESS_MAIN(TestEditorDetectionE2E)

#include "e2e_editordetection.moc"
