// Team invitations end to end: two UI test hosts of two people (made and signed in with
// rovudova-cloud) on one cloud database. Anna opens her team's sheet, opens the form by
// contact from the header menu, types Bao's e-mail and presses "Mời": Bao's row waits for
// acceptance with 7 days left and the result area names him. "Gửi qua Mail" and "Tin nhắn"
// reach the host's recording composer with the mailto: and sms: links; "Chép link" puts the
// share link on the clipboard, which xclip reads and Bao's host sees (its invitation card).
// Bao joins with it as the card does and opens the team from his list; Anna's sheet, opened
// again, shows him accepted as a member. Screenshots into build/tests/uishots/team-invite-*.png.

#include "UiHost.h"

#include "../XClip.h"
#include "CloudTool.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

namespace {

QJsonObject teamsOf(const QJsonObject &state) { return state.value(QLatin1String("teams")).toObject(); }
QJsonObject sheetOf(const QJsonObject &state) { return teamsOf(state).value(QLatin1String("sheet")).toObject(); }
QJsonObject inviteOf(const QJsonObject &state) { return sheetOf(state).value(QLatin1String("invite")).toObject(); }

// "name|detail|role|pending" of the sheet's member rows after the owner's.
QStringList otherMembers(const QJsonObject &state)
{
    QStringList out;
    const QJsonArray rows = sheetOf(state).value(QLatin1String("members")).toArray();
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        out.append(row.value(QLatin1String("name")).toString() + QLatin1Char('|') + row.value(QLatin1String("detail")).toString()
                   + QLatin1Char('|') + row.value(QLatin1String("role")).toString() + QLatin1Char('|')
                   + (row.value(QLatin1String("pending")).toBool() ? QStringLiteral("pending") : QStringLiteral("accepted")));
    }
    return out;
}

// Both hosts' windows share one X server with no window manager: the one acted on or shot is
// raised above the other first. Its X id, empty when not found.
QByteArray toFront(UiHost &host)
{
    const QByteArray window = host.focusMainWindow();
    if (window.isEmpty() || !host.xdotool({QStringLiteral("windowraise"), QString::fromLatin1(window)}))
        return {};
    return window;
}

bool located(UiHost &host, const QString &name)
{
    return QTest::qWaitFor([&] { return !host.ask(QStringLiteral("locate ") + name).contains(QLatin1String("error")); }, 10000);
}

} // namespace

class TestTeamInvitationsE2E : public QObject {
    Q_OBJECT

    XvfbServer m_x;

    // The settled window, as the user sees it.
    void shot(UiHost &host, const QString &name, const QString &theme, const QString &language)
    {
        QVERIFY(!toFront(host).isEmpty());
        takeShot(host, QStringLiteral("team-invite-") + name, theme, language);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }

    void inviteByEmailThenJoinWithTheCopiedLink_data() { addThemeAndLanguageRows(); }

    void inviteByEmailThenJoinWithTheCopiedLink()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        const bool vi = language == QLatin1String("vi");
        AnnaAndBao people;
        QVERIFY(people.start(m_x, theme, language));
        UiHost &anna = *people.anna;
        UiHost &bao = *people.bao;

