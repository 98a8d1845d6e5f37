/*
 * Exercises Detection::detect and the functions beside it with made-up keys, and pins the exact
 * provider, kind, cleaned value, name, notes and confidence. The table-driven tests get their rows
 * from a matching _data slot, while the others build their inputs inline. Most inputs go through
 * detect() as a whole; scoreLadder, entropy and valueTests call the scoring and text predicates
 * directly, so a failure there points at one rule. The closing tests cover host hints, equality,
 * the language of the notes, and equal results when many threads detect at once.
 */
#include "Core/AppLanguage.h"
#include "Detection/Detection.h"
#include "FakeKeys.h"

#include <QTest>
#include <QtConcurrent/QtConcurrentMap>

using namespace FakeKeys;

namespace {
// Expected notes are compared letter for letter, so a change to the Vietnamese wording in the
// detector has to be repeated here. The cleaning and PEM tests use them without activating a
// language first.
const QString trimmedNote = QStringLiteral("Đã bỏ khoảng trắng / xuống dòng thừa");
const QString quotesNote = QStringLiteral("Đã bỏ dấu nháy bao quanh");
const QString joinedNote = QStringLiteral("Đã nối key bị ngắt dòng");
QString nameNote(const QString &name) { return QStringLiteral("Đã tách tên biến ") + name; }
// A detection without a provider gives an empty id, so a wrong result shows up as a failed string
// comparison instead of a read through an empty optional.
QString providerID(const Detection &d) { return d.provider ? d.provider->id : QString(); }
} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. For
// a slot X it first runs X_data, if present, then calls X once per row. QFETCH looks columns up by
// name and type, so both must match the addColumn calls.
class TestDetection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void providers_data();
    void providers();
    void cleaning_data();
    void cleaning();
    void kinds_data();
    void kinds();
    void pem();
    void scoreLadder_data();
    void scoreLadder();
    void entropy_data();
    void entropy();
    void valueTests_data();
    void valueTests();
    void hostHint();
    void equality();
    void notesFollowTheLanguage();
    void sameResultsFromEightThreads();
};

void TestDetection::providers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<SecretKind>("kind");
    QTest::addColumn<QString>("envName");

    // Several key shapes may lead to one provider: the three OpenAI rows share an id, a kind and a
    // name, and so do the two GitHub rows and the two Stripe rows.
    QTest::newRow("anthropic") << anthropic() << "anthropic" << SecretKind::apiKey << "ANTHROPIC_API_KEY";
    QTest::newRow("openai project") << openaiProject() << "openai" << SecretKind::apiKey << "OPENAI_API_KEY";
    QTest::newRow("openai service account") << openaiServiceAccount() << "openai" << SecretKind::apiKey << "OPENAI_API_KEY";
    QTest::newRow("openai plain") << openaiPlain() << "openai" << SecretKind::apiKey << "OPENAI_API_KEY";
    QTest::newRow("github fine-grained") << githubFineGrained() << "github" << SecretKind::token << "GITHUB_TOKEN";
    QTest::newRow("github classic") << githubClassic() << "github" << SecretKind::token << "GITHUB_TOKEN";
    QTest::newRow("stripe") << stripeLive() << "stripe" << SecretKind::apiKey << "STRIPE_SECRET_KEY";
    QTest::newRow("stripe webhook") << stripeWebhook() << "stripe" << SecretKind::apiKey << "STRIPE_SECRET_KEY";
    QTest::newRow("aws") << aws() << "aws" << SecretKind::apiKey << "AWS_ACCESS_KEY_ID";
    QTest::newRow("google") << google() << "google" << SecretKind::apiKey << "GEMINI_API_KEY";
    QTest::newRow("slack") << slackBot() << "slack" << SecretKind::token << "SLACK_BOT_TOKEN";
    QTest::newRow("shopify") << shopify() << "shopify" << SecretKind::token << "SHOPIFY_ACCESS_TOKEN";
    QTest::newRow("huggingface") << huggingface() << "huggingface" << SecretKind::token << "HF_TOKEN";
    QTest::newRow("npm") << npm() << "npm" << SecretKind::token << "NPM_TOKEN";
    QTest::newRow("gitlab") << gitlab() << "gitlab" << SecretKind::token << "GITLAB_TOKEN";
    QTest::newRow("sendgrid") << sendgrid() << "sendgrid" << SecretKind::apiKey << "SENDGRID_API_KEY";
    QTest::newRow("resend") << resend() << "resend" << SecretKind::apiKey << "RESEND_API_KEY";
}

