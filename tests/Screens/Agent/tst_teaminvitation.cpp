/*
 * Checks the invitation text, the e-mail and text message built around it, and what happens to a
 * message that no program takes. A team name, a contact and a link full of reserved characters run
 * through the cases, so a part that is escaped too little or twice shows up in a comparison. Mail
 * links are cut apart on their encoded bytes by a small decoder of the test's own. The sending
 * cases share one clipboard and one toaster, which live as long as the test object. Their order
 * matters: the case that expects no toast runs before the one that raises it.
 */
#include "Core/AppLanguage.h"
#include "Core/Toaster.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Composer/FakeComposer.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Agent/TeamInvitation.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The ampersand would split a query if it went out raw. The guillemets are the same ones the text
// puts around a team name, so the two pairs end up nested: «A & B «x»».
const QString hostileTeam = u"A & B «x»"_s;
// Left raw, the ? would end the recipient and bcc would become a header field of its own.
const QString hostileContact = u"member@example.org?bcc=other@example.org"_s;
// Already escaped once: in a mail body %C3%A9 has to be escaped again, so that one decoding gives
// back %C3%A9 and not é.
const QUrl shareLink(u"https://cloud.rovudova.invalid/share/0a1B-c2?x=1&y=%C3%A9"_s);

// The recipient and each header field of a mailto: link, split and decoded by hand.
struct Decoded {
    QString recipient;
    // A list and not a map, so that the order and any repeated field name stay visible to the
    // comparisons.
    QList<QPair<QString, QString>> fields;
};

// Cuts first and decodes afterwards; the other way round, an escaped & or ? would turn into a
// separator. For example, mailto:a%3Fb?subject=x%26y gives the recipient a?b and one field,
// subject = x&y.
Decoded decode(const QUrl &link)
{
    const QByteArray text = link.toEncoded();
    Decoded d;
    const QByteArray rest = text.mid(text.indexOf(':') + 1);
    const qsizetype question = rest.indexOf('?');
    d.recipient = QUrl::fromPercentEncoding(rest.left(question));
    for (const QByteArray &field : rest.mid(question + 1).split('&')) {
        // Only the first = separates name from value; later ones stay in the value. The name is
        // not decoded, so an escaped name would not match.
        const qsizetype equals = field.indexOf('=');
        d.fields.append({QString::fromLatin1(field.left(equals)), QUrl::fromPercentEncoding(field.mid(equals + 1))});
    }
    return d;
}

} // namespace

// The invitation a person invited by contact receives: its text in both languages with and
// without the web address, the e-mail and text message built from it, and the fallback when no
// program takes the message.
class TestTeamInvitation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_data();
    void text();
    void mailLinkGivesBackItsParts_data();
    void mailLinkGivesBackItsParts();
    void textMessageHasNoSubject();
    void sentMessageCopiesNothing();
    void unsentMessageIsCopiedPlainly_data();
    void unsentMessageIsCopiedPlainly();

private:
    // Declared before m_defaults, which takes its path from here, and so also destroyed after it.
    QTemporaryDir m_dir;
    ManualClock m_clock;
    UserDefaults m_defaults{m_dir.filePath(u"settings.json"_s)};
    Toaster m_toaster;
    // Comes after the defaults and the clock it refers to. QTEST_MAIN creates the application
    // before this object, so the system clipboard can be reached here.
    Clipboard m_clipboard{*QGuiApplication::clipboard(), m_defaults, m_clock, std::make_unique<FakeOneShotTimer>()};
};

void TestTeamInvitation::text_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("website");
    QTest::addColumn<QString>("expected");

    // The fully encoded form keeps %C3%A9; the default form of toString() would show é instead.
    const QString link = shareLink.toString(QUrl::FullyEncoded);
    const QString vi = u"Mình mời bạn vào nhóm «A & B «x»» trên Rovudova. Copy link này rồi mở Rovudova trên máy tính "
                       u"(app sẽ hỏi Vào nhóm):\n"_s + link;
    const QString en = u"I'm inviting you to the team «A & B «x»» on Rovudova. Copy this link, then open Rovudova on "
                       u"your computer (the app will ask you to Join team):\n"_s + link;
    QTest::newRow("vi, no web address") << u"vi"_s << QString() << vi;
    QTest::newRow("en, no web address") << u"en"_s << QString() << en;
    // The address ends in %@ to show that it is appended as it stands and not read as a
    // placeholder.
    QTest::newRow("vi, web address") << u"vi"_s << u"https://rovudova.example/%@"_s
                                     << vi + u"\n\nChưa có Rovudova? https://rovudova.example/%@"_s;
    QTest::newRow("en, web address") << u"en"_s << u"https://rovudova.example/%@"_s
                                     << en + u"\n\nDon't have Rovudova yet? https://rovudova.example/%@"_s;
}

