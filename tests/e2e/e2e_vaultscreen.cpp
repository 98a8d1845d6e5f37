// The vault screen in the application's window, driven through the UI test host on a private
// X server with real clicks and key presses (xdotool): the wide layout's list and detail, the
// narrow layout's pages and Alt+Left, keys opened from another tab, and the filter popover.
// Screenshots of each step land in build/tests/uishots/ for a person to look at.

#include "../uihost/UiHost.h"

#include "Model/Secret.h"
#include "Model/Team.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>

namespace {

Secret key(const QString &name, const QString &envName, const QString &value, bool favorite = false,
           std::optional<QString> team = std::nullopt)
{
    Secret s;
    s.id = QUuid::createUuid();
    s.name = name;
    s.envName = envName;
    s.kind = SecretKind::apiKey;
    s.value = value;
    s.isFavorite = favorite;
    s.team = std::move(team);
    return s;
}

VaultFile seeded()
{
    VaultFile vault;
    Team team;
    team.zoneName = QStringLiteral("zone-a");
    team.ownerName = QStringLiteral("owner");
    team.name = QStringLiteral("Nhóm Backend");
    team.isOwner = true;
    team.canEdit = true;
    vault.teams = QList<Team>{team};
    // Made-up values of the right shapes (fake keys).
    vault.items = {key(QStringLiteral("OpenAI prod"), QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-proj-FAKEfakeFAKEfake0001")),
                   key(QStringLiteral("Stripe live"), QStringLiteral("STRIPE_SECRET_KEY"), QStringLiteral("sk_live_FAKEfakeFAKEfake0002"),
                       false, QStringLiteral("owner/zone-a")),
                   key(QStringLiteral("Slack bot"), QStringLiteral("SLACK_BOT_TOKEN"), QStringLiteral("xoxb-FAKEfakeFAKEfake0003")),
                   key(QStringLiteral("GitHub deploy"), QStringLiteral("GITHUB_TOKEN"), QStringLiteral("ghp_FAKEfakeFAKEfake0004"), true)};
    return vault;
}

QJsonObject vaultOf(const QJsonObject &state) { return state.value(QLatin1String("vault")).toObject(); }

QString shotPath(const QString &name)
{
    QDir().mkpath(QStringLiteral(UISHOTS_DIR));
    return QStringLiteral(UISHOTS_DIR "/vaultscreen-") + name + QStringLiteral(".png");
}

} // namespace

class TestVaultScreenE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }
    void screenByMouseAndKeyboard();

private:
    // A click in the middle of the shown item of that name ("NAME#N": the N-th).
    bool click(UiHost &host, const QByteArray &window, const QString &name)
    {
        const QJsonObject item = host.ask(QStringLiteral("locate ") + name);
        if (item.contains(QLatin1String("error")))
            return false;
        return host.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(window),
                             QString::number(int(item.value(QLatin1String("x")).toDouble() + item.value(QLatin1String("width")).toDouble() / 2)),
                             QString::number(int(item.value(QLatin1String("y")).toDouble() + item.value(QLatin1String("height")).toDouble() / 2)),
                             QStringLiteral("click"), QStringLiteral("1")});
    }
    bool shot(UiHost &host, const QString &name)
    {
        // The shot waits for the pages' and the popover's transitions to end.
        return host.ask(QStringLiteral("shot ") + shotPath(name)).value(QLatin1String("ok")).toBool();
    }

    XvfbServer m_x;
};

