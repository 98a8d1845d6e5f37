/*
 * Sends team invitations through XdgComposer and TeamInvitation::send and looks at what arrives
 * outside the program. initTestCase() points the XDG variables at temporary folders and registers
 * a shell script as the mail handler, which the tests depend on. The mail test reads back the link
 * that the script wrote down; the text message test finds no handler and reads the clipboard
 * instead. Both share one clipboard and one toaster, and the mail test, which runs first, expects
 * no toast.
 */
#include "Core/Toaster.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Composer/XdgComposer.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Agent/TeamInvitation.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"

#include "../../XClip.h"
#include "../../XvfbServer.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The ampersand would split a mailto query and the quotation marks are not ASCII, so the name
// arrives whole only if it is percent-encoded.
const QString team = u"A & B «x»"_s;
const QUrl shareLink(u"https://cloud.rovudova.invalid/share/0a1B-c2"_s);

// Returns false when the file cannot be opened or the write falls short. Empty permissions leave
// the file with its default ones.
bool writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return !permissions || file.setPermissions(permissions);
}

} // namespace

// The freedesktop composer with the real xdg-utils in throwaway XDG folders on a private X
// server: a desktop entry registered as the mailto: handler is started with the invitation's
// link; with no handler for sms: the invitation lands on the clipboard as plain text (read
// back by xclip) and the toast says so.
class TestInvitationComposer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void mailHandlerGetsTheInvitation();
    void noTextMessageHandlerCopiesTheInvitation();

private:
    QString recorded() const { return m_dir.filePath(u"started-with"_s); }

    // Declared first because the settings path is built from it; the clipboard in turn needs the
    // settings and the clock, and members are initialized in this order.
    QTemporaryDir m_dir;
    ManualClock m_clock;
    UserDefaults m_defaults{m_dir.filePath(u"settings.json"_s)};
    Toaster m_toaster;
    Clipboard m_clipboard{*QGuiApplication::clipboard(), m_defaults, m_clock, std::make_unique<FakeOneShotTimer>()};
};

void TestInvitationComposer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Only our folders count: no handler installed on this machine may answer, and xdg-utils
    // works as on a desktop without an environment of its own.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "MATE_DESKTOP_SESSION_ID", "BROWSER"})
        qunsetenv(name);
    const QString data = m_dir.filePath(u"data"_s);
    const QString config = m_dir.filePath(u"config"_s);
    QVERIFY(QDir().mkpath(data + u"/applications"_s) && QDir().mkpath(config));
    QVERIFY(QDir().mkpath(m_dir.filePath(u"system-data"_s)) && QDir().mkpath(m_dir.filePath(u"system-config"_s)));
    // Child processes inherit these values, so they must be set before xdg-mime is started below.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.filePath(u"system-data"_s)));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.filePath(u"system-config"_s)));

    const QString recorder = m_dir.filePath(u"record-mail"_s);
    // printf adds no newline, so the recorded file holds the first argument and nothing else.
    QVERIFY(writeFile(recorder, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + QFile::encodeName(recorded()) + "\"\n",
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(writeFile(data + u"/applications/rovudova-test-mail.desktop"_s,
                      "[Desktop Entry]\nType=Application\nName=Test mail\nExec=" + QFile::encodeName(recorder)
                          + " %u\nMimeType=x-scheme-handler/mailto;\n"));
    QProcess mime;
    mime.start(u"xdg-mime"_s, {u"default"_s, u"rovudova-test-mail.desktop"_s, u"x-scheme-handler/mailto"_s});
    QVERIFY(mime.waitForFinished(30000));
    QCOMPARE(mime.exitCode(), 0);
}

void TestInvitationComposer::mailHandlerGetsTheInvitation()
{
    XdgComposer composer;
    // The question mark belongs to the contact: left unencoded, it would start the query and add a
    // bcc field to the mail.
    const QString contact = u"member@example.org?bcc=other@example.org"_s;
    const Composer::Message mail = TeamInvitation::mail(contact, team, shareLink);
    QCoro::waitFor(TeamInvitation::send(composer, mail, m_clipboard, m_toaster));
    // The handler is a process of its own and may still be starting when send() is done, so its
    // file is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recorded()), 20000);

    QFile file(recorded());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QUrl started = QUrl::fromEncoded(file.readAll(), QUrl::StrictMode);
    QCOMPARE(started.scheme(), u"mailto"_s);
    QCOMPARE(started.path(QUrl::FullyDecoded), contact);
    const QByteArray query = started.query(QUrl::FullyEncoded).toLatin1();
    const QList<QByteArray> fields = query.split('&');
    // Two fields mean that neither the ampersand in the team name nor the question mark in the
    // contact opened a third.
    QCOMPARE(fields.size(), 2);
    QVERIFY(fields.at(0).startsWith("subject=") && fields.at(1).startsWith("body="));
    QCOMPARE(QUrl::fromPercentEncoding(fields.at(0).mid(8)), u"Mời vào nhóm A & B «x» trên Rovudova"_s);
    // Line breaks in a mailto body travel as CR LF, so each "\n" of the message is expected as
    // "\r\n"; mid(5) drops "body=".
    QCOMPARE(QUrl::fromPercentEncoding(fields.at(1).mid(5)), QString(mail.body).replace(u"\n"_s, u"\r\n"_s));
    QVERIFY(QUrl::fromPercentEncoding(fields.at(1).mid(5)).contains(shareLink.toString()));
    QVERIFY(!m_toaster.isShowing());
}

void TestInvitationComposer::noTextMessageHandlerCopiesTheInvitation()
{
    XdgComposer composer;
    // The fallback needs this precondition: an empty name means that no handler was found for the
    // scheme.
    QCOMPARE(QCoro::waitFor(composer.handler(u"sms"_s)), QString());
    const Composer::Message sms = TeamInvitation::textMessage(u"+84 90 000 0000"_s, team, shareLink);
    QCoro::waitFor(TeamInvitation::send(composer, sms, m_clipboard, m_toaster));

    QCOMPARE(XClip::pasted(), std::optional(sms.body.toUtf8()));
    const QList<QByteArray> targets = XClip::targets();
    // The invitation is copied as ordinary text, so neither marker type may be offered beside it.
    QVERIFY2(!targets.contains(QByteArray(Clipboard::concealedType)), targets.join(' ').constData());
    QVERIFY(!targets.contains(QByteArray(Clipboard::autoGeneratedType)));
    QCOMPARE(m_toaster.current().text, TeamInvitation::copiedInsteadText());
    QCOMPARE(m_toaster.current().icon, u"doc.on.doc"_s);
}

int main(int argc, char *argv[])
{
    return runTestOnPrivateDisplay<QGuiApplication, TestInvitationComposer>(argc, argv, "tst_invitation_composer");
}

#include "tst_invitation_composer.moc"