void TestDetection::providers()
{
    QFETCH(QString, key);
    QFETCH(QString, provider);
    QFETCH(SecretKind, kind);
    QFETCH(QString, envName);
    const Detection d = Detection::detect(key);
    QCOMPARE(providerID(d), provider);
    QCOMPARE(d.kind, kind);
    // Comparing whole optionals makes a missing name fail here, where value_or would let it pass
    // as an empty string.
    QCOMPARE(d.envName, std::optional<QString>(envName));
    // A recognised provider gives 0.95 only when the value is long enough; the score ladder below
    // pins that limit at 20 characters.
    QCOMPARE(d.confidence, 0.95);
    // These keys arrive bare, so cleaning must hand them back unchanged and report nothing.
    QCOMPARE(d.value, key);
    QVERIFY(d.notes.isEmpty());
}

void TestDetection::cleaning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("envName"); // empty: none
    QTest::addColumn<QStringList>("notes");

    const QString key = openaiProject();
    QTest::newRow("as is") << key << key << "OPENAI_API_KEY" << QStringList();
    QTest::newRow("outer white space") << "  " + key + "\r\n" << key << "OPENAI_API_KEY" << QStringList{trimmedNote};
    // The name is reported in upper case without the export keyword, and the name note comes
    // before the quotes note because the quotes only surround the value once the name is gone.
    QTest::newRow("export, quoted") << "export openai_key=\"" + key + "\"" << key << "OPENAI_KEY"
                                    << QStringList{nameNote("OPENAI_KEY"), quotesNote};
    QTest::newRow("assignment with spaces") << "MY_KEY = '" + key + "'" << key << "MY_KEY"
                                            << QStringList{nameNote("MY_KEY"), quotesNote};
    QTest::newRow("colon, upper-case name") << "OPENAI_API_KEY: " + key << key << "OPENAI_API_KEY"
                                            << QStringList{nameNote("OPENAI_API_KEY")};
    // With a colon the case of the name decides: the upper-case row above is split, this one stays
    // whole and gets no name.
    QTest::newRow("colon, lower-case name is not split") << "openai_key: abc" << "openai_key: abc" << "" << QStringList();
    // The split happens at the first equals sign, so the second one survives as the value: "abc=="
    // becomes name ABC and value "=".
    QTest::newRow("two equals signs") << "abc==" << "=" << "ABC" << QStringList{nameNote("ABC")};
    // The whole text stays, name included, although it begins like an ordinary assignment.
    QTest::newRow("url is never split") << "DB=postgres://u:p@h/db" << "DB=postgres://u:p@h/db" << "" << QStringList();
    QTest::newRow("line feed is never split") << "A=b\nC=d" << "A=b\nC=d" << "" << QStringList();
    // Quotes are removed only as a matching pair. Left in place, the leading quote also keeps the
    // key from yielding an environment name.
    QTest::newRow("mixed quotes stay") << "\"" + key + "'" << "\"" + key + "'" << "" << QStringList();
    // One character cannot be both the opening and the closing quote, so the text is not cut down
    // to nothing.
    QTest::newRow("lone quote") << "\"" << "\"" << "" << QStringList();
    // Pieces of 20, 20 and the remaining characters are joined across both LF and CR LF, and two
    // breaks still produce a single note.
    QTest::newRow("broken key joined") << key.left(20) + "\n" + key.mid(20, 20) + "\r\n" + key.mid(40) << key << "OPENAI_API_KEY"
                                       << QStringList{joinedNote};
    // The quotes go first and the pieces are joined after that; the order of the notes shows it.
    QTest::newRow("quoted, broken") << "\"" + key.left(30) + "\n" + key.mid(30) + "\"" << key << "OPENAI_API_KEY"
                                    << QStringList{quotesNote, joinedNote};
    // A line feed keeps the name on: a multi-line text is never one assignment.
    QTest::newRow("named, broken") << "export K=" + key.left(30) + "\n" + key.mid(30) << "export K=" + key.left(30) + "\n" + key.mid(30)
                                   << "" << QStringList();
    QTest::newRow("two pair lines stay") << "A: " + key.left(20) + "\nB=" + key.mid(20) << "A: " + key.left(20) + "\nB=" + key.mid(20)
                                         << "" << QStringList();
    // A space inside one of the lines marks the text as prose rather than a broken key, so the
    // line feed stays.
    QTest::newRow("space stays") << "abc def\nghijklmnopqrstuvwxyz" << "abc def\nghijklmnopqrstuvwxyz" << "" << QStringList();
    // The pieces hold 10 and 9 characters, and the 19 they would make together are too few for
    // joining.
    QTest::newRow("too short to join") << "abcdefghij\nklmnopqrs" << "abcdefghij\nklmnopqrs" << "" << QStringList();
}

