// The editor's extra fields and rotation period in the application's window, driven through
// the UI test host on a private X server with xdotool as the user and xclip as the other
// program: a quick save of a catalogue key with "Region" added from the menu, its value typed
// and 90 days chosen, which the vault file then holds; and a secret field shown with the eye,
// whose value never reaches the primary selection.

#include "../XClip.h"
#include "../uihost/VaultOnDisk.h"

#include "Model/Fingerprint.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>

namespace {

QJsonObject editorOf(const QJsonObject &state) { return state.value(QLatin1String("editor")).toObject(); }

QJsonObject firstField(const QJsonObject &state)
{
    return editorOf(state).value(QLatin1String("fields")).toArray().first().toObject();
}

const QString awsKey = QStringLiteral("AKIAFAKE0TEST1KEY2NO");

} // namespace

class TestEditorFieldsE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }
    void quickSaveWithARegionAndAPeriod();
    void shownSecretFieldNeverReachesThePrimarySelection();

private:
    UiHost::Options options() const
    {
        VaultFile empty;
        empty.teams = QList<Team>();
        return {QStringLiteral("allow"),
                {{QStringLiteral("quickGuideSeen"), true}, {QStringLiteral("app.language"), QStringLiteral("vi")}},
                empty,
                {}};
    }

    // A quick save on screen with an AWS key typed into it; the main window's X id.
    QByteArray quickSaveOfAnAWSKey(UiHost &host) const
    {
        if (!host.waitForReady())
            return {};
        const QByteArray window = host.focusMainWindow();
        if (window.isEmpty() || !host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+n")}))
            return {};
        if (!QTest::qWaitFor([&] { return host.ask(QStringLiteral("locate valueInput")).value(QLatin1String("focused")).toBool(); }, 10000))
            return {};
        if (!host.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), awsKey}))
            return {};
        if (!host.waitFor([](const QJsonObject &state) { return editorOf(state).value(QLatin1String("service")).toString() == QStringLiteral("aws"); }))
            return {};
        return window;
    }

    // Chooses a template of the menu "Thêm trường" as the user does.
    bool addFromMenu(UiHost &host, const QString &suffix, int count) const
    {
        return host.ask(QStringLiteral("click addFieldMenu")).value(QLatin1String("ok")).toBool()
               && QTest::qWaitFor([&] { return host.ask(QStringLiteral("click fieldTemplate_") + suffix).value(QLatin1String("ok")).toBool(); }, 10000)
               && host.waitFor([&](const QJsonObject &state) { return editorOf(state).value(QLatin1String("fields")).toArray().size() == count; });
    }

    XvfbServer m_x;
};