        QCOMPARE(anna.ask(QStringLiteral("cloud create-team Backend")).value(QLatin1String("ok")).toBool(), true);
        const QString team = teamKey(anna.ask(QStringLiteral("cloud")), QStringLiteral("Backend"));
        QVERIFY(!team.isEmpty());
        const QByteArray annaWindow = toFront(anna);
        QVERIFY(!annaWindow.isEmpty());
        QVERIFY(located(anna, QStringLiteral("teams.row.") + team));
        QCOMPARE(anna.ask(QStringLiteral("click teams.row.") + team).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(anna.waitFor([](const QJsonObject &state) {
            const QJsonObject invite = inviteOf(state);
            return !sheetOf(state).value(QLatin1String("loading")).toBool(true) && invite.value(QLatin1String("canOpenShareSheet")).toBool()
                   && invite.value(QLatin1String("inviteDays")).toInt() == 7 && !invite.value(QLatin1String("form")).toBool(true);
        }));
        shot(anna, QStringLiteral("section"), theme, language);

        // The header menu's "Thêm bằng email, tự gửi link" opens the form.
        QCOMPARE(anna.ask(QStringLiteral("click teamSheet.headerMenu")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(located(anna, QStringLiteral("teamSheet.header.invite")));
        QCOMPARE(anna.ask(QStringLiteral("click teamSheet.header.invite")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(anna.waitFor([](const QJsonObject &state) { return inviteOf(state).value(QLatin1String("form")).toBool(); }));

        // Bao's e-mail typed into the field; "Mời" turns on.
        QVERIFY(!toFront(anna).isEmpty());
        QVERIFY(anna.clickInto(annaWindow, QStringLiteral("teamSheet.contact")));
        QCOMPARE(anna.ask(QStringLiteral("type bao@example.org")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(anna.waitFor([](const QJsonObject &state) {
            const QJsonObject invite = inviteOf(state);
            return invite.value(QLatin1String("contact")).toString() == QLatin1String("bao@example.org")
                   && invite.value(QLatin1String("canInvite")).toBool();
        }));
        shot(anna, QStringLiteral("form"), theme, language);

        // Invited: the field empties, the result area names him, his row waits with 7 days left.
        QCOMPARE(anna.ask(QStringLiteral("click teamSheet.sendInvite")).value(QLatin1String("ok")).toBool(), true);
        const QString pending = vi ? QStringLiteral("Chờ chấp nhận · còn 7 ngày") : QStringLiteral("Awaiting acceptance · 7 days left");
        const QString member = vi ? QStringLiteral("Thành viên") : QStringLiteral("Member");
        QVERIFY(anna.waitFor([&](const QJsonObject &state) {
            const QStringList others = otherMembers(state);
            return others.size() == 1 && others.first().endsWith(QLatin1Char('|') + pending + QLatin1Char('|') + member + QStringLiteral("|pending"))
                   && !inviteOf(state).value(QLatin1String("lastInvite")).toObject().isEmpty();
        }));
        const QJsonObject invite = inviteOf(anna.ask(QStringLiteral("state")));
        QCOMPARE(sheetOf(anna.ask(QStringLiteral("state"))).value(QLatin1String("error")).toString(), QString());
        QCOMPARE(invite.value(QLatin1String("contact")).toString(), QString());
        QCOMPARE(invite.value(QLatin1String("role")).toString(), QStringLiteral("member"));
        const QJsonObject last = invite.value(QLatin1String("lastInvite")).toObject();
        QCOMPARE(last.value(QLatin1String("contact")).toString(), QStringLiteral("bao@example.org"));
        QCOMPARE(last.value(QLatin1String("label")).toString(),
                 vi ? QStringLiteral("Đã thêm bao@example.org · Thành viên") : QStringLiteral("Added bao@example.org · Member"));
        const QString link = last.value(QLatin1String("link")).toString();
        QVERIFY2(link.startsWith(QLatin1String("https://cloud.rovudova.invalid/share/")), qPrintable(link));
        QVERIFY(located(anna, QStringLiteral("teamSheet.copyLink")));
        shot(anna, QStringLiteral("result"), theme, language);

        // "Gửi qua Mail", then "Tin nhắn": the composer gets a mailto: and an sms: link to him,
        // the invitation text with the share link as their body.
        QCOMPARE(anna.ask(QStringLiteral("click teamSheet.sendMail")).value(QLatin1String("ok")).toBool(), true);
        QCOMPARE(anna.ask(QStringLiteral("click teamSheet.sendMessage")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(anna.waitFor([](const QJsonObject &state) { return state.value(QLatin1String("composed")).toArray().size() == 2; }));
        const QJsonArray composed = anna.ask(QStringLiteral("state")).value(QLatin1String("composed")).toArray();
        const QJsonObject mail = composed.at(0).toObject();
        QCOMPARE(mail.value(QLatin1String("service")).toString(), QStringLiteral("mail"));
        QCOMPARE(mail.value(QLatin1String("recipient")).toString(), QStringLiteral("bao@example.org"));
        QCOMPARE(mail.value(QLatin1String("subject")).toString(),
                 vi ? QStringLiteral("Mời vào nhóm Backend trên Rovudova") : QStringLiteral("Invitation to the team Backend on Rovudova"));
        QVERIFY2(mail.value(QLatin1String("body")).toString().contains(link), qPrintable(mail.value(QLatin1String("body")).toString()));
        const QUrl mailto(mail.value(QLatin1String("link")).toString());
        QCOMPARE(mailto.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mailto.path(), QStringLiteral("bao@example.org"));
        const QJsonObject message = composed.at(1).toObject();
        QCOMPARE(message.value(QLatin1String("service")).toString(), QStringLiteral("message"));
        QCOMPARE(message.value(QLatin1String("recipient")).toString(), QStringLiteral("bao@example.org"));
        QCOMPARE(message.value(QLatin1String("subject")).toString(), QString());
        QCOMPARE(message.value(QLatin1String("body")).toString(), mail.value(QLatin1String("body")).toString());
        QVERIFY(message.value(QLatin1String("link")).toString().startsWith(QLatin1String("sms:bao@example.org?body=")));
        // Nothing fell back to the clipboard with a toast.
        QCOMPARE(anna.ask(QStringLiteral("state")).value(QLatin1String("toast")), QJsonValue());

        // "Chép link": the link alone, plainly, on the clipboard.
        QCOMPARE(anna.ask(QStringLiteral("click teamSheet.copyLink")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(QTest::qWaitFor([&] { return XClip::pasted({}, m_x.environment()) == link.toUtf8(); }, 10000));
        shot(anna, QStringLiteral("copied"), theme, language);

        // Bao's host sees the link on the clipboard: its watcher offers the invitation card, in a
        // window of its own, and he joins as the card does (through the router), then opens the
        // team from his teams tab.
        QVERIFY(bao.waitFor([](const QJsonObject &state) {
            const QJsonObject panel = state.value(QLatin1String("suggestionPanel")).toObject();
            return panel.value(QLatin1String("visible")).toBool() && panel.value(QLatin1String("card")).toString() == QLatin1String("teamInvite");
        }));
        const QJsonObject joined = bao.ask(QStringLiteral("cloud join ") + link);
        QVERIFY2(joined.value(QLatin1String("ok")).toBool(), qPrintable(joined.value(QLatin1String("error")).toString()));
        QCOMPARE(joined.value(QLatin1String("name")).toString(), QStringLiteral("Backend"));
        // Her team under his key for it (its owner's name before the zone's).
        const QString joinedTeam = teamKey(bao.ask(QStringLiteral("cloud")), QStringLiteral("Backend"));
        QVERIFY(!joinedTeam.isEmpty());
        QVERIFY(located(bao, QStringLiteral("teams.row.") + joinedTeam));
        QCOMPARE(bao.ask(QStringLiteral("click teams.row.") + joinedTeam).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(QTest::qWaitFor([&] {
            const QJsonObject state = bao.ask(QStringLiteral("state"));
            return sheetOf(state).value(QLatin1String("team")).toString() == joinedTeam && !sheetOf(state).value(QLatin1String("loading")).toBool(true);
        }, 20000));
        // A member sees no invitation section.
        QVERIFY(!sheetOf(bao.ask(QStringLiteral("state"))).contains(QLatin1String("invite")));
        QVERIFY(bao.ask(QStringLiteral("locate teamSheet.invite")).contains(QLatin1String("error")));
        shot(bao, QStringLiteral("joined"), theme, language);

        // Anna closes her sheet and opens it again: Bao has accepted, a member.
        QVERIFY(!toFront(anna).isEmpty());
        QCOMPARE(anna.ask(QStringLiteral("click sheetHeader.close")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(anna.waitFor([](const QJsonObject &state) { return !teamsOf(state).contains(QLatin1String("sheet")); }));
        QVERIFY(located(anna, QStringLiteral("teams.row.") + team));
        QCOMPARE(anna.ask(QStringLiteral("click teams.row.") + team).value(QLatin1String("ok")).toBool(), true);
        const QString baoName = vi ? QStringLiteral("Tran Bao") : QStringLiteral("Bao Tran");
        QVERIFY(anna.waitFor([&](const QJsonObject &state) {
            return !sheetOf(state).value(QLatin1String("loading")).toBool(true)
                   && otherMembers(state) == QStringList{baoName + QStringLiteral("|bao@example.org|") + member + QStringLiteral("|accepted")};
        }));
        // A new sheet: no form, no result.
        QCOMPARE(inviteOf(anna.ask(QStringLiteral("state"))).value(QLatin1String("lastInvite")).toObject(), QJsonObject());
        shot(anna, QStringLiteral("accepted"), theme, language);

        QCOMPARE(bao.quit(), 0);
        QCOMPARE(anna.quit(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTeamInvitationsE2E)
#include "tst_team_invitations_e2e.moc"
