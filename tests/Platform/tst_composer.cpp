/*
 * Checks the text of the links from Composer::link, and how XdgComposer hands such a link to other
 * programs. The link tests take the encoded URL apart with split and compare the decoded pieces
 * with the input. The launch tests run two shell scripts that initTestCase writes to a temporary
 * folder, and test and scripts talk through files there: the scripts record their arguments and
 * read their replies. init deletes these files before each test, so a test must set its handler
 * and exit codes before it calls compose.
 */
#include "Platform/Composer/Composer.h"
#include "Platform/Composer/XdgComposer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Composer::Service)

namespace {

// A link taken apart by hand (not by the code under test): the recipient part and the
// header fields in order, each still encoded.
struct Parts {
    QString scheme;
    QByteArray recipient;
    QList<QPair<QByteArray, QByteArray>> fields;
};

// Cuts at the first colon, the first question mark, every ampersand and the first equals sign of a
// field. "mailto:a@b?subject=x&body=y" gives mailto, a@b, (subject, x) and (body, y). It works on
// the encoded bytes, so a separator that a text managed to slip in unescaped shows up as an extra
// field.
Parts split(const QByteArray &link)
{
    Parts parts;
    const qsizetype colon = link.indexOf(':');
    parts.scheme = QString::fromLatin1(link.left(colon));
    const QByteArray rest = link.mid(colon + 1);
    const qsizetype question = rest.indexOf('?');
    parts.recipient = question < 0 ? rest : rest.left(question);
    if (question >= 0) {
        for (const QByteArray &field : rest.mid(question + 1).split('&')) {
            const qsizetype equals = field.indexOf('=');
            parts.fields.append({field.left(equals), field.mid(equals + 1)});
        }
    }
    return parts;
}

// Decodes a single time and leaves a plus sign as it is: "%2540" becomes "%40", not "@".
QString decoded(const QByteArray &part) { return QUrl::fromPercentEncoding(part); }

// What may stand unencoded in a link: RFC 3986's unreserved characters, the percent of an
// escape and the two our recipients keep.
bool onlyPlainCharacters(const QByteArray &part)
{
    for (char c : part) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // A raw separator such as '?', '&', '=', '#' or ',' fails here, as does a raw space or
        // line break.
        if (!alphanumeric && !QByteArray("-._~%@+").contains(c))
            return false;
    }
    return true;
}

// A QVERIFY that fails in here returns from this helper only: the test counts as failed, but the
// caller goes on.
void writeScript(const QString &path, const QByteArray &script)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script);
    // Closed before anything runs it, since Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

} // namespace

// The mailto:/sms: links of messages whose texts try to add recipients and header fields, and
// XdgComposer over a fake xdg-mime and xdg-open put first on PATH: what it asks, what it
// starts, and what it answers when there is no handler or the start fails.
class TestComposer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void knownLink();
    void hostileTexts_data();
    void hostileTexts();
    void handsTheLinkAsOneArgument();
    void noHandlerStartsNothing_data();
    void noHandlerStartsNothing();
    void failedOpenIsNoSuccess();
    void handlerStillRunningIsStarted();
    void missingProgramsAreNoHandler();

private:
    QString path(const QString &name) const { return m_fakes.filePath(name); }
    // The arguments xdg-open was started with, one per NUL-ended entry; none when it did not run.
    std::optional<QStringList> openArguments() const;
    // What xdg-mime was called with, a space after each argument, the last one included. Empty
    // when it did not run.
    QString mimeArguments() const;
    // A file beside the fakes that tells them how to answer.
    void put(const QString &name, const QByteArray &content);
    // The scheme has to be spelled as in the query: for "x-scheme-handler/sms" the script strips
    // the prefix and looks for handler-sms.
    void setHandler(const QString &scheme, const QByteArray &entry) { put(u"handler-"_s + scheme, entry); }

    QTemporaryDir m_fakes;
};

