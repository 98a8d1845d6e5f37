// The team sheet end to end: two UI test hosts of two people (made and signed in with
// rovudova-cloud) on one cloud database. Anna owns "Backend" with two keys and invites Bao,
// who types the link into the join field of his teams screen and joins. Anna opens the team's
// sheet from her list, removes Bao through his row's menu and the confirmation; the rotation
// checklist opens for both keys; one is rotated through the rotate sheet (the new value copied
// by xclip) and its row turns "rotated". Bao's host then no longer lists the team. Anna closes
// the checklist, opens the rename row from the header's menu and saves, and deletes the team
// through the footer and its confirmation. Each state of the sheets is shot into
// build/tests/uishots/team-sheet-*.png.

#include "UiHost.h"

#include "../XClip.h"
#include "CloudTool.h"
#include "Model/Fingerprint.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>

namespace {

// Values made up for the test.
const QString kOpenAI = QStringLiteral("sk-proj-FAKEoldOLDfakeOLDfakeOLDfake00001111");
const QString kRotated = QStringLiteral("sk-proj-FAKEnewNEWfakeNEWfakeNEWfake22223333");
const QString kDatabase = QStringLiteral("postgres://FAKE-user@db.invalid/app");

QJsonObject teamsOf(const QJsonObject &state) { return state.value(QLatin1String("teams")).toObject(); }
QJsonObject sheetOf(const QJsonObject &state) { return teamsOf(state).value(QLatin1String("sheet")).toObject(); }
QJsonObject checklistOf(const QJsonObject &state) { return sheetOf(state).value(QLatin1String("checklist")).toObject(); }
QString presented(const QJsonObject &state) { return sheetOf(state).value(QLatin1String("presented")).toString(); }

// The teams screen's rows by name.
QStringList teamRows(const QJsonObject &state)
{
    QStringList out;
    for (const QJsonValue &row : teamsOf(state).value(QLatin1String("teams")).toArray())
        out.append(row.toObject().value(QLatin1String("name")).toString());
    return out;
}

// "name|role|menu items" of each member row of the sheet.
QStringList memberLines(const QJsonObject &state)
{
    QStringList out;
    for (const QJsonValue &value : sheetOf(state).value(QLatin1String("members")).toArray()) {
        const QJsonObject row = value.toObject();
        out.append(row.value(QLatin1String("name")).toString() + QLatin1Char('|') + row.value(QLatin1String("role")).toString()
                   + QLatin1Char('|') + jsonStrings(row.value(QLatin1String("menu"))).join(QLatin1Char(',')));
    }
    return out;
}

// "name rotated?" of each checklist row, sorted: the rows are in vault order, which a
// rotation changes.
QStringList checklistLines(const QJsonObject &state)
{
    QStringList out;
    for (const QJsonValue &value : checklistOf(state).value(QLatin1String("rows")).toArray()) {
        const QJsonObject row = value.toObject();
        out.append(row.value(QLatin1String("name")).toString()
                   + (row.value(QLatin1String("rotated")).toBool() ? QStringLiteral(" ✓") : QStringLiteral(" !")));
    }
    out.sort();
    return out;
}

// Presses the menu button `button` until its item `item` shows, then chooses it: a press while
// a sheet fades out lands on its dim layer. `shown` runs while the menu shows.
bool chooseFromMenu(UiHost &host, const QString &button, const QString &item, const std::function<void()> &shown = {})
{
    const bool opened = QTest::qWaitFor([&] {
        host.ask(QStringLiteral("click ") + button);
        return QTest::qWaitFor([&] { return !host.ask(QStringLiteral("locate ") + item).contains(QLatin1String("error")); }, 1000);
    }, 10000);
    if (!opened)
        return false;
    if (shown)
        shown();
    return host.ask(QStringLiteral("click ") + item).value(QLatin1String("ok")).toBool();
}

QString keyFingerprint(const QJsonObject &cloud, const QString &name)
{
    for (const QJsonValue &key : cloud.value(QLatin1String("keys")).toArray()) {
        if (key.toObject().value(QLatin1String("name")).toString() == name)
            return key.toObject().value(QLatin1String("fingerprint")).toString();
    }
    return {};
}

} // namespace

class TestTeamSheetE2E : public QObject {
    Q_OBJECT

    XvfbServer m_x;