void TestDetection::cleaning()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, envName);
    QFETCH(QStringList, notes);
    const Detection d = Detection::detect(text);
    QCOMPARE(d.value, value);
    // A missing name and an empty one look the same here, which lets the rows write "" for no
    // name.
    QCOMPARE(d.envName.value_or(QString()), envName);
    // List comparison includes the order, so the rows also fix the sequence of the cleaning steps.
    QCOMPARE(d.notes, notes);
}

void TestDetection::kinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SecretKind>("kind");
    QTest::addColumn<double>("confidence");

    QTest::newRow("jwt") << jwt() << SecretKind::token << 0.8;
    // Three dotted parts with few digits read like an identifier once too short for the JWT rule.
    QTest::newRow("short jwt") << QStringLiteral("eyJhbGciOi.eyJzdWIi.c2lnbmF0") << SecretKind::token << 0.2;
    QTest::newRow("24 characters") << filler(24) << SecretKind::password << 0.7;
    // Still 24 characters in all, as in the row above, but the space turns the kind from password
    // to API key and drops the confidence from 0.7 to 0.0.
    QTest::newRow("24 characters with a space") << filler(12) + " " + filler(11) << SecretKind::apiKey << 0.0;
    QTest::newRow("long random") << filler(40) << SecretKind::apiKey << 0.8;
    QTest::newRow("password") << QStringLiteral("Tr0ub4dor&3horse") << SecretKind::password << 0.7;
    // Empty input is valid: it yields a password with confidence 0.0 rather than an error.
    QTest::newRow("empty") << QString() << SecretKind::password << 0.0;
}

void TestDetection::kinds()
{
    QFETCH(QString, text);
    QFETCH(SecretKind, kind);
    QFETCH(double, confidence);
    const Detection d = Detection::detect(text);
    QCOMPARE(d.kind, kind);
    QCOMPARE(d.confidence, confidence);
    QVERIFY(!d.provider);
}

void TestDetection::pem()
{
    // The outer line feeds are trimmed and noted, while the breaks inside the block must not be
    // treated as a broken key and joined.
    const Detection key = Detection::detect("\n" + pemPrivateKey() + "\n");
    QCOMPARE(providerID(key), QStringLiteral("ssh"));
    QCOMPARE(key.kind, SecretKind::sshKey);
    QCOMPARE(key.confidence, 1.0);
    QCOMPARE(key.value, pemPrivateKey()); // inner line breaks kept
    QCOMPARE(key.envName, std::optional<QString>("SSH_PRIVATE_KEY"));
    QCOMPARE(key.notes, QStringList{trimmedNote});

    // A certificate shares the sshKey kind with a private key, but gets no provider, no name and
    // confidence 0.0. The kind alone therefore does not tell that a secret was found.
    const Detection certificate = Detection::detect(pemCertificate());
    QVERIFY(!certificate.provider);
    QCOMPARE(certificate.kind, SecretKind::sshKey);
    QCOMPARE(certificate.confidence, 0.0);
    QVERIFY(!certificate.envName);

    // Quotes around a PEM block go; nothing else is split off it.
    const Detection quoted = Detection::detect("\"" + pemPrivateKey() + "\"");
    QCOMPARE(quoted.value, pemPrivateKey());
    QCOMPARE(quoted.notes, QStringList{quotesNote});
}