void TestVaultScreenE2E::screenByMouseAndKeyboard()
{
    const QVariantMap settings{{QStringLiteral("quickGuideSeen"), true}, {QStringLiteral("app.language"), QStringLiteral("vi")}};
    UiHost host(m_x, {QStringLiteral("allow"), settings, seeded(), {}});
    QVERIFY(host.waitForReady());
    QVERIFY(host.ask(QStringLiteral("resize 1280 800")).value(QLatin1String("ok")).toBool());
    const QByteArray window = host.focusMainWindow();
    QVERIFY(!window.isEmpty());

    // Wide: the list and the first key's detail (the favourite stands first).
    QVERIFY(host.waitFor([](const QJsonObject &state) { return jsonStrings(vaultOf(state).value(QLatin1String("rows"))).size() == 4; }));
    QJsonObject vault = vaultOf(host.ask(QStringLiteral("state")));
    QCOMPARE(vault.value(QLatin1String("layout")).toString(), QStringLiteral("wide"));
    QCOMPARE(vault.value(QLatin1String("columnWidth")).toDouble(), 440.0);
    const QStringList rows = jsonStrings(vault.value(QLatin1String("rows")));
    QCOMPARE(rows.first(), QStringLiteral("GitHub deploy"));
    QCOMPARE(vault.value(QLatin1String("detail")).toString(), QStringLiteral("GitHub deploy"));
    QVERIFY(shot(host, QStringLiteral("wide")));

    // A click on another row shows its detail.
    QVERIFY(click(host, window, QStringLiteral("rowButton#3")));
    QVERIFY(host.waitFor([&](const QJsonObject &state) {
        return vaultOf(state).value(QLatin1String("detail")).toString() == rows.at(2);
    }));
    QVERIFY(shot(host, QStringLiteral("wide-other")));

    // Narrow: the list alone; a click pushes the page, Alt+Left pops it.
    QVERIFY(host.ask(QStringLiteral("resize 700 800")).value(QLatin1String("ok")).toBool());
    vault = vaultOf(host.ask(QStringLiteral("state")));
    QCOMPARE(vault.value(QLatin1String("layout")).toString(), QStringLiteral("narrow"));
    QVERIFY(jsonStrings(vault.value(QLatin1String("path"))).isEmpty());
    QVERIFY(vault.value(QLatin1String("detail")).isNull());
    QVERIFY(shot(host, QStringLiteral("narrow")));
    QVERIFY(click(host, window, QStringLiteral("rowButton#2")));
    QVERIFY(host.waitFor([&](const QJsonObject &state) {
        return jsonStrings(vaultOf(state).value(QLatin1String("path"))) == QStringList{rows.at(1)};
    }));
    QCOMPARE(vaultOf(host.ask(QStringLiteral("state"))).value(QLatin1String("detail")).toString(), rows.at(1));
    QVERIFY(shot(host, QStringLiteral("narrow-detail")));
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+Left")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return jsonStrings(vaultOf(state).value(QLatin1String("path"))).isEmpty(); }));

    // Opened from another tab, twice: that key's page each time.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+3")}));
        QVERIFY(host.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("tab")).toString() == QLatin1String("safety"); }));
        QVERIFY(host.ask(QStringLiteral("open SLACK_BOT_TOKEN")).value(QLatin1String("ok")).toBool());
        QVERIFY2(host.waitFor([](const QJsonObject &state) {
                     return state.value(QLatin1String("tab")).toString() == QLatin1String("vault")
                            && jsonStrings(vaultOf(state).value(QLatin1String("path"))) == QStringList{QStringLiteral("Slack bot")};
                 }),
                 qPrintable(QString::number(round)));
        QVERIFY(host.ask(QStringLiteral("state")).value(QLatin1String("router")).toObject().value(QLatin1String("selectedSecret")).isNull());
    }
    QVERIFY(shot(host, QStringLiteral("narrow-opened")));
    QVERIFY(click(host, window, QStringLiteral("backButton")));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return jsonStrings(vaultOf(state).value(QLatin1String("path"))).isEmpty(); }));

    // The filter popover: opened by a click once the page has gone, a team chosen; it stays
    // open with its chip.
    QVERIFY(host.settle());
    QVERIFY(click(host, window, QStringLiteral("filterButton")));
    QVERIFY(host.waitFor([](const QJsonObject &state) { return vaultOf(state).value(QLatin1String("filterOpen")).toBool(); }));
    QVERIFY(host.settle());
    // The seven kinds, "Mọi kho", "Cá nhân", then the team.
    QVERIFY(click(host, window, QStringLiteral("filterRow#10")));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return jsonStrings(vaultOf(state).value(QLatin1String("chips"))) == QStringList{QStringLiteral("Nhóm Backend")};
    }));
    vault = vaultOf(host.ask(QStringLiteral("state")));
    QVERIFY(vault.value(QLatin1String("filterOpen")).toBool());
    QCOMPARE(vault.value(QLatin1String("scope")).toString(), QStringLiteral("owner/zone-a"));
    QCOMPARE(jsonStrings(vault.value(QLatin1String("rows"))), QStringList{QStringLiteral("Stripe live")});
    QVERIFY(shot(host, QStringLiteral("filter")));
    QCOMPARE(host.quit(), 0);
}

QTEST_GUILESS_MAIN(TestVaultScreenE2E)

#include "e2e_vaultscreen.moc"