    // The settled window, as the user sees it.
    void shot(UiHost &host, const QString &name, const QString &theme, const QString &language)
    {
        takeShot(host, QStringLiteral("team-sheet-") + name, theme, language);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.start(), qPrintable(m_x.error())); }

    void removeMemberThenRotate_data() { addThemeAndLanguageRows(); }

    void removeMemberThenRotate()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        const bool vi = language == QLatin1String("vi");
        AnnaAndBao people;
        QVERIFY(people.start(m_x, theme, language));
        UiHost &anna = *people.anna;
        UiHost &bao = *people.bao;

        QCOMPARE(anna.ask(QStringLiteral("cloud create-team Backend")).value(QLatin1String("ok")).toBool(), true);
        for (const auto &[name, value] : {std::pair{QStringLiteral("OPENAI_API_KEY"), kOpenAI}, std::pair{QStringLiteral("DB_URL"), kDatabase}})
            QCOMPARE(anna.ask(QStringLiteral("cloud put %1 %2 Backend").arg(name, value)).value(QLatin1String("ok")).toBool(), true);
        anna.ask(QStringLiteral("cloud sync"));
        const QJsonObject invited = anna.ask(QStringLiteral("cloud invite Backend bao@example.org member"));
        QVERIFY2(invited.value(QLatin1String("ok")).toBool(), qPrintable(invited.value(QLatin1String("error")).toString()));
        const QString link = anna.ask(QStringLiteral("cloud link Backend")).value(QLatin1String("link")).toString();
        QVERIFY2(link.startsWith(QLatin1String("https://cloud.rovudova.invalid/share/")), qPrintable(link));
        const QString team = teamKey(anna.ask(QStringLiteral("cloud")), QStringLiteral("Backend"));
        QVERIFY(!team.isEmpty());

        // Bao types the link into his teams screen's field and joins: the teams tab opens the
        // team's sheet, a member's view.
        const QByteArray annaWindow = anna.focusMainWindow();
        QVERIFY(!annaWindow.isEmpty());
        // Her window lies over his on the shared display: out of the way while he clicks.
        QVERIFY(anna.xdotool({QStringLiteral("windowunmap"), QStringLiteral("--sync"), QString::fromLatin1(annaWindow)}));
        const QByteArray baoWindow = bao.focusMainWindow();
        QVERIFY(!baoWindow.isEmpty());
        const bool clicked = bao.clickInto(baoWindow, QStringLiteral("teams.link"));
        QVERIFY(clicked);
        QCOMPARE(bao.ask(QStringLiteral("type ") + link).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(bao.waitFor([](const QJsonObject &state) { return teamsOf(state).value(QLatin1String("joinEnabled")).toBool(); }));
        QCOMPARE(bao.ask(QStringLiteral("click teams.join")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(anna.xdotool({QStringLiteral("windowmap"), QStringLiteral("--sync"), QString::fromLatin1(annaWindow)}));
        QVERIFY(QTest::qWaitFor([&] {
            const QJsonObject state = bao.ask(QStringLiteral("state"));
            return teamRows(state) == QStringList{QStringLiteral("Backend")}
                   && sheetOf(state).value(QLatin1String("title")).toString() == QLatin1String("Backend")
                   && !sheetOf(state).value(QLatin1String("loading")).toBool(true);
        }, 20000));
        QVERIFY(bao.waitFor([](const QJsonObject &state) { return sheetOf(state).value(QLatin1String("keys")).toArray().size() == 2; }));
        const QString annaName = vi ? QStringLiteral("Nguyen Anna") : QStringLiteral("Anna Nguyen");
        const QString baoName = vi ? QStringLiteral("Tran Bao") : QStringLiteral("Bao Tran");
        const QString ownerRole = vi ? QStringLiteral("Chủ nhóm") : QStringLiteral("Owner");
        const QString memberRole = vi ? QStringLiteral("Thành viên") : QStringLiteral("Member");
        const QString you = vi ? QStringLiteral("%1 (bạn)") : QStringLiteral("%1 (you)");
        QCOMPARE(memberLines(bao.ask(QStringLiteral("state"))),
                 (QStringList{annaName + QLatin1Char('|') + ownerRole + QLatin1Char('|'),
                              you.arg(baoName) + QLatin1Char('|') + memberRole + QLatin1Char('|')}));
        shot(bao, QStringLiteral("member"), theme, language);

        // Anna opens the sheet from her list: Bao's row has the owner's menu.
        QVERIFY(QTest::qWaitFor([&] { return teamRows(anna.ask(QStringLiteral("state"))) == QStringList{QStringLiteral("Backend")}; }, 10000));
        QCOMPARE(anna.ask(QStringLiteral("click teams.row.") + team).value(QLatin1String("ok")).toBool(), true);
        const QStringList ownerView{
            you.arg(annaName) + QLatin1Char('|') + ownerRole + QLatin1Char('|'),
            baoName + QLatin1Char('|') + memberRole + QLatin1Char('|')
                + (vi ? QStringLiteral("Đổi thành Quản lý,Xoá khỏi nhóm") : QStringLiteral("Make Manager,Remove from team"))};
        QVERIFY(anna.waitFor([&](const QJsonObject &state) {
            return !sheetOf(state).value(QLatin1String("loading")).toBool(true) && memberLines(state) == ownerView;
        }));
        QVERIFY(anna.waitFor([](const QJsonObject &state) { return sheetOf(state).value(QLatin1String("keys")).toArray().size() == 2; }));
        shot(anna, QStringLiteral("owner"), theme, language);

        // His row's menu (the owner's own row has none), "Xoá khỏi nhóm", the confirmation.
        QVERIFY(chooseFromMenu(anna, QStringLiteral("teamSheet.memberMenu"), QStringLiteral("teamSheet.member.remove"),
                               [&] { shot(anna, QStringLiteral("menu"), theme, language); }));
        const QString confirmTitle = vi ? QStringLiteral("Xoá %1 khỏi nhóm?").arg(baoName) : QStringLiteral("Remove %1 from the team?").arg(baoName);
        QVERIFY(anna.waitFor([&](const QJsonObject &state) {
            return presented(state) == QLatin1String("remove")
                   && sheetOf(state).value(QLatin1String("confirmTitle")).toString() == confirmTitle;
        }));
        QVERIFY(QTest::qWaitFor([&] { return !anna.ask(QStringLiteral("locate teamSheet.confirmRemove")).contains(QLatin1String("error")); },
                                10000));
        shot(anna, QStringLiteral("remove-confirm"), theme, language);
        // "Huỷ" keeps him; asked again, the removal goes ahead. A click while the confirmation
        // fades out lands on its dim layer: pressed again until the menu shows.
        QCOMPARE(anna.ask(QStringLiteral("click teamSheet.cancelRemove")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(anna.waitFor([&](const QJsonObject &state) { return presented(state).isEmpty() && memberLines(state) == ownerView; }));
        QVERIFY(chooseFromMenu(anna, QStringLiteral("teamSheet.memberMenu"), QStringLiteral("teamSheet.member.remove")));
        QVERIFY(anna.waitFor([](const QJsonObject &state) { return presented(state) == QLatin1String("remove"); }));
        QVERIFY(QTest::qWaitFor([&] { return anna.ask(QStringLiteral("click teamSheet.confirmRemove")).value(QLatin1String("ok")).toBool(); },
                                10000));

        // Bao had seen the keys: the checklist, none rotated yet; Bao gone from the list.
        QVERIFY(QTest::qWaitFor([&] { return presented(anna.ask(QStringLiteral("state"))) == QLatin1String("checklist"); }, 20000));
        QJsonObject state = anna.ask(QStringLiteral("state"));
        QCOMPARE(memberLines(state), QStringList{ownerView.first()});
        QCOMPARE(checklistLines(state), (QStringList{QStringLiteral("DB_URL !"), QStringLiteral("OPENAI_API_KEY !")}));
        QCOMPARE(checklistOf(state).value(QLatin1String("member")).toString(), baoName);
        QCOMPARE(checklistOf(state).value(QLatin1String("mood")).toString(), QStringLiteral("worried"));
        QCOMPARE(checklistOf(state).value(QLatin1String("footer")).toString(), vi ? QStringLiteral("Để sau") : QStringLiteral("Later"));
        QVERIFY(QTest::qWaitFor([&] { return !anna.ask(QStringLiteral("locate checklist.rotate.OPENAI_API_KEY")).contains(QLatin1String("error")); },
                                10000));
        shot(anna, QStringLiteral("checklist"), theme, language);

        // "Rotate" on the first key: the rotate sheet over the checklist takes the new key
        // another program copied, and saves it.
        QCOMPARE(anna.ask(QStringLiteral("click checklist.rotate.OPENAI_API_KEY")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(anna.waitFor([](const QJsonObject &state) { return presented(state) == QLatin1String("rotate"); }));
        {
            const XClip::Copy copied(kRotated.toUtf8() + '\n', {}, m_x.environment());
            QVERIFY(QTest::qWaitFor([&] { return XClip::pasted({}, m_x.environment()) == kRotated.toUtf8() + '\n'; }, 10000));
            QVERIFY(QTest::qWaitFor([&] { return anna.ask(QStringLiteral("click pasteButton")).value(QLatin1String("ok")).toBool(); }, 10000));
            shot(anna, QStringLiteral("rotate"), theme, language);
            QVERIFY(QTest::qWaitFor([&] { return anna.ask(QStringLiteral("click saveButton")).value(QLatin1String("ok")).toBool(); }, 10000));
        }
        QVERIFY(anna.waitFor([](const QJsonObject &state) {
            return presented(state) == QLatin1String("checklist")
                   && checklistLines(state) == QStringList{QStringLiteral("DB_URL !"), QStringLiteral("OPENAI_API_KEY ✓")};
        }));
        state = anna.ask(QStringLiteral("state"));
        QCOMPARE(checklistOf(state).value(QLatin1String("rotated")).toInt(), 1);
        QCOMPARE(checklistOf(state).value(QLatin1String("footer")).toString(), vi ? QStringLiteral("Để sau") : QStringLiteral("Later"));
        QCOMPARE(keyFingerprint(anna.ask(QStringLiteral("cloud")), QStringLiteral("OPENAI_API_KEY")), shortFingerprint(kRotated));
        // The row says so on screen: its "Rotate" button is gone, the other's is there.
        QVERIFY(anna.ask(QStringLiteral("locate checklist.rotate.OPENAI_API_KEY")).contains(QLatin1String("error")));
        QVERIFY(!anna.ask(QStringLiteral("locate checklist.rotate.DB_URL")).contains(QLatin1String("error")));
        shot(anna, QStringLiteral("rotated"), theme, language);

        // Bao's computer no longer lists the team; his open sheet shows it gone.
        QVERIFY(QTest::qWaitFor([&] {
            return teamKey(bao.ask(QStringLiteral("cloud sync")), QStringLiteral("Backend")).isEmpty();
        }, 30000));
        QVERIFY(bao.waitFor([](const QJsonObject &state) { return teamRows(state).isEmpty(); }));
        state = bao.ask(QStringLiteral("state"));
        QVERIFY(keyFingerprint(bao.ask(QStringLiteral("cloud")), QStringLiteral("OPENAI_API_KEY")).isEmpty());
        QCOMPARE(sheetOf(state).value(QLatin1String("face")).toString(), QStringLiteral("gone"));
        shot(bao, QStringLiteral("removed"), theme, language);

        // Anna: "Để sau" closes the checklist; "Đổi tên nhóm" in the header's menu shows the
        // rename row with the name, "Lưu" ends it; the footer's "Xoá nhóm" and its confirmation
        // delete the team: the sheet closes, the toast says so, her list is empty.
        QCOMPARE(anna.ask(QStringLiteral("click checklist.done")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(anna.waitFor([](const QJsonObject &state) { return presented(state).isEmpty() && !sheetOf(state).contains(QLatin1String("checklist")); }));
        QVERIFY(chooseFromMenu(anna, QStringLiteral("teamSheet.headerMenu"), QStringLiteral("teamSheet.header.rename")));
        QVERIFY(anna.waitFor([](const QJsonObject &state) {
            return sheetOf(state).value(QLatin1String("renaming")).toBool()
                   && sheetOf(state).value(QLatin1String("newName")).toString() == QLatin1String("Backend");
        }));
        QVERIFY(QTest::qWaitFor([&] { return !anna.ask(QStringLiteral("locate teamSheet.saveName")).contains(QLatin1String("error")); },
                                10000));
        shot(anna, QStringLiteral("rename"), theme, language);
        QCOMPARE(anna.ask(QStringLiteral("click teamSheet.saveName")).value(QLatin1String("ok")).toBool(), true);
        QVERIFY(anna.waitFor([](const QJsonObject &state) {
            return !sheetOf(state).value(QLatin1String("renaming")).toBool(true)
                   && sheetOf(state).value(QLatin1String("title")).toString() == QLatin1String("Backend");
        }));
        QVERIFY(QTest::qWaitFor([&] {
            anna.ask(QStringLiteral("click teamSheet.deleteOrLeave"));
            return QTest::qWaitFor([&] { return presented(anna.ask(QStringLiteral("state"))) == QLatin1String("delete"); }, 1000);
        }, 10000));
        QCOMPARE(sheetOf(anna.ask(QStringLiteral("state"))).value(QLatin1String("confirmTitle")).toString(),
                 vi ? QStringLiteral("Xoá nhóm Backend?") : QStringLiteral("Delete the team Backend?"));
        QVERIFY(QTest::qWaitFor([&] { return !anna.ask(QStringLiteral("locate teamSheet.confirmDelete")).contains(QLatin1String("error")); },
                                10000));
        shot(anna, QStringLiteral("delete-confirm"), theme, language);
        QVERIFY(QTest::qWaitFor([&] { return anna.ask(QStringLiteral("click teamSheet.confirmDelete")).value(QLatin1String("ok")).toBool(); },
                                10000));
        const QString deleted = vi ? QStringLiteral("Đã xoá nhóm Backend") : QStringLiteral("Deleted the team Backend");
        QVERIFY(anna.waitFor([&](const QJsonObject &state) {
            return teamRows(state).isEmpty() && teamsOf(state).value(QLatin1String("open")).toString().isEmpty()
                   && !teamsOf(state).contains(QLatin1String("sheet"))
                   && state.value(QLatin1String("toast")).toObject().value(QLatin1String("text")).toString() == deleted;
        }));

        QCOMPARE(bao.quit(), 0);
        QCOMPARE(anna.quit(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTeamSheetE2E)
#include "tst_team_sheet_e2e.moc"