void TestDetection::scoreLadder_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<bool>("isPEM");
    QTest::addColumn<double>("score");

    QTest::newRow("pem private key") << pemPrivateKey() << "" << true << 1.0;
    QTest::newRow("pem without label") << pemCertificate() << "" << true << 0.0;
    // The limit is inclusive: 20 characters score 0.95, and the same key cut to 19 loses the
    // provider score and falls to 0.2.
    QTest::newRow("provider, 20 characters") << aws() << "aws" << false << 0.95;
    QTest::newRow("provider, 19 characters") << aws().left(19) << "aws" << false << 0.2;
    // The same 40 hex characters score only 0.3 without a provider, so the provider rule has to
    // come before the digest rule.
    QTest::newRow("provider wins over hex") << hexFiller(40) << "github" << false << 0.95;
    // The length is 3 + 20 + 1 + 20 + 1 + 16 = 61. One character less in the last part gives 60,
    // which no longer earns the JWT score and ends at 0.7.
    QTest::newRow("jwt, 61 characters") << "eyJ" + filler(20) + "." + filler(20) + "." + filler(16) << "" << false << 0.8;
    QTest::newRow("jwt, 60 characters") << "eyJ" + filler(20) + "." + filler(20) + "." + filler(15) << "" << false << 0.7;
    QTest::newRow("white space") << filler(20) + " " + filler(20) << "" << false << 0.0;
    QTest::newRow("hex digest 40") << hexFiller(40) << "" << false << 0.3;
    // Repeated sevens have zero entropy and are digits only, yet 32 of them still count as a
    // digest and score 0.3, unlike the 20 digits further down, which score 0.0.
    QTest::newRow("hex digit 32") << QString(32, u'7') << "" << false << 0.3;
    // Only certain lengths are digests. At 39 the value is judged as ordinary random text and
    // scores higher than the 40-character digest, 0.7 against 0.3.
    QTest::newRow("hex 39 is not a digest") << hexFiller(39) << "" << false << 0.7;
    QTest::newRow("uuid") << QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e") << "" << false << 0.3;
    QTest::newRow("identifier, four words") << QStringLiteral("FAKE_TEST_ONLY_VALUE") << "" << false << 0.2;
    QTest::newRow("identifier, camel case") << QStringLiteral("someLongVariableName") << "" << false << 0.2;
    // Thirteen characters are below the minimum of 16 that the next rows show for plain text, so
    // the password rule must be tried before that length check.
    QTest::newRow("password, 13 characters") << QStringLiteral("Fake!Pass9wXz") << "" << false << 0.7;
    // These four rows fix the accepted length as 16 to 512, both ends included: 15 and 513 score
    // 0.0, while 16 and 512 score above it.
    QTest::newRow("15 characters") << filler(15) << "" << false << 0.0;
    QTest::newRow("16 characters") << filler(16) << "" << false << 0.2;
    QTest::newRow("513 characters") << filler(513) << "" << false << 0.0;
    QTest::newRow("512 characters") << filler(512) << "" << false << 0.8;
    QTest::newRow("address") << QStringLiteral("https://fake.test/0123456789") << "" << false << 0.0;
    QTest::newRow("path") << QStringLiteral("some/folder/file.txt") << "" << false << 0.0;
    QTest::newRow("20 digits") << QString(20, u'4') << "" << false << 0.0;
    // From 32 characters on, three character classes with high entropy give 0.8; one character
    // less gives 0.7.
    QTest::newRow("32, three classes, high entropy") << filler(32) << "" << false << 0.8;
    QTest::newRow("31, three classes, high entropy") << filler(31) << "" << false << 0.7;
    QTest::newRow("24, two classes") << filler(24, "abcdefghij0123456789klmn") << "" << false << 0.7;
    QTest::newRow("24, one class") << filler(24, "abcdefghijklmnopqrstuvwxyz") << "" << false << 0.2;
    QTest::newRow("32, one class") << filler(32, "abcdefghijklmnopqrstuvwxyz") << "" << false << 0.5;
    // Ten different letters can reach at most log2(10), about 3.32 bits per character, against
    // about 4.70 for the 26 letters of the row above. Length and class are the same, so entropy
    // alone lowers the score from 0.5 to 0.2.
    QTest::newRow("32, low entropy") << filler(32, "abcdefghij") << "" << false << 0.2;
}