void TestComposer::initTestCase()
{
    QVERIFY(m_fakes.isValid());
    // xdg-mime answers from files beside it: handler-<scheme> holds the entry, mime-exit the
    // status. xdg-open records each argument, then sleeps or ends as open-sleep and open-exit say.
    writeScript(path(u"xdg-mime"_s), R"sh(dir=$(dirname "$0")
printf '%s ' "$@" > "$dir/mime.args"
scheme=${3#x-scheme-handler/}
[ -f "$dir/handler-$scheme" ] && cat "$dir/handler-$scheme"
exit $(cat "$dir/mime-exit" 2>/dev/null || echo 0)
)sh");
    // The record is emptied first, so a run without arguments still leaves a file and differs from
    // no run at all. NUL ends each entry because no argument can contain it, while spaces and line
    // breaks can occur in one.
    writeScript(path(u"xdg-open"_s), R"sh(dir=$(dirname "$0")
: > "$dir/open.args"
for argument in "$@"; do printf '%s\0' "$argument" >> "$dir/open.args"; done
[ -f "$dir/open-sleep" ] && sleep "$(cat "$dir/open-sleep")"
exit $(cat "$dir/open-exit" 2>/dev/null || echo 0)
)sh");
    // The old PATH stays behind the fakes because the scripts themselves need dirname, cat and
    // sleep.
    qputenv("PATH", QFile::encodeName(m_fakes.path()) + ':' + qgetenv("PATH"));
}

void TestComposer::init()
{
    // Only the two scripts survive. A leftover reply would steer the next test, and a leftover
    // open.args would look like a start that never happened.
    for (const QString &name : QDir(m_fakes.path()).entryList(QDir::Files)) {
        if (name != u"xdg-mime" && name != u"xdg-open")
            QFile::remove(path(name));
    }
}

std::optional<QStringList> TestComposer::openArguments() const
{
    QFile file(path(u"open.args"_s));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList arguments;
    // The NUL after the last entry yields one empty piece too many: "a\0b\0" splits into a, b and
    // an empty one, which the loop leaves out. An empty file gives an empty list, not nullopt.
    const QList<QByteArray> entries = file.readAll().split('\0');
    for (qsizetype i = 0; i + 1 < entries.size(); ++i)
        arguments.append(QString::fromUtf8(entries.at(i)));
    return arguments;
}

QString TestComposer::mimeArguments() const
{
    QFile file(path(u"mime.args"_s));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestComposer::put(const QString &name, const QByteArray &content)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

void TestComposer::knownLink()
{
    // In a mail the lone line feed of the body becomes %0D%0A, and spaces become %20 rather than a
    // plus sign.
    const Composer::Message mail{Composer::Service::mail, u"member@example.org"_s, u"Mời vào nhóm"_s, u"a\nb c"_s};
    QCOMPARE(Composer::link(mail).toEncoded(),
             "mailto:member@example.org?subject=M%E1%BB%9Di%20v%C3%A0o%20nh%C3%B3m&body=a%0D%0Ab%20c");
    // A text message drops the spaces of the number and the whole subject, and shortens the CR LF
    // of the body to %0A.
    const Composer::Message sms{Composer::Service::message, u"+84 90 000 0000"_s, u"ignored"_s, u"a\r\nb"_s};
    QCOMPARE(Composer::link(sms).toEncoded(), "sms:+84900000000?body=a%0Ab");
    // Empty texts leave out their fields, and with no field left the question mark goes too.
    QCOMPARE(Composer::link({Composer::Service::mail, u"a@b.example"_s, {}, {}}).toEncoded(), "mailto:a@b.example");
}

void TestComposer::hostileTexts_data()
{
    QTest::addColumn<Composer::Service>("service");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");

    const auto mail = Composer::Service::mail;
    const auto sms = Composer::Service::message;
    QTest::newRow("query in the address") << mail << u"member@example.org?bcc=other@example.org"_s << u"s"_s << u"b"_s;
    QTest::newRow("second address") << mail << u"a@example.org,b@example.org;c@example.org"_s << u"s"_s << u"b"_s;
    QTest::newRow("header after the subject") << mail << u"a@example.org"_s << u"x&bcc=other@example.org"_s
                                              << u"y&to=z@example.org#frag"_s;
    QTest::newRow("line break in the subject") << mail << u"a@example.org"_s << u"A\r\nBcc: other@example.org"_s
                                               << u"body\rline\n\nend"_s;
    // The percent signs here are plain text and must be escaped themselves: "%40" has to travel as
    // "%2540". Otherwise decoding would turn it into a second at sign, or "%0D%0A" into a real
    // line break.
    QTest::newRow("escapes and quotes") << mail << u"\"a b\"%40@example.org"_s << u"100% «A & B» 'x' $(id)"_s
                                        << u"%0D%0ABcc: x@example.org"_s;
    QTest::newRow("line break in the address") << mail << u"a@example.org\r\nBcc: other@example.org"_s << u"s"_s << u"b"_s;
    QTest::newRow("non-ASCII") << mail << u"người@ví-dụ.vn"_s << u"Nhóm «Đội 1» 🚀"_s << u"Chào\nbạn"_s;
    QTest::newRow("sms with a second number") << sms << u"+84 90,+1 555;x?body=y"_s << QString() << u"a&b=c\nd"_s;
    QTest::newRow("sms e-mail") << sms << u"member@example.org?body=x"_s << QString() << u"100%"_s;
}

// Decoded once, the link gives back exactly one recipient, the subject and the body, and no
// other field: whatever the texts hold, they add no recipient and no header.
void TestComposer::hostileTexts()
{
    QFETCH(Composer::Service, service);
    QFETCH(QString, recipient);
    QFETCH(QString, subject);
    QFETCH(QString, body);

    const QUrl link = Composer::link({service, recipient, subject, body});
    QVERIFY(link.isValid());
    const QByteArray encoded = link.toEncoded();
    const Parts parts = split(encoded);
    QCOMPARE(parts.scheme, service == Composer::Service::mail ? u"mailto"_s : u"sms"_s);
    QVERIFY2(onlyPlainCharacters(parts.recipient), encoded.constData());

    QStringList keys;
    for (const auto &field : parts.fields) {
        keys.append(QString::fromLatin1(field.first));
        QVERIFY2(onlyPlainCharacters(field.second), encoded.constData());
    }
    // The body with every line break as a single line feed. CR LF is replaced first, or each pair
    // would count as two breaks. "body\rline\n\nend" becomes "body\nline\n\nend", and the mail
    // branch then expects CR LF for each of its three breaks.
    QString crlfBody = body;
    crlfBody.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    if (service == Composer::Service::mail) {
        QCOMPARE(decoded(parts.recipient), recipient);
        // Comparing the whole list in order catches an added bcc or to field as well as a missing
        // one.
        QCOMPARE(keys, (QStringList{u"subject"_s, u"body"_s}));
        // A header is a single line, so each break in the subject becomes one space: "A\r\nBcc: x"
        // is expected as "A Bcc: x".
        QString oneLine = subject;
        oneLine.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
        QCOMPARE(decoded(parts.fields.at(0).second), oneLine);
        QCOMPARE(decoded(parts.fields.at(1).second), QString(crlfBody).replace(u"\n"_s, u"\r\n"_s));
    } else {
        // Only spaces go from the number. The comma, semicolon and question mark of "+84 90,+1
        // 555;x?body=y" must come back from the escapes of a single recipient.
        QCOMPARE(decoded(parts.recipient), QString(recipient).remove(u' '));
        QCOMPARE(keys, QStringList{u"body"_s});
        QCOMPARE(decoded(parts.fields.at(0).second), crlfBody);
    }
}

void TestComposer::handsTheLinkAsOneArgument()
{
    setHandler(u"mailto"_s, "mail-client.desktop\n");
    // Each text holds shell syntax that would create a file named pwned if the link passed through
    // a shell unescaped. The test looks for that file in its working directory and beside the
    // scripts.
    const Composer::Message message{Composer::Service::mail, u"a@example.org'; touch pwned #"_s,
                                    u"$(touch pwned) `x`"_s, u"a b\nc"_s};
    XdgComposer composer;
    QVERIFY(QCoro::waitFor(composer.compose(message)));
    QCOMPARE(mimeArguments(), u"query default x-scheme-handler/mailto "_s);
    QCOMPARE(openArguments(), std::optional(QStringList{QString::fromLatin1(Composer::link(message).toEncoded())}));
    QVERIFY(!QFile::exists(QDir::current().filePath(u"pwned"_s)));
    QVERIFY(!QFile::exists(path(u"pwned"_s)));
}

void TestComposer::noHandlerStartsNothing_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("empty answer") << QByteArray() << 0;
    QTest::newRow("blank answer") << QByteArray(" \n") << 0;
    // This reply does name a handler, so only the exit code 2 can make the query count as failed.
    QTest::newRow("failed query") << QByteArray("sms-app.desktop\n") << 2;
}

void TestComposer::noHandlerStartsNothing()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, exitCode);
    setHandler(u"sms"_s, answer);
    put(u"mime-exit"_s, QByteArray::number(exitCode));

    XdgComposer composer;
    QVERIFY(!QCoro::waitFor(composer.compose({Composer::Service::message, u"+84900000000"_s, {}, u"hi"_s})));
    QCOMPARE(mimeArguments(), u"query default x-scheme-handler/sms "_s);
    // nullopt, unlike an empty list, shows that xdg-open was never started.
    QCOMPARE(openArguments(), std::nullopt);
}