void TestTeamInvitation::text()
{
    QFETCH(QString, language);
    QFETCH(QString, website);
    QFETCH(QString, expected);
    LanguageSwitcher switcher;
    // Has to come before text() is called, since the language active at that moment decides the
    // wording.
    switcher.activate(language);
    QCOMPARE(TeamInvitation::text(hostileTeam, shareLink, website), expected);
    // The build leaves the address out unless it is configured.
    QCOMPARE(TeamInvitation::text(hostileTeam, shareLink),
             TeamInvitation::text(hostileTeam, shareLink, TeamInvitation::website()));
}

void TestTeamInvitation::mailLinkGivesBackItsParts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("subject");
    // Unlike the body, the subject puts no guillemets of its own around the team name.
    QTest::newRow("vi") << u"vi"_s << u"Mời vào nhóm A & B «x» trên Rovudova"_s;
    QTest::newRow("en") << u"en"_s << u"Invitation to the team A & B «x» on Rovudova"_s;
}

// Decoded once, the link gives back the contact as the one recipient, the subject and the text
// with CRLF line breaks, and nothing else: no second recipient, no header the texts spell out.
void TestTeamInvitation::mailLinkGivesBackItsParts()
{
    QFETCH(QString, language);
    QFETCH(QString, subject);
    LanguageSwitcher switcher;
    switcher.activate(language);

    const Composer::Message mail = TeamInvitation::mail(hostileContact, hostileTeam, shareLink);
    // The message holds its parts unescaped and with plain line breaks; escaping and the change to
    // CRLF are left to Composer::link().
    QCOMPARE(mail.service, Composer::Service::mail);
    QCOMPARE(mail.recipient, hostileContact);
    QCOMPARE(mail.subject, subject);
    QCOMPARE(mail.body, TeamInvitation::text(hostileTeam, shareLink));

    const QUrl link = Composer::link(mail);
    QCOMPARE(link.scheme(), u"mailto"_s);
    const Decoded d = decode(link);
    QCOMPARE(d.recipient, hostileContact);
    // A raw & from the team name or from the link's query would add a third field here.
    QCOMPARE(d.fields.size(), 2);
    QCOMPARE(d.fields.at(0), qMakePair(u"subject"_s, subject));
    QCOMPARE(d.fields.at(1), qMakePair(u"body"_s, QString(mail.body).replace(u"\n"_s, u"\r\n"_s)));
    QVERIFY(!link.toEncoded().contains("bcc="));
    // A comma separates recipients in a mailto link. The English text has one after "Copy this
    // link", which must therefore come out escaped.
    QVERIFY(!link.toEncoded().contains(','));
}

void TestTeamInvitation::textMessageHasNoSubject()
{
    const Composer::Message sms = TeamInvitation::textMessage(u"+84 90 000 0000"_s, hostileTeam, shareLink);
    QCOMPARE(sms.service, Composer::Service::message);
    QCOMPARE(sms.recipient, u"+84 90 000 0000"_s);
    QVERIFY(sms.subject.isEmpty());
    QCOMPARE(sms.body, TeamInvitation::text(hostileTeam, shareLink));
}

void TestTeamInvitation::sentMessageCopiesNothing()
{
    FakeComposer composer;
    // A known value on the clipboard, so that an unwanted copy would be noticed.
    m_clipboard.copyPlain(u"before"_s);
    const Composer::Message mail = TeamInvitation::mail(hostileContact, hostileTeam, shareLink);
    QCoro::waitFor(TeamInvitation::send(composer, mail, m_clipboard, m_toaster));
    QCOMPARE(composer.asked, QList<Composer::Message>{mail});
    QCOMPARE(m_clipboard.text(), std::optional(u"before"_s));
    QVERIFY(!m_toaster.isShowing());
}

void TestTeamInvitation::unsentMessageIsCopiedPlainly_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("toast");
    QTest::newRow("vi") << u"vi"_s << u"Không mở được app gửi — đã chép nội dung mời, dán vào kênh bạn muốn"_s;
    QTest::newRow("en") << u"en"_s << u"Couldn't open a sending app — the invitation was copied, paste it wherever you like"_s;
}

void TestTeamInvitation::unsentMessageIsCopiedPlainly()
{
    QFETCH(QString, language);
    QFETCH(QString, toast);
    LanguageSwitcher switcher;
    switcher.activate(language);
    FakeComposer composer;
    // The fake then refuses the message but still records that it was asked, hence the one entry
    // expected below.
    composer.messageAvailable = false;
    const Composer::Message sms = TeamInvitation::textMessage(u"+84900000000"_s, hostileTeam, shareLink);
    QCoro::waitFor(TeamInvitation::send(composer, sms, m_clipboard, m_toaster));
    QCOMPARE(composer.asked.size(), 1);
    QCOMPARE(m_clipboard.text(), std::optional(sms.body));
    QVERIFY(!m_clipboard.formats().contains(QString::fromLatin1(Clipboard::concealedType)));
    // Neither marked as concealed nor due to be cleared: a copy wiped after a delay could be gone
    // before the person has pasted it into another program.
    QVERIFY(!m_clipboard.isClearPending());
    QCOMPARE(m_toaster.current().text, toast);
    QCOMPARE(m_toaster.current().icon, u"doc.on.doc"_s);
}

QTEST_MAIN(TestTeamInvitation)

#include "tst_teaminvitation.moc"