void TestDetection::scoreLadder()
{
    QFETCH(QString, value);
    QFETCH(QString, provider);
    QFETCH(bool, isPEM);
    QFETCH(double, score);
    // An empty column stands for no provider; std::nullopt converts to the optional that forID
    // returns.
    const auto p = provider.isEmpty() ? std::nullopt : ServiceProvider::forID(provider);
    QCOMPARE(Detection::score(value, p, isPEM), score);
}

void TestDetection::entropy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("bits");

    // Empty text must give 0.0 and not a division by its zero length.
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("one character") << QStringLiteral("aaaa") << 0.0;
    // Two symbols at one half each give 1 bit, and four at one quarter each give 2 bits.
    QTest::newRow("two, even") << QStringLiteral("abab") << 1.0;
    QTest::newRow("four, even") << QStringLiteral("abcd") << 2.0;
    // The entropy counts user-perceived characters, not UTF-16 units. Counted by unit, CR and LF
    // would be two symbols and give 1 bit.
    QTest::newRow("CR LF is one character") << QStringLiteral("\r\n\r\n") << 0.0;
    // The precomposed letter and the letter with a combining accent are canonically equivalent and
    // must count as one symbol, seen twice.
    QTest::newRow("composed and decomposed are one") << QStringLiteral("\u00E9e\u0301") << 0.0;
    // The thumb and its skin tone are two code points in four UTF-16 units, but one symbol; with
    // the x that makes two symbols and 1 bit.
    QTest::newRow("emoji cluster is one") << QStringLiteral("👍🏽x") << 1.0;
}

void TestDetection::entropy()
{
    QFETCH(QString, text);
    QFETCH(double, bits);
    // An absolute tolerance suits the rows that expect 0.0, where a relative comparison would
    // leave practically no room for rounding.
    QVERIFY2(qAbs(shannonEntropy(text) - bits) < 1e-9, qPrintable(QString::number(shannonEntropy(text))));
}