void TestComposer::failedOpenIsNoSuccess()
{
    setHandler(u"mailto"_s, "mail-client.desktop\n");
    put(u"open-exit"_s, "4");
    XdgComposer composer;
    QVERIFY(!QCoro::waitFor(composer.compose({Composer::Service::mail, u"a@example.org"_s, u"s"_s, u"b"_s})));
    // Shows that the failure came from the exit code 4 of xdg-open and not from an earlier step
    // that gave up.
    QVERIFY(openArguments().has_value());
}

// Without a desktop environment xdg-open waits for the program it started: one still running
// after the grace has the message.
void TestComposer::handlerStillRunningIsStarted()
{
    setHandler(u"mailto"_s, "mail-client.desktop\n");
    // The script sleeps far longer than the 300 ms grace set below, so compose has to answer while
    // it still runs.
    put(u"open-sleep"_s, "5");
    XdgComposer::Options options;
    options.launchGrace = 300ms;
    auto composer = std::make_unique<XdgComposer>(options);
    QVERIFY(QCoro::waitFor(composer->compose({Composer::Service::mail, u"a@example.org"_s, u"s"_s, u"b"_s})));
    // The running process is still a child of the composer, whose destruction on the next line
    // therefore happens with the program alive.
    QCOMPARE(composer->findChildren<QProcess *>().size(), 1);
    composer.reset();
}

void TestComposer::missingProgramsAreNoHandler()
{
    XdgComposer::Options options;
    options.mimeProgram = path(u"no-such-xdg-mime"_s);
    XdgComposer noMime(options);
    QVERIFY(!QCoro::waitFor(noMime.compose({Composer::Service::mail, u"a@example.org"_s, u"s"_s, u"b"_s})));

    // With a handler in place the query succeeds, so only the missing xdg-open can make this
    // compose fail.
    setHandler(u"mailto"_s, "mail-client.desktop\n");
    // Back to the defaults, or the missing xdg-mime from above would end the second attempt before
    // it reached xdg-open.
    options = {};
    options.openProgram = path(u"no-such-xdg-open"_s);
    XdgComposer noOpen(options);
    QVERIFY(!QCoro::waitFor(noOpen.compose({Composer::Service::mail, u"a@example.org"_s, u"s"_s, u"b"_s})));
}

QTEST_GUILESS_MAIN(TestComposer)

#include "tst_composer.moc"
