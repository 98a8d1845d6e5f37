// The quick guide end to end: the application's window in the UI test host opens it by itself
// at a first start, the reader goes through the six pages with "Tiếp", connects the agents on
// the third, and finishes; later starts show it again only with "-guide". Screenshots of every
// page land in build/tests/uishots/.

#include "UiHost.h"

#include "Support/UserDefaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

QJsonObject guideOf(const QJsonObject &state) { return state.value(QLatin1String("guide")).toObject(); }

bool guideAsked(const QJsonObject &state)
{
    return state.value(QLatin1String("router")).toObject().value(QLatin1String("showGuide")).toBool();
}

bool guideShown(const QJsonObject &state) { return guideAsked(state) && state.contains(QLatin1String("guide")); }

} // namespace

class TestQuickGuideE2E : public QObject {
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
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/.claude")));
    }

    void readToTheEnd_data() { addThemeAndLanguageRows(); }

    void readToTheEnd()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        const bool vi = language == QLatin1String("vi");
        const QVariantMap settings{{QStringLiteral("theme"), theme}, {QStringLiteral("app.language"), language}};
        UiHost host(m_x, {QStringLiteral("allow"), settings, std::nullopt, {}});
        QVERIFY(host.waitForReady());
        QElapsedTimer shown;
        shown.start();
        QVERIFY(host.waitFor(guideShown));
        qInfo("the guide showed %lld ms after the first frame", qint64(shown.elapsed()));

        const QString next = vi ? QStringLiteral("Tiếp") : QStringLiteral("Next");
        for (int page = 0; page < 6; ++page) {
            QVERIFY(host.waitFor([page](const QJsonObject &state) { return guideOf(state).value(QLatin1String("page")).toInt() == page; }));
            const QJsonObject guide = guideOf(host.ask(QStringLiteral("state")));
            QCOMPARE(guide.value(QLatin1String("back")).toString().isEmpty(), page == 0);
            QCOMPARE(guide.value(QLatin1String("next")).toString(),
                     page < 5 ? next : vi ? QStringLiteral("Bắt đầu dùng") : QStringLiteral("Start using"));
            takeShot(host, QStringLiteral("guide-%1").arg(page + 1), theme, language);
            if (page == 2)
                connectAgents(host, theme, language);
            QCOMPARE(host.ask(QStringLiteral("click guide.next")).value(QLatin1String("ok")).toBool(), true);
        }
        QVERIFY(host.waitFor([](const QJsonObject &state) { return !guideAsked(state); }));
        QVERIFY(!host.ask(QStringLiteral("state")).contains(QLatin1String("guide")));
        QCOMPARE(host.quit(), 0);
        QCOMPARE(seen(host), true);
    }

    // Escape closes the guide. After the guide was seen it opens by itself no more; "-guide" opens it at every start.
    void laterStarts()
    {
        const QVariantMap settings{{QStringLiteral("app.language"), QStringLiteral("vi")}};
        bool stored = false;
        {
            UiHost host(m_x, {QStringLiteral("allow"), settings, std::nullopt, {}});
            QVERIFY(host.waitForReady());
            QVERIFY(host.waitFor(guideShown));
            // Escape closes it, as the close button does, and it counts as read.
            QVERIFY(!host.focusMainWindow().isEmpty());
            QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
            QVERIFY(host.waitFor([](const QJsonObject &state) { return !guideAsked(state); }));
            QCOMPARE(host.quit(), 0);
            stored = seen(host);
        }
        QCOMPARE(stored, true);
        QVariantMap later = settings;
        later.insert(QStringLiteral("quickGuideSeen"), stored);
        {
            UiHost host(m_x, {QStringLiteral("allow"), later, std::nullopt, {}});
            QVERIFY(host.waitForReady());
            // The root view is on screen, so it has decided: no guide asked, and none waiting
            // for its moment.
            QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("tab")).isString(); }));
            const QJsonObject state = host.ask(QStringLiteral("state"));
            QVERIFY(!guideAsked(state));
            QVERIFY(!state.value(QLatin1String("router")).toObject().value(QLatin1String("guideWaiting")).toBool(true));
            QVERIFY(!state.contains(QLatin1String("guide")));
            QCOMPARE(host.quit(), 0);
        }
        {
            UiHost host(m_x, {QStringLiteral("allow"), later, std::nullopt, {QStringLiteral("-guide")}});
            QVERIFY(host.waitForReady());
            QVERIFY(host.waitFor(guideShown));
            QCOMPARE(guideOf(host.ask(QStringLiteral("state"))).value(QLatin1String("page")).toInt(-1), 0);
            QCOMPARE(host.quit(), 0);
        }
    }

    // A shot is of the window at rest: asked at once after "Tiếp" set off the slide to the
    // second page (and the sheet's own fade may still run), it is the same picture as one
    // taken after the host said nothing moves any more.
    void shotWaitsForTheWindowToRest()
    {
        UiHost host(m_x, {QStringLiteral("allow"), {{QStringLiteral("app.language"), QStringLiteral("vi")}}, std::nullopt, {}});
        QVERIFY(host.waitForReady());
        QVERIFY(host.waitFor(guideShown));
        QCOMPARE(host.ask(QStringLiteral("click guide.next")).value(QLatin1String("ok")).toBool(), true);
        QTemporaryDir pictures;
        const QString during = pictures.filePath(QStringLiteral("during.png"));
        const QString after = pictures.filePath(QStringLiteral("after.png"));
        QCOMPARE(host.ask(QStringLiteral("shot ") + during).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.settle());
        QCOMPARE(guideOf(host.ask(QStringLiteral("state"))).value(QLatin1String("page")).toInt(), 1);
        QCOMPARE(host.ask(QStringLiteral("shot ") + after).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(!QImage(after).isNull());
        QVERIFY(QImage(during) == QImage(after));
        QCOMPARE(host.quit(), 0);
    }

private:
    // The agents page's button: the home dialog answered with the throwaway home (Claude Code
    // installed), cy installed into its ~/.local/bin without a dialog; the label takes the
    // button's place on the same page.
    void connectAgents(UiHost &host, const QString &theme, const QString &language)
    {
        QCOMPARE(guideOf(host.ask(QStringLiteral("state"))).value(QLatin1String("agent")).toObject().value(QLatin1String("connected")).toBool(true),
                 false);
        QCOMPARE(host.ask(QStringLiteral("dialog-answer folder ") + m_home).value(QLatin1String("ok")).toBool(), true);
        QCOMPARE(host.ask(QStringLiteral("click guide.connectAgents")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(host.waitFor([](const QJsonObject &state) {
            const QJsonObject agent = guideOf(state).value(QLatin1String("agent")).toObject();
            return agent.value(QLatin1String("connected")).toBool() && !agent.value(QLatin1String("busy")).toBool();
        }));
        const QJsonObject state = host.ask(QStringLiteral("state"));
        QCOMPARE(guideOf(state).value(QLatin1String("page")).toInt(), 2);
        QCOMPARE(guideOf(state).value(QLatin1String("agent")).toObject().value(QLatin1String("label")).toString(),
                 language == QLatin1String("vi") ? QStringLiteral("Đã kết nối Claude Code") : QStringLiteral("Connected Claude Code"));
        QVERIFY(QFile::exists(m_home + QStringLiteral("/.claude/CLAUDE.md")));
        QVERIFY(QFileInfo(m_home + QStringLiteral("/.local/bin/cy")).isExecutable());
        takeShot(host, QStringLiteral("guide-3-connected"), theme, language);
    }

    static bool seen(const UiHost &host)
    {
        return UserDefaults(host.root() + QStringLiteral("/config/settings.json")).boolOrDefault(QStringLiteral("quickGuideSeen"), false);
    }

    XvfbServer m_x;
    QString m_home;
};

QTEST_GUILESS_MAIN(TestQuickGuideE2E)

#include "tst_quick_guide_e2e.moc"