void TestDetection::valueTests_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("uuid");
    QTest::addColumn<bool>("identifier");
    QTest::addColumn<bool>("password");

    QTest::newRow("sha-1") << hexFiller(40) << true << false << false << false;
    QTest::newRow("sha-256 upper") << hexFiller(64).toUpper() << true << false << false << false;
    QTest::newRow("uuid upper") << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E") << false << true << false << false;
    // Without dashes the same 32 digits are a digest and no longer a UUID, so the two predicates
    // do not overlap.
    QTest::newRow("uuid without dashes") << QStringLiteral("0f8fad5bd9cb469fa16570867728950e") << true << false << false << false;
    QTest::newRow("snake case") << QStringLiteral("read_user_profile") << false << false << true << false;
    QTest::newRow("dotted") << QStringLiteral("com.example.app") << false << false << true << false;
    // The last part runs from a to u, which is 21 letters and one over the limit for a single
    // word.
    QTest::newRow("a part over 20") << QStringLiteral("a_b_abcdefghijklmnopqrstu") << false << false << false << false;
    QTest::newRow("camel case") << QStringLiteral("fetchUserName") << false << false << true << false;
    // One digit is enough to reject a camel-case name, which keeps random mixed-case text from
    // passing as an identifier.
    QTest::newRow("camel case with a digit") << QStringLiteral("fetchUser2Name") << false << false << false << false;
    QTest::newRow("four digits") << QStringLiteral("get_user_1234") << false << false << false << false;
    QTest::newRow("seven characters") << QStringLiteral("a_b_c_d") << false << false << false << false;
    // Letters outside ASCII count as letters, so Vietnamese names are recognised too.
    QTest::newRow("vietnamese words") << QStringLiteral("khóa_bí_mật") << false << false << true << false;
    QTest::newRow("password") << QStringLiteral("Fake!Pass9wXz") << false << false << false << true;
    QTest::newRow("password needs a symbol") << QStringLiteral("FakePass9wXz") << false << false << false << false;
    QTest::newRow("hyphen is no symbol") << QStringLiteral("Fake-Pass9wXz") << false << false << false << false;
    // This has upper case, lower case, a digit and symbols, but the shape of a function call rules
    // it out; the row below is refused for its closing semicolon.
    QTest::newRow("call, not password") << QStringLiteral("getX(Ab1)") << false << false << false << false;
    QTest::newRow("statement") << QStringLiteral("Fake!Pass9w;") << false << false << false << false;
    QTest::newRow("e-mail") << QStringLiteral("Fake9@mail.com") << false << false << false << false;
    // One trailing symbol means the text is no longer a plain e-mail address, so the password rule
    // applies again.
    QTest::newRow("e-mail with a symbol") << QStringLiteral("Fake9@mail.com!") << false << false << false << true;
    // Three characters plus 62 make 65, one more than a password may have; the next row sits
    // exactly on the limit of 64.
    QTest::newRow("65 characters") << "A!1" + filler(62) << false << false << false << false;
    QTest::newRow("64 characters") << "A!1" + filler(61) << false << false << false << true;
}

void TestDetection::valueTests()
{
    QFETCH(QString, text);
    QFETCH(bool, hex);
    QFETCH(bool, uuid);
    QFETCH(bool, identifier);
    QFETCH(bool, password);
    // Every row states all four answers, so a rule that grows too wide and starts to claim another
    // rule's text fails as well.
    QCOMPARE(isHexDigest(text), hex);
    QCOMPARE(isUUID(text), uuid);
    QCOMPARE(looksLikeIdentifier(text), identifier);
    QCOMPARE(looksLikePassword(text), password);
}

void TestDetection::hostHint()
{
    Detection plain = Detection::detect(filler(40));
    // The value alone scores 0.8 with no provider. The hint supplies provider and name, lifts the
    // confidence to 0.85, and matches a subdomain of the provider's host.
    const Detection hinted = Detection::applyHostHint(plain, QStringLiteral("platform.openai.com"));
    QCOMPARE(providerID(hinted), QStringLiteral("openai"));
    QCOMPARE(hinted.kind, SecretKind::apiKey);
    QCOMPARE(hinted.envName, std::optional<QString>("OPENAI_API_KEY"));
    QCOMPARE(hinted.notes.constLast(), QStringLiteral("Đoán là OpenAI vì copy từ platform.openai.com"));
    QCOMPARE(hinted.confidence, 0.85);

    // A password stays a password, a name stays, a higher confidence stays.
    plain.kind = SecretKind::password;
    plain.envName = QStringLiteral("MINE");
    plain.confidence = 0.9;
    // GitHub keys are tokens named GITHUB_TOKEN, so this hint would change both kind and name if
    // it overwrote them. The hint's 0.85 must not lower the 0.9 either.
    const Detection kept = Detection::applyHostHint(plain, QStringLiteral("github.com"));
    QCOMPARE(kept.kind, SecretKind::password);
    QCOMPARE(kept.envName, std::optional<QString>("MINE"));
    QCOMPARE(kept.confidence, 0.9);
    QCOMPARE(kept.kind, SecretKind::password);

    // An existing provider is never replaced; an absent or unknown host changes nothing.
    const Detection key = Detection::detect(githubClassic());
    QCOMPARE(Detection::applyHostHint(key, QStringLiteral("openai.com")).notes, key.notes);
    QCOMPARE(providerID(Detection::applyHostHint(key, QStringLiteral("openai.com"))), QStringLiteral("github"));
    QCOMPARE(Detection::applyHostHint(plain, std::nullopt).notes, plain.notes);
    QCOMPARE(Detection::applyHostHint(plain, QStringLiteral("example.org")).confidence, 0.9);
}

