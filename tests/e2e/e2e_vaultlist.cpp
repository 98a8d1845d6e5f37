// The vault list in the application's window, driven through the UI test host on a private X
// server with real key presses (xdotool): the menu's Ctrl+N, a suggestion's banner, and the
// rows narrowing at each key typed into the search field.

#include "../uihost/UiHost.h"

#include "Model/Secret.h"

#include <QJsonArray>
#include <QTest>

namespace {

Secret key(const QString &name, const QString &envName, const QString &value)
{
    Secret s;
    s.id = QUuid::createUuid();
    s.name = name;
    s.envName = envName;
    s.kind = SecretKind::apiKey;
    s.value = value;
    return s;
}

VaultFile fourKeys()
{
    VaultFile vault;
    // Made-up values of the right shapes (fake keys).
    vault.items = {key(QStringLiteral("OpenAI prod"), QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-proj-FAKEfakeFAKEfake0001")),
                   key(QStringLiteral("Stripe live"), QStringLiteral("STRIPE_SECRET_KEY"), QStringLiteral("sk_live_FAKEfakeFAKEfake0002")),
                   key(QStringLiteral("Slack bot"), QStringLiteral("SLACK_BOT_TOKEN"), QStringLiteral("xoxb-FAKEfakeFAKEfake0003")),
                   key(QStringLiteral("GitHub deploy"), QStringLiteral("GITHUB_TOKEN"), QStringLiteral("ghp_FAKEfakeFAKEfake0004"))};
    vault.teams = QList<Team>();
    return vault;
}

QJsonObject vaultOf(const QJsonObject &state) { return state.value(QLatin1String("vault")).toObject(); }

QStringList rowsOf(const QJsonObject &state)
{
    QStringList names;
    for (const QJsonValue &name : vaultOf(state).value(QLatin1String("rows")).toArray())
        names.append(name.toString());
    return names;
}

} // namespace

class TestVaultListE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }
    void listByKeyboard();

private:
    XvfbServer m_x;
};

void TestVaultListE2E::listByKeyboard()
{
    const QVariantMap settings{{QStringLiteral("quickGuideSeen"), true}, {QStringLiteral("app.language"), QStringLiteral("vi")}};
    UiHost host(m_x, {QStringLiteral("allow"), settings, fourKeys(), {}});
    QVERIFY(host.waitForReady());
    QVERIFY(host.waitFor([](const QJsonObject &state) { return rowsOf(state).size() == 4; }));
    QCOMPARE(vaultOf(host.ask(QStringLiteral("state"))).value(QLatin1String("content")).toString(), QStringLiteral("rows"));

    const QByteArray window = host.focusMainWindow();
    QVERIFY(!window.isEmpty());

    // A key found elsewhere shows in its banner.
    QVERIFY(host.ask(QStringLiteral("suggest {\"text\": \"ghp_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\", \"origin\": \"agent:claude\"}"))
                .value(QLatin1String("ok")).toBool());
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return vaultOf(state).value(QLatin1String("suggestionBanner")).toString() == QStringLiteral("claude đề nghị lưu GitHub");
    }));

    // Into the search field, then one key at a time: the rows follow each.
    // Typed only once the field has the click's focus.
    QVERIFY(host.clickInto(window, QStringLiteral("searchInput")));
    const struct {
        const char *key;
        QString query;
        QStringList rows;
    } steps[] = {
        {"s", QStringLiteral("s"), {QStringLiteral("Stripe live"), QStringLiteral("Slack bot")}},
        {"l", QStringLiteral("sl"), {QStringLiteral("Slack bot")}},
        {"BackSpace", QStringLiteral("s"), {QStringLiteral("Stripe live"), QStringLiteral("Slack bot")}},
        {"BackSpace", QString(), {QStringLiteral("OpenAI prod"), QStringLiteral("Stripe live"), QStringLiteral("Slack bot"),
                                  QStringLiteral("GitHub deploy")}},
    };
    for (const auto &step : steps) {
        QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromLatin1(step.key)}));
        QVERIFY2(host.waitFor([&](const QJsonObject &state) {
                     return vaultOf(state).value(QLatin1String("query")).toString() == step.query;
                 }),
                 step.key);
        QStringList expected = step.rows;
        const QStringList rows = rowsOf(host.ask(QStringLiteral("state")));
        // The store's order: the newest first, whatever the seed's order.
        std::sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
            return rows.indexOf(a) < rows.indexOf(b);
        });
        QCOMPARE(rows, expected);
    }

    // The window menu's Ctrl+N makes one request; the list adds no second shortcut.
    QCOMPARE(host.ask(QStringLiteral("state")).value(QLatin1String("router")).toObject().value(QLatin1String("quickSaveRequests")).toInt(), 0);
    QVERIFY(host.xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+n")}));
    QVERIFY(host.waitFor([](const QJsonObject &state) {
        return state.value(QLatin1String("router")).toObject().value(QLatin1String("quickSave")).isObject();
    }));
    QVERIFY(host.xsync());
    QCOMPARE(host.ask(QStringLiteral("state")).value(QLatin1String("router")).toObject().value(QLatin1String("quickSaveRequests")).toInt(), 1);
    QCOMPARE(host.quit(), 0);
}

QTEST_GUILESS_MAIN(TestVaultListE2E)

#include "e2e_vaultlist.moc"