void TestEditorFieldsE2E::quickSaveWithARegionAndAPeriod()
{
    UiHost host(m_x, options());
    const QByteArray window = quickSaveOfAnAWSKey(host);
    QVERIFY(!window.isEmpty());
    QVERIFY(addFromMenu(host, QStringLiteral("REGION"), 1));
    QJsonObject field = firstField(host.ask(QStringLiteral("state")));
    QCOMPARE(field.value(QLatin1String("label")).toString(), QStringLiteral("Region"));
    QCOMPARE(field.value(QLatin1String("envName")).toString(), QStringLiteral("AWS_REGION"));
    QCOMPARE(field.value(QLatin1String("isSecret")).toBool(), false);

    // A public field's value is a plain input.
    QVERIFY(host.clickInto(window, QStringLiteral("fieldValueEdit")));
    QVERIFY(host.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("eu-west-1")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return firstField(state).value(QLatin1String("valueFingerprint")).toString() == shortFingerprint(QStringLiteral("eu-west-1"));
    }));
    // The picture a person looks at: the row in full, its fade-in long over.
    QVERIFY(QDir().mkpath(QStringLiteral(UISHOTS_DIR)));
    const QString shot = QStringLiteral(UISHOTS_DIR "/editor-fields.png");
    QFile::remove(shot);
    QCOMPARE(host.ask(QStringLiteral("shot ") + shot).value(QLatin1String("ok")).toBool(), true);

    // The wheel down to the rotation control, then its third segment, 90 days. A click on a
    // segment leaves the caret where it was.
    const QJsonObject card = host.ask(QStringLiteral("locate fieldsCard"));
    QVERIFY(!card.contains(QLatin1String("error")));
    const QString w = QString::fromLatin1(window);
    QVERIFY(host.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), w,
                          QString::number(int(card.value(QLatin1String("x")).toDouble()) + 30),
                          QString::number(int(card.value(QLatin1String("y")).toDouble()) + 10),
                          QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("8"), QStringLiteral("--delay"),
                          QStringLiteral("40"), QStringLiteral("5")}));
    QVERIFY(host.settle());
    const QJsonObject control = host.ask(QStringLiteral("locate rotationControl"));
    QVERIFY(!control.contains(QLatin1String("error")));
    const int x = int(control.value(QLatin1String("x")).toDouble() + control.value(QLatin1String("width")).toDouble() * 5 / 8);
    const int y = int(control.value(QLatin1String("y")).toDouble() + control.value(QLatin1String("height")).toDouble() / 2);
    QVERIFY(host.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number(x), QString::number(y),
                          QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return editorOf(state).value(QLatin1String("rotateEveryDays")).toInt() == 90; }));
    QVERIFY(editorOf(host.ask(QStringLiteral("state"))).value(QLatin1String("expiresAt")).isNull());

    // Return in the field's value saves (the form can be saved: the value named the key).
    QVERIFY(editorOf(host.ask(QStringLiteral("state"))).value(QLatin1String("canSave")).toBool());
    QVERIFY(host.ask(QStringLiteral("locate fieldValueEdit")).value(QLatin1String("focused")).toBool());
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("editor")).isNull(); }));

    const std::optional<VaultFile> onDisk = vaultOnDisk(host);
    QVERIFY(onDisk);
    QCOMPARE(onDisk->items.size(), 1);
    const Secret &saved = onDisk->items.first();
    QCOMPARE(saved.value, awsKey);
    QCOMPARE(saved.service, QStringLiteral("aws"));
    QCOMPARE(saved.rotateEveryDays, std::optional<qint64>(90));
    QVERIFY(saved.fields);
    QCOMPARE(saved.fields->size(), 1);
    const SecretField &region = saved.fields->first();
    QCOMPARE(region.label, QStringLiteral("Region"));
    QCOMPARE(region.envName, QStringLiteral("AWS_REGION"));
    QCOMPARE(region.value, QStringLiteral("eu-west-1"));
    QCOMPARE(region.isSecret, false);
    QCOMPARE(host.quit(), 0);
}

void TestEditorFieldsE2E::shownSecretFieldNeverReachesThePrimarySelection()
{
    UiHost host(m_x, options());
    const QByteArray window = quickSaveOfAnAWSKey(host);
    QVERIFY(!window.isEmpty());
    QVERIFY(addFromMenu(host, QStringLiteral("SECRET_ACCESS_KEY"), 1));

    // Typed while masked.
    const QString value = QStringLiteral("hunter2-FAKE-field-0042");
    QVERIFY(host.clickInto(window, QStringLiteral("fieldValueInput")));
    QVERIFY(host.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), value}));
    QVERIFY(host.waitFor([&](const QJsonObject &state) {
        return firstField(state).value(QLatin1String("valueFingerprint")).toString() == shortFingerprint(value);
    }));
    QVERIFY(host.ask(QStringLiteral("click eyeButton")).value(QLatin1String("ok")).toBool());
    QVERIFY(host.waitFor([](const QJsonObject &state) { return editorOf(state).value(QLatin1String("showValue")).toBool(); }));

    // Another program's text in the primary selection first.
    QVERIFY(XClip::offerPrimarySelection("other", m_x.environment()));
    QVERIFY(QTest::qWaitFor([&] { return XClip::primarySelection(m_x.environment()) == "other"; }, 10000));

    // A drag over the whole shown value, a double click on it, then Shift+Home from its end.
    QVERIFY(host.dragAcross(window, QStringLiteral("fieldValueEdit")));
    const QJsonObject edit = host.ask(QStringLiteral("locate fieldValueEdit"));
    const int y = int(edit.value(QLatin1String("y")).toDouble() + edit.value(QLatin1String("height")).toDouble() / 2);
    const int left = int(edit.value(QLatin1String("x")).toDouble()) + 1;
    const QString w = QString::fromLatin1(window);
    QVERIFY(host.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number(left + 20), QString::number(y),
                          QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")}));
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("End"), QStringLiteral("shift+Home")}));
    // The keys handled, and any selection the host took made known to the server.
    QVERIFY(host.xsync());
    const QByteArray primary = XClip::primarySelection(m_x.environment());
    QVERIFY2(!primary.contains("hunter2"), primary.constData());
    // The selection is there for the clipboard: Ctrl+C copies it as usual.
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+c")}));
    QVERIFY(QTest::qWaitFor([&] { return XClip::pasted({}, m_x.environment()) == value.toUtf8(); }, 10000));
    QCOMPARE(host.quit(), 0);
}

QTEST_GUILESS_MAIN(TestEditorFieldsE2E)

#include "e2e_editorfields.moc"