void TestDetection::equality()
{
    Detection a = Detection::detect(openaiProject());
    Detection b = a;
    b.kind = SecretKind::other;
    b.confidence = 0.1;
    b.name = QStringLiteral("Other");
    // Kind, confidence and name are left out of equality, so a test that cares about them has to
    // compare them itself, as the thread test does.
    QCOMPARE(a, b);
    b.notes.append(QStringLiteral("x"));
    QVERIFY(a != b);
    // Copying a again before each change leaves exactly one difference, so every inequality below
    // tests a single member.
    b = a;
    b.provider.reset();
    QVERIFY(a != b);
    b = a;
    b.envName.reset();
    QVERIFY(a != b);
    b = a;
    b.fields.append(SecretField{QUuid::createUuid(), QStringLiteral("Secret"), QString(), QStringLiteral("v"), true});
    QVERIFY(a != b);
    // Values compare by canonical equivalence.
    a.value = QStringLiteral("m\u1EADt-kh\u1EA9u-fake");
    b = a;
    // Decomposition turns each of the two accented vowels into three code points, so the strings
    // grow from 13 to 17 units. QString sees them as different, while the detections must still be
    // equal.
    b.value = a.value.normalized(QString::NormalizationForm_D);
    QVERIFY(a.value != b.value);
    QCOMPARE(a, b);
}

void TestDetection::notesFollowTheLanguage()
{
    LanguageSwitcher language;
    // The language has to be active before detect() runs, since the notes come back as finished
    // strings.
    language.activate(QStringLiteral("en"));
    const Detection d = Detection::detect(" export my_key='" + openaiPlain() + "'");
    // The parentheses around the list are needed: the preprocessor does not treat braces as
    // grouping, so the commas would split it into extra macro arguments.
    QCOMPARE(d.notes, (QStringList{"Removed extra spaces / line breaks", "Split off the variable name MY_KEY",
                                   "Removed the surrounding quotes"}));
    QCOMPARE(Detection::applyHostHint(Detection::detect(filler(40)), QStringLiteral("vercel.com")).notes,
             QStringList{"Guessed Vercel because it was copied from vercel.com"});
}

void TestDetection::sameResultsFromEightThreads()
{
    // The mix takes different paths through the detector: name and quote removal, PEM blocks,
    // joining a key broken at position 30, the plain predicates and a null string.
    const QStringList inputs = {anthropic(), " export A_KEY=\"" + openaiProject() + "\"\n", pemPrivateKey(), pemCertificate(),
                                jwt(), githubFineGrained().insert(30, u'\n'), filler(40), QStringLiteral("Fake!Pass9wXz"),
                                QStringLiteral("read_user_profile"), hexFiller(64), QString(), slackApp()};
    QList<Detection> expected;
    // The reference results are computed one after another before any worker starts.
    for (const QString &input : inputs)
        expected.append(Detection::detect(input));

    QStringList work;
    // Twelve inputs repeated 200 times make 2400 calls, enough for the workers to overlap.
    for (int round = 0; round < 200; ++round)
        work += inputs;
    // A pool of its own allows eight threads whatever the number of processor cores, which the
    // global pool would otherwise follow.
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    // blockingMapped returns the results in input order, whichever thread finishes first, so index
    // i belongs to input i % 12.
    const QList<Detection> results = QtConcurrent::blockingMapped(&pool, work, [](const QString &input) { return Detection::detect(input); });
    QCOMPARE(results.size(), work.size());
    for (qsizetype i = 0; i < results.size(); ++i) {
        const Detection &want = expected.at(i % inputs.size());
        // Confidence and kind are checked separately because operator== ignores them.
        QVERIFY2(results.at(i) == want && results.at(i).confidence == want.confidence && results.at(i).kind == want.kind,
                 qPrintable(QStringLiteral("input %1").arg(i % inputs.size())));
    }
}

// Runs the tests with a QCoreApplication and needs no display. The moc include after it is
// required because a class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestDetection)
#include "tst_detection.moc"
