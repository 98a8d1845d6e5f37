// What a scan found outlives the application, through the UI test host on a private X server:
// the stored key's value in the shell history of ScanHome.h was rotated away before the scan,
// so it is no unsaved key but an exposure of that key's old value; Claude Code's unknown token
// is offered, and still is after the host ends and starts again on the same folders, with the
// scan's record saying what it found. Pictures land in build/tests/uishots/.

#include "../uihost/UiHost.h"

#include "Model/Fingerprint.h"
#include "ScanHome.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QTest>

#include <functional>

namespace {

QJsonObject partOf(const QJsonObject &state, const char *part)
{
    return state.value(QLatin1String("safety")).toObject().value(QLatin1String(part)).toObject();
}

bool ok(const QJsonObject &answer) { return answer.value(QLatin1String("ok")).toBool(); }

QStringList unsavedFingerprints(const QJsonObject &state)
{
    QStringList out;
    for (const QJsonValue &row : partOf(state, "unsaved").value(QLatin1String("rows")).toArray())
        out.append(row.toObject().value(QLatin1String("fingerprint")).toString());
    return out;
}

// The vault of ScanHome with its key under a one-word name, for `cloud put`.
VaultFile vault()
{
    VaultFile file = ScanHome::vault();
    file.items.first().name = QStringLiteral("OpenAI");
    return file;
}

} // namespace

class TestScanRestartE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }
    void findingsOutliveARestart();

private:
    bool shot(UiHost &host, const QString &name)
    {
        QDir().mkpath(QStringLiteral(UISHOTS_DIR));
        const QString file = QStringLiteral(UISHOTS_DIR "/scanrestart-") + name + QStringLiteral(".png");
        QFile::remove(file);
        return ok(host.ask(QStringLiteral("shot ") + file)) && !QImage(file).isNull();
    }

    // The history's one record opened, once its detail shows.
    static QJsonObject recordDetail(UiHost &host)
    {
        const auto history = [&] { return partOf(host.ask(QStringLiteral("state")), "history"); };
        if (history().isEmpty()
            && !clickUntil(host, QStringLiteral("safety.historyButton"), [&] { return !history().isEmpty(); }))
            return {};
        QJsonObject detail;
        clickUntil(host, QStringLiteral("safety.historyRow.0"), [&] {
            detail = history().value(QLatin1String("detail")).toObject();
            return !detail.isEmpty();
        });
        return detail;
    }

    // Clicks NAME, then waits for what the click should bring; a click the sheet's opening took
    // is given again.
    static bool clickUntil(UiHost &host, const QString &name, const std::function<bool()> &done)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            host.ask(QStringLiteral("click ") + name);
            if (QTest::qWaitFor(done, 3000))
                return true;
        }
        return false;
    }

    static QStringList findings(const QJsonObject &detail)
    {
        QStringList out;
        for (const QJsonValue &finding : detail.value(QLatin1String("findings")).toArray())
            out.append(finding.toObject().value(QLatin1String("kind")).toString() + QLatin1Char(' ')
                       + finding.toObject().value(QLatin1String("title")).toString());
        return out;
    }

    XvfbServer m_x;
};

void TestScanRestartE2E::findingsOutliveARestart()
{
    const ScanHome home;
    QVERIFY(home.fill());
    const QString token = shortFingerprint(ScanHome::unknownToken);
    const QVariantMap settings{{QStringLiteral("app.language"), QStringLiteral("vi")}, {QStringLiteral("quickGuideSeen"), true}};
    const QStringList arguments{QStringLiteral("-tab"), QStringLiteral("safety")};
    // A host removes its folders when it goes: this one is kept, ended, for the next start.
    UiHost first(m_x, {QStringLiteral("allow"), settings, vault(), arguments});
    QVERIFY(first.waitForReady());
    QVERIFY(first.waitFor([](const QJsonObject &state) { return !partOf(state, "scanPanel").isEmpty(); }));
    QVERIFY(ok(first.ask(QStringLiteral("resize 1100 900"))));
    // The key is rotated: the value the shell history holds is its old one.
    QVERIFY(ok(first.ask(QStringLiteral("cloud put OpenAI sk-proj-FAKEfakeFAKEfake0302ROTATEDfake"))));
    QVERIFY(ok(first.ask(QStringLiteral("dialog-answer folder ") + home.path())));
    QVERIFY(ok(first.ask(QStringLiteral("click safety.grantButton"))));
    QVERIFY(first.waitFor([](const QJsonObject &state) {
        return partOf(state, "scanPanel").value(QLatin1String("state")).toString() == QLatin1String("result");
    }));
    // Only the unknown token waits to be saved; the old value is an exposure of the key's.
    QVERIFY(first.waitFor([&](const QJsonObject &state) { return unsavedFingerprints(state) == QStringList{token}; }));
    QCOMPARE(findings(recordDetail(first)),
             (QStringList{QStringLiteral("exposed OPENAI_API_KEY (giá trị cũ)"), QStringLiteral("unsaved GitHub")}));
    QVERIFY(shot(first, QStringLiteral("detail")));
    QCOMPARE(first.quit(), 0);

    // The next start on the same folders: the offer and the record are still there.
    UiHost::Options again{QStringLiteral("allow"), {}, std::nullopt, arguments};
    again.root = first.root();
    UiHost host(m_x, again);
    QVERIFY(host.waitForReady());
    QVERIFY(host.waitFor([&](const QJsonObject &state) { return unsavedFingerprints(state) == QStringList{token}; }));
    const QJsonObject row = partOf(host.ask(QStringLiteral("state")), "unsaved").value(QLatin1String("rows")).toArray().at(0).toObject();
    QVERIFY2(row.value(QLatin1String("origin")).toString().startsWith(QStringLiteral("Claude Code · ")),
             qPrintable(row.value(QLatin1String("origin")).toString()));
    QVERIFY(shot(host, QStringLiteral("unsaved-after-restart")));
    QCOMPARE(findings(recordDetail(host)),
             (QStringList{QStringLiteral("exposed OPENAI_API_KEY (giá trị cũ)"), QStringLiteral("unsaved GitHub")}));
    QCOMPARE(host.quit(), 0);
}

QTEST_MAIN(TestScanRestartE2E)
#include "e2e_scanrestart.moc"
