// The teams tab end to end: two UI test hosts of two people on one cloud database. The first
// (the login's local account) creates "Prod" through the create sheet (click, typed name,
// Return): listed as owner, its sheet asked for, its "team-…" zone and share in the store. The
// second (a user made with rovudova-cloud, its data folder signed in to it) starts with that
// link on the clipboard, copied by xclip: the join field holds it, and joining, as a person
// nobody invited, ends with the message of the uninvited code.

#include "UiHost.h"

#include "../XClip.h"
#include "CloudTool.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

QJsonObject teamsOf(const QJsonObject &state) { return state.value(QLatin1String("teams")).toObject(); }

// "name|detail" of each row of the teams screen.
QStringList rows(const QJsonObject &state)
{
    QStringList out;
    for (const QJsonValue &row : teamsOf(state).value(QLatin1String("teams")).toArray())
        out.append(row.toObject().value(QLatin1String("name")).toString() + QLatin1Char('|')
                   + row.toObject().value(QLatin1String("detail")).toString());
    return out;
}

} // namespace

class TestTeamsE2E : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }

    void createThenJoinAsAnotherUser_data() { addThemeAndLanguageRows(); }

    void createThenJoinAsAnotherUser()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        const bool vi = language == QLatin1String("vi");
        QTemporaryDir cloud;
        const QString store = cloud.filePath(QStringLiteral("cloud.sqlite"));
        const QStringList arguments{QStringLiteral("-tab"), QStringLiteral("teams")};

        UiHost anna(m_x, UiHost::cloudOptions(store, theme, language, std::nullopt, arguments));
        QVERIFY(anna.waitForReady());
        QVERIFY(anna.waitFor([](const QJsonObject &state) { return syncIdle(state) && state.contains(QLatin1String("teams")); }));
        QVERIFY(rows(anna.ask(QStringLiteral("state"))).isEmpty());
        takeShot(anna, QStringLiteral("teams-empty"), theme, language);

        // "Tạo nhóm", the name typed into the field the sheet focuses, Return.
        QVERIFY(!anna.focusMainWindow().isEmpty());
        QCOMPARE(anna.ask(QStringLiteral("click teams.create")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(QTest::qWaitFor([&] {
            return anna.ask(QStringLiteral("locate createTeam.name")).value(QLatin1String("focused")).toBool();
        }, 10000));
        QCOMPARE(anna.ask(QStringLiteral("type Prod")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(anna.waitFor([](const QJsonObject &state) {
            return teamsOf(state).value(QLatin1String("createSheet")).toObject().value(QLatin1String("name")).toString()
                   == QLatin1String("Prod");
        }));
        takeShot(anna, QStringLiteral("teams-create"), theme, language);
        QVERIFY(anna.xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        const QString owner = vi ? QStringLiteral("Prod|Chủ nhóm · 0 key") : QStringLiteral("Prod|Owner · 0 keys");
        QVERIFY(anna.waitFor([&](const QJsonObject &state) {
            const QJsonObject teams = teamsOf(state);
            return rows(state) == QStringList{owner} && teams.value(QLatin1String("createSheet")).isNull()
                && teams.value(QLatin1String("openName")).toString() == QLatin1String("Prod");
        }));
        takeShot(anna, QStringLiteral("teams-created"), theme, language);

        const QString link = anna.ask(QStringLiteral("cloud link Prod")).value(QLatin1String("link")).toString();
        QVERIFY2(link.startsWith(QLatin1String("https://cloud.rovudova.invalid/share/")), qPrintable(link));

        // The store holds the team's zone in the one user's database, shared under its name.
        const CloudToolRun dump = cloudTool({QStringLiteral("--db"), store, QStringLiteral("dump")});
        QCOMPARE(dump.exitCode, 0);
        const QStringList lines = dump.output.split(QLatin1Char('\n'));
        QStringList users;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("user ")))
                users.append(line.section(QLatin1Char(' '), 1, 1));
        }
        QCOMPARE(users.size(), 1);
        const QRegularExpression teamZone(QStringLiteral("zone %1/team-\\S+ seq=\\d+").arg(QRegularExpression::escape(users.first())));
        // indexOf matches a whole line.
        const qsizetype zone = lines.indexOf(teamZone);
        QVERIFY2(zone >= 0, qPrintable(dump.output));
        QCOMPARE(lines.value(zone + 1), QStringLiteral("  share title=\"Prod\""));

        // Another person, whose computer the store knows as theirs.
        const CloudToolRun made = cloudTool({QStringLiteral("--db"), store, QStringLiteral("create-user"), QStringLiteral("--given"),
                                        QStringLiteral("Bao"), QStringLiteral("--email"), QStringLiteral("bao@example.invalid")});
        QCOMPARE(made.exitCode, 0);
        const QString bao = made.output.trimmed();
        QVERIFY(!bao.isEmpty());
        int signedIn = -1;
        UiHost::Options options = UiHost::cloudOptions(store, theme, language, std::nullopt, arguments);
        options.prepare = [&](const QString &dataDir, const QString &) {
            QDir().mkpath(dataDir);
            signedIn = cloudTool({QStringLiteral("--db"), store, QStringLiteral("sign-in"), QStringLiteral("--data-dir"), dataDir, bao})
                           .exitCode;
        };
        // The link was copied elsewhere (an e-mail) before the screen shows.
        XClip::Copy copied(link.toUtf8() + '\n', {}, m_x.environment());
        QVERIFY(QTest::qWaitFor([&] { return XClip::pasted({}, m_x.environment()) == link.toUtf8() + '\n'; }, 10000));
        UiHost second(m_x, options);
        QCOMPARE(signedIn, 0);
        QVERIFY(second.waitForReady());
        QVERIFY(second.waitFor([&](const QJsonObject &state) {
            const QJsonObject teams = teamsOf(state);
            return syncIdle(state) && teams.value(QLatin1String("inviteLink")).toString() == link
                && teams.value(QLatin1String("joinEnabled")).toBool();
        }));
        QCOMPARE(second.ask(QStringLiteral("cloud")).value(QLatin1String("account")).toObject().value(QLatin1String("signedIn")).toBool(),
                 true);
        QVERIFY(rows(second.ask(QStringLiteral("state"))).isEmpty());
        takeShot(second, QStringLiteral("teams-link"), theme, language);

        QCOMPARE(second.ask(QStringLiteral("click teams.join")).value(QLatin1String("ok")).toBool(), true);
        const QString refused = vi
            ? QStringLiteral("Lời mời này dành cho tài khoản khác. Mở link bằng email / số điện thoại được mời.")
            : QStringLiteral("This invitation is for another account. Open the link with the invited email / phone number.");
        QVERIFY(second.waitFor([&](const QJsonObject &state) {
            const QJsonObject teams = teamsOf(state);
            return !teams.value(QLatin1String("joining")).toBool() && teams.value(QLatin1String("joinError")).toString() == refused;
        }));
        const QJsonObject after = teamsOf(second.ask(QStringLiteral("state")));
        QCOMPARE(after.value(QLatin1String("inviteLink")).toString(), link);
        QCOMPARE(after.value(QLatin1String("open")).toString(), QString());
        takeShot(second, QStringLiteral("teams-join-refused"), theme, language);

        QCOMPARE(second.quit(), 0);
        QCOMPARE(anna.quit(), 0);
    }

private:
    XvfbServer m_x;
};

QTEST_GUILESS_MAIN(TestTeamsE2E)
#include "tst_teams_e2e.moc"
