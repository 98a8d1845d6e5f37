/*
 * Drives a SecretEditorModel built by EditorFixture and checks the draft, the raw input and the
 * detection card it ends up with. Text enters through startQuickSave plus prefill, ingest,
 * valueEdited, applyDetection, useGeneratedPassword or pasteFromClipboard, and each test reads the
 * outcome back through draft() and the sub-models identity(), detection() and valueBox(). Two
 * rules recur: names set through identity() count as touched, and startEdit makes the model leave
 * the stored names alone. Tests build their own fixture, so the clipboard is the state they share.
 * Data-driven tests pair a _data() table with the method that runs once per row.
 */
#include "../../XClip.h"
#include "../../XvfbServer.h"
#include "DesignSystem/BeChot.h"
#include "EditorFixture.h"
#include "FakeKeys.h"
#include "Model/Fingerprint.h"
#include "Model/SecretKind.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Used both as input and as the expected value, so the comparisons below also catch a character
// lost or added on the way into the draft.
const QString openAIKey = FakeKeys::openaiProject();
const QString stripeKey = FakeKeys::stripeLive();

// Builds a block with one NAME=value pair per line and no line break after the last one.
QString lines(const QStringList &pairs) { return pairs.join(u'\n'); }

// A field as "LABEL|ENV|secret|public".
QStringList fieldsOf(const Secret &draft)
{
    QStringList out;
    // A draft without extra fields holds no list at all, so the fallback turns that into zero
    // rounds. The temporary list lives until the loop ends.
    for (const SecretField &field : draft.fields.value_or(QList<SecretField>()))
        out.append(field.label + u'|' + field.envName + u'|' + (field.isSecret ? u"secret"_s : u"public"_s));
    return out;
}

// Builds a detection by hand, so that a test can leave out the provider, the environment name or
// the name and see what the model falls back on. Real text goes through Detection::detect instead.
Detection detection(const QString &value, SecretKind kind, std::optional<QString> provider, std::optional<QString> envName,
                    std::optional<QString> name)
{
    Detection d;
    d.value = value;
    d.kind = kind;
    // Without a provider d.provider keeps its default, which is what the rows for a missing
    // provider rely on.
    if (provider)
        d.provider = ServiceProvider::forID(*provider);
    d.envName = std::move(envName);
    d.name = std::move(name);
    d.confidence = 0.5;
    return d;
}

} // namespace

// The editor's value box and live detection over a real store: what a paste, a typed text, a
// suggestion and a generated password make of the draft, the multi-value merge, the detection
// card and the duplicate warning. The clipboard is the private X server's.
class TestEditorDetection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The password that
    // generatedPassword copies would otherwise still be there when pasteReadsTheClipboard expects
    // an empty clipboard.
    void init() { QGuiApplication::clipboard()->clear(); }

    void pastedCatalogueKey();
    void mergedBlock();
    void mergeKeepsATouchedName();
    void primaryPair_data();
    void primaryPair();
    void blockInEditModeChangesOnlyTheValue();
    void nameFallbacks_data();
    void nameFallbacks();
    void detectionFieldsAndTouchedNames();
    void typing_data();
    void typing();
    void typedNameLineFillsTheEnvironmentName();
    void generatedPassword_data();
    void generatedPassword();
    void generatedPasswordInEditMode();
    void duplicate();
    void cardOrigins();
    void pasteReadsTheClipboard();
    void sshKeyHidesTheValue();
    void placeholder();
};

// The simplest full path: one recognisable key with stray whitespace fills value, kind, service
// and both names, and the card reports what was recognised and what was trimmed.
void TestEditorDetection::pastedCatalogueKey()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    // Two spaces before the key and a line break after it must be gone from both the draft and the
    // raw input, and their removal must appear as the single note checked below.
    m.startQuickSave(u"  "_s + openAIKey + u"\n"_s, std::nullopt);
    m.prefill();

    const Secret &d = m.draft();
    QCOMPARE(d.value, openAIKey);
    QCOMPARE(m.rawInput(), openAIKey);
    QCOMPARE(d.kind, SecretKind::apiKey);
    QCOMPARE(d.service, u"openai"_s);
    QCOMPARE(d.envName, u"OPENAI_API_KEY"_s);
    QCOMPARE(d.name, u"OpenAI"_s);
    QVERIFY(m.detection()->showsDetection());
    QCOMPARE(m.detection()->detectionTitle(), u"Nhận diện: OpenAI · OPENAI_API_KEY"_s);
    QCOMPARE(m.detection()->detectionIcon(), u"checkmark.seal.fill"_s);
    QCOMPARE(m.detection()->detectionNotes(), QStringList{u"Đã bỏ khoảng trắng / xuống dòng thừa"_s});
    QCOMPARE(m.mood(), int(BeChot::Mood::Proud));
    QVERIFY(!m.detection()->hasDuplicate());
    QVERIFY(m.canSave());
}

// Several NAME=value lines become one key: one pair supplies the value and the environment name,
// and the other pairs become extra fields in the order of the block. A second block then shows
// what is replaced and what stays.
void TestEditorDetection::mergedBlock()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    const QString block = lines({u"HOST=db.acme-internal.io"_s, u"PORT=5432"_s, u"REGION=eu-west-1"_s,
                                 u"CALLBACK_URL=https://app.acme-corp.io/callback"_s, u"STRIPE_SECRET_KEY="_s + stripeKey});
    m.startQuickSave(block, std::nullopt);
    // Set before ingest so that the name counts as touched when the block arrives. A block
    // overrides it all the same, unlike a single detection or a typed NAME=value line.
    m.identity()->setEnvNameText(u"MY_OWN"_s);
    m.ingest(block, false);

    const Secret &d = m.draft();
    QCOMPARE(d.value, stripeKey);
    QCOMPARE(m.rawInput(), stripeKey);
    // The block's name wins over the one typed.
    QCOMPARE(d.envName, u"STRIPE_SECRET_KEY"_s);
    QVERIFY(m.identity()->envTouched());
    QCOMPARE(d.service, u"stripe"_s);
    QCOMPARE(d.name, u"Stripe"_s);
    QCOMPARE(d.kind, SecretKind::apiKey);
    QCOMPARE(fieldsOf(d), (QStringList{u"Host|HOST|public"_s, u"Port|PORT|public"_s, u"Region|REGION|public"_s,
                                       u"Callback URL|CALLBACK_URL|public"_s}));
    // The primary pair is taken out and the rest keep their order, so index 1 is PORT, the second
    // line of the block.
    QCOMPARE(d.fields->at(1).value, u"5432"_s);
    // Fields are addressed by identity later on, so a null or shared id would make an edit or a
    // removal hit the wrong one.
    QVERIFY(!d.fields->at(0).id.isNull() && d.fields->at(0).id != d.fields->at(1).id);
    // The count includes the primary pair: four extra fields plus STRIPE_SECRET_KEY make 5.
    QCOMPARE(m.detection()->detectionNotes().value(0), u"Đã gộp 5 giá trị thành một key"_s);
    QCOMPARE(m.detection()->detectionTitle(), u"Nhận diện: Stripe · STRIPE_SECRET_KEY"_s);

    // Saved with its fields; a new block replaces them all.
    const QString second = lines({u"CLIENT_ID=app-1234"_s, u"CLKTLE_YQHBGW=Ut1yQk4Im0Es2Nm8Yd1Qb5Ve"_s, u"SIGNING_KEY=abc"_s});
    // None of the four earlier fields may survive this call, which is why the complete list is
    // compared and not its size alone.
    m.ingest(second, false);
    QCOMPARE(m.draft().envName, u"CLIENT_SECRET"_s);
    QCOMPARE(fieldsOf(m.draft()), (QStringList{u"Client ID|CLIENT_ID|public"_s, u"Signing Key|SIGNING_KEY|secret"_s}));
    // The service stays the one the draft already had.
    QCOMPARE(m.draft().service, u"stripe"_s);
}

// The counterpart to mergedBlock: a touched display name survives a block, while service and
// environment name still come from the block.
void TestEditorDetection::mergeKeepsATouchedName()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    // Must come before ingest. Set afterwards, it would simply overwrite the name the block gave
    // and prove nothing.
    m.identity()->setNameText(u"Thanh toán"_s);
    m.ingest(lines({u"HOST=db"_s, u"STRIPE_SECRET_KEY="_s + stripeKey}), false);
    QCOMPARE(m.draft().name, u"Thanh toán"_s);
    QCOMPARE(m.draft().service, u"stripe"_s);
    QCOMPARE(m.draft().envName, u"STRIPE_SECRET_KEY"_s);
}

// Each row is a block and the pair expected to supply the value, listed by the rule that decides.
// An empty service column means that the catalogue recognises no pair in that block.
void TestEditorDetection::primaryPair_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("envName");
    QTest::addColumn<QString>("service");

    // The key the whole text is about, even under a public name.
    QTest::newRow("equal to the whole text's value")
        << lines({u"NOTE=see the wiki"_s, u"PROJECT_ID="_s + openAIKey}) << u"PROJECT_ID"_s << u"openai"_s;
    // HOST and PORT do not count as candidates, so DB_PASS is chosen even though its value is a
    // short word.
    QTest::newRow("the one candidate")
        << lines({u"HOST=db"_s, u"PORT=5432"_s, u"DB_PASS=hunter2"_s}) << u"DB_PASS"_s << QString();
    QTest::newRow("the most confident candidate")
        << lines({u"APP_MODE=blue"_s, u"APY_RICXWOAJ=Vt5dDc0Pc4Zi8Pq2Xz5Zg7Ov"_s, u"HOST=db"_s}) << u"APP_PASSWORD"_s << QString();
    // Both names end in _TOKEN and both values are plain words, so neither is ahead and the order
    // of the lines settles it.
    QTest::newRow("the earliest among equals")
        << lines({u"FIRST_TOKEN=blue"_s, u"SECOND_TOKEN=green"_s}) << u"FIRST_TOKEN"_s << QString();
    // With nothing secret in the block there still has to be a value: HOST supplies db, and PORT
    // and USER_ID become the two extra fields.
    QTest::newRow("no candidate: the first pair")
        << lines({u"HOST=db"_s, u"PORT=5432"_s, u"USER_ID=42"_s}) << u"HOST"_s << QString();
    // The service comes from the first pair the catalogue recognises.
    QTest::newRow("service of the first recognised pair")
        << lines({u"DB_PASS=hunter2"_s, u"HOST=db"_s, u"GITHUB_ID="_s + FakeKeys::githubClassic()}) << u"GITHUB_ID"_s
        << u"github"_s;
}

// Runs a block through the quick save path and checks that no pair is lost: one is the key's own
// value and the others are fields.
void TestEditorDetection::primaryPair()
{
    QFETCH(QString, block);
    QFETCH(QString, envName);
    QFETCH(QString, service);
    EditorFixture f;
    f.model->startQuickSave(block, std::nullopt);
    f.model->prefill();
    QCOMPARE(f.model->draft().envName, envName);
    QCOMPARE(f.model->draft().service, service);
    // Parses the same block on its own to get the expected value and the number of pairs, so the
    // table needs no column for either.
    const QList<Detection::Pair> pairs = Detection::parsePairs(block);
    for (const Detection::Pair &pair : pairs) {
        // Names are unique within each block of the table, so this matches exactly one pair, the
        // expected primary.
        if (pair.name == envName)
            QCOMPARE(f.model->draft().value, pair.value);
    }
    // For the block HOST, PORT, DB_PASS this means 3 pairs and 2 fields, with 3 in the note below.
    QCOMPARE(f.model->draft().fields.value_or(QList<SecretField>()).size(), pairs.size() - 1);
    QCOMPARE(f.model->detection()->detectionNotes().value(0), u"Đã gộp %1 giá trị thành một key"_s.arg(pairs.size()));
}

// While an existing key is edited, a pasted block gives up its primary value and nothing else: its
// names, service, kind and remaining pairs are all ignored.
void TestEditorDetection::blockInEditModeChangesOnlyTheValue()
{
    EditorFixture f;
    Secret key = makeSecret(u"Cũ"_s, u"old-value-123"_s);
    key.envName = u"OLD_ENV"_s;
    key.service = u"google"_s;
    key.kind = SecretKind::token;
    // The key has an extra field of its own, so a merge that replaced or dropped the fields would
    // show in the comparison. The initialiser order is id, label, environment name, value, secret
    // flag.
    key.fields = QList<SecretField>{{QUuid::createUuid(), u"Extra"_s, u"EXTRA"_s, u"x"_s, false}};
    // Keeps the key as returned by the fixture, since the expected draft is a copy of it and must
    // match in every member.
    key = f.add(key);
    SecretEditorModel &m = *f.model;
    QVERIFY(m.startEdit(key.id));
    m.ingest(lines({u"HOST=db.acme-internal.io"_s, u"STRIPE_SECRET_KEY="_s + stripeKey}), false);

    // Comparing whole secrets, with one member changed, also covers members that this test does
    // not name.
    Secret expected = key;
    expected.value = stripeKey;
    QCOMPARE(m.draft(), expected);
    QVERIFY(!m.detection()->showsDetection());
}

// The rows walk down the order in which a name is found: the detection's own name, the provider's,
// the environment name in words, the kind's label. Each row takes away the source the row before
// relied on.
void TestEditorDetection::nameFallbacks_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("envName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    const int token = int(SecretKind::token);
    QTest::newRow("the detection's name") << u"openai"_s << u"OPENAI_API_KEY"_s << u"Tệp .env"_s << token << u"Tệp .env"_s;
    QTest::newRow("the provider's name") << u"openai"_s << u"OPENAI_API_KEY"_s << QString() << token << u"OpenAI"_s;
    QTest::newRow("the environment name in words") << QString() << u"STRIPE_SECRET_KEY"_s << QString() << token
                                                  << u"Stripe Secret Key"_s;
    QTest::newRow("the kind's label") << QString() << QString() << QString() << token << SecretKinds::label(SecretKind::token);
}

// Applies a hand-made detection to a fresh draft where no name is touched, since a touched name
// would hide the fallback being tested.
void TestEditorDetection::nameFallbacks()
{
    QFETCH(QString, provider);
    QFETCH(QString, envName);
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    EditorFixture f;
    // The table has plain strings, so an empty cell stands for an absent optional. Passing an
    // empty string on would test an empty name and not a missing one.
    const auto given = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    f.model->applyDetection(detection(u"v4lue-of-a-key"_s, SecretKind(kind), given(provider), given(envName), given(name)), false);
    QCOMPARE(f.model->draft().name, expected);
    QCOMPARE(f.model->draft().kind, SecretKind(kind));
    // Holds for rows without a provider as well, because the service of a new draft starts out
    // empty.
    QCOMPARE(f.model->draft().service, provider);
    QCOMPARE(f.model->draft().envName, envName);
}

// Applies three sources in turn to one draft and checks which parts the later ones may overwrite.
// The order matters, because each check depends on what the step before left behind.
void TestEditorDetection::detectionFieldsAndTouchedNames()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    // DB_PASS supplies the value and HOST is left as the one field, which the next detection has
    // to replace.
    m.ingest(lines({u"HOST=db"_s, u"DB_PASS=hunter2"_s}), false);
    QCOMPARE(m.draft().fields->size(), 1);

    // A detection with fields replaces the draft's; one without leaves them.
    Detection withFields = detection(u"key-value-1"_s, SecretKind::apiKey, u"aws"_s, u"AWS_ACCESS_KEY_ID"_s, std::nullopt);
    withFields.fields = {{QUuid::createUuid(), u"Secret Access Key"_s, u"AWS_SECRET_ACCESS_KEY"_s, u"s3cr3t"_s, true}};
    m.identity()->setNameText(u"Của tôi"_s);
    m.identity()->setEnvNameText(u"MY_KEY"_s);
    m.applyDetection(withFields, false);
    // The list had one entry before too, so its size could not tell a replacement from a field
    // left in place. The content can.
    QCOMPARE(fieldsOf(m.draft()), QStringList{u"Secret Access Key|AWS_SECRET_ACCESS_KEY|secret"_s});
    // Carries no fields, no provider and no name, but a new environment name, kind and value. The
    // checks below separate what it changes from what it leaves.
    m.applyDetection(detection(u"key-value-2"_s, SecretKind::token, std::nullopt, u"OTHER"_s, std::nullopt), false);
    QCOMPARE(m.draft().fields->size(), 1);
    // The touched names stay; kind and value follow.
    QCOMPARE(m.draft().name, u"Của tôi"_s);
    QCOMPARE(m.draft().envName, u"MY_KEY"_s);
    QCOMPARE(m.draft().kind, SecretKind::token);
    QCOMPARE(m.draft().value, u"key-value-2"_s);
    // Without a provider the service stays.
    QCOMPARE(m.draft().service, u"aws"_s);
}

// Typed text is stored as it stands. The edit column selects startEdit or a new key, and keyByKey
// selects one valueEdited call per character or one for the whole text, as when an input method
// commits it.
void TestEditorDetection::typing_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("keyByKey");
    QTest::addColumn<QString>("stored");

    QTest::newRow("a passphrase key by key") << false << u"correct horse battery"_s << true << u"correct horse battery"_s;
    QTest::newRow("a passphrase key by key, edit") << true << u"correct horse battery"_s << true << u"correct horse battery"_s;
    QTest::newRow("a quoted value") << false << u"\"p@ss w0rd\""_s << true << u"\"p@ss w0rd\""_s;
    QTest::newRow("spaces around") << false << u"  s3cret  "_s << false << u"  s3cret  "_s;
    // A line break inside the text stays when it is typed, so cleaning up whitespace is left to
    // the paste path.
    QTest::newRow("a key broken over lines") << false << u"sk-proj-abcdefghij\nklmnopqrstuvwxyz"_s << false
                                             << u"sk-proj-abcdefghij\nklmnopqrstuvwxyz"_s;
    // The same three characters appear again below for a quick save: here a=b stays whole, there
    // the draft ends up with b.
    QTest::newRow("a=b in edit mode") << true << u"a=b"_s << true << u"a=b"_s;
    QTest::newRow("NAME: value in edit mode") << true << u"TOKEN: abc"_s << false << u"TOKEN: abc"_s;
    // A quick save splits a leading name off, and nothing else.
    QTest::newRow("a=b in quick save") << false << u"a=b"_s << true << u"b"_s;
    // Only PASS= is split off. The quotes and the blank after them belong to the value and are
    // kept.
    QTest::newRow("a split keeps the quotes") << false << u"PASS=\"x y\" "_s << false << u"\"x y\" "_s;
}

// Types the text, then follows it through the raw input, the draft and the saved key, which must
// hold the same characters.
void TestEditorDetection::typing()
{
    QFETCH(bool, edit);
    QFETCH(QString, typed);
    QFETCH(bool, keyByKey);
    QFETCH(QString, stored);
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    if (edit) {
        QVERIFY(m.startEdit(f.add(makeSecret(u"Mật khẩu"_s, u"old"_s)).id));
        // startEdit loads the stored value into the input, so it is emptied first. Otherwise the
        // typed text would be appended to the old value.
        m.valueEdited(QString());
    }
    // Each keystroke types into what the input shows now.
    if (keyByKey) {
        qsizetype consumed = 0;
        QString shown = m.rawInput();
        // Counts through the typed text and not through the input, because the model may shorten
        // the input on the way. With a=b the third key turns the input into b, yet three keys have
        // been used and the loop must end.
        while (consumed < typed.size()) {
            shown += typed.at(consumed++);
            m.valueEdited(shown);
            // Read back after each key, as a text field bound to the model would show it. Adding
            // to a private copy would send the split-off name again.
            shown = m.rawInput();
        }
    } else {
        m.valueEdited(typed);
    }
    QCOMPARE(m.rawInput(), stored);
    QCOMPARE(m.draft().value, stored);
    if (edit) {
        QCOMPARE(m.draft().name, u"Mật khẩu"_s);
        // Splitting a=b would have produced the environment name A, so this catches a split that
        // the value check alone might not explain.
        QVERIFY(m.draft().envName != u"A"_s);
    }
    // Comes after the name check above, which needs the name still as stored.
    m.identity()->setNameText(u"Đã gõ"_s);
    QVERIFY(m.save());
    // Looks the key up in the store by the draft's id, so whitespace trimmed on saving would be
    // noticed too.
    QCOMPARE(f.store().queries().secretWithID(m.draft().id)->value, stored);
}

// A typed NAME=value line is split like a pasted one: the name moves to the environment name and
// the input shrinks to the value, from which service and display name follow.
void TestEditorDetection::typedNameLineFillsTheEnvironmentName()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    m.valueEdited(u"OPENAI_API_KEY="_s + openAIKey);
    QCOMPARE(m.rawInput(), openAIKey);
    QCOMPARE(m.draft().value, openAIKey);
    QCOMPARE(m.draft().envName, u"OPENAI_API_KEY"_s);
    QCOMPARE(m.draft().service, u"openai"_s);
    QCOMPARE(m.draft().name, u"OpenAI"_s);
    QCOMPARE(m.detection()->detectionNotes(), QStringList{u"Đã tách tên biến OPENAI_API_KEY"_s});
    // Typing on in the rewritten input is plain typing.
    m.valueEdited(openAIKey + u"X"_s);
    QCOMPARE(m.draft().value, openAIKey + u"X"_s);
    QCOMPARE(m.detection()->detectionNotes(), QStringList());

    // A touched environment name stays.
    EditorFixture g;
    g.model->identity()->setEnvNameText(u"MY_OPENAI"_s);
    g.model->valueEdited(u"OPENAI_API_KEY="_s + openAIKey);
    QCOMPARE(g.model->rawInput(), openAIKey);
    QCOMPARE(g.model->draft().envName, u"MY_OPENAI"_s);
}

// The toast states the clearing delay, so its text shows which setting was used: 60 seconds when
// nothing is stored, or else the stored number.
void TestEditorDetection::generatedPassword_data()
{
    QTest::addColumn<QVariant>("seconds"); // invalid: not set
    QTest::addColumn<QString>("toast");
    QTest::newRow("default") << QVariant() << u"Đã tạo & chép mật khẩu · tự xoá sau 60s"_s;
    QTest::newRow("30 s") << QVariant(30) << u"Đã tạo & chép mật khẩu · tự xoá sau 30s"_s;
}

// A generated password replaces a recognised key, so everything that described the old value has
// to go: service, applied detection, card and mood.
void TestEditorDetection::generatedPassword()
{
    QFETCH(QVariant, seconds);
    QFETCH(QString, toast);
    EditorFixture f;
    // Stays unset for the default row. Writing an invalid variant would test a stored value and
    // not a missing one.
    if (seconds.isValid())
        f.app.defaults().setValue(QLatin1String(Clipboard::secondsKey), seconds);
    SecretEditorModel &m = *f.model;
    // Starts from a recognised key so that there is a service and a detection to clear. On an
    // empty draft the checks for both would pass without any work done.
    m.startQuickSave(openAIKey, std::nullopt);
    m.prefill();
    QCOMPARE(m.mood(), int(BeChot::Mood::Proud));
    m.valueBox()->openGenerator();
    QVERIFY(m.valueBox()->showGenerator());

    const QString password = u"Gx7#kP2!mQ9$wZ4&vR6t"_s;
    m.useGeneratedPassword(password);
    QVERIFY(!m.valueBox()->showGenerator());
    const Secret &d = m.draft();
    QCOMPARE(d.value, password);
    QCOMPARE(m.rawInput(), password);
    QCOMPARE(d.kind, SecretKind::password);
    // Name and environment name were filled by detection and not typed, so they are replaced by
    // the password's defaults.
    QCOMPARE(d.name, u"Mật khẩu mới"_s);
    QCOMPARE(d.envName, u"PASSWORD"_s);
    QCOMPARE(d.service, QString());
    QVERIFY(!m.appliedDetection());
    QVERIFY(!m.detection()->showsDetection());
    QCOMPARE(m.mood(), int(BeChot::Mood::Happy));
    QVERIFY(m.valueBox()->showsStrengthBar());
    QCOMPARE(f.app.toaster.current().text, toast);
    QCOMPARE(f.app.toaster.current().icon, u"wand.and.stars"_s);
    // On the clipboard, marked as a secret, to be cleared.
    QCOMPARE(XClip::pasted(), password.toUtf8());
    // Clipboard managers that honour this target leave the content out of their history.
    QVERIFY(XClip::targets().contains("x-kde-passwordManagerHint"));
    QVERIFY(f.clipboard->isClearPending());

    // Typed names stay the user's.
    EditorFixture g;
    g.model->identity()->setNameText(u"Wi-Fi"_s);
    g.model->identity()->setEnvNameText(u"WIFI_PASS"_s);
    // Also applied to a fresh draft with touched names: the value changes and both names stay.
    g.model->useGeneratedPassword(password);
    QCOMPARE(g.model->draft().name, u"Wi-Fi"_s);
    QCOMPARE(g.model->draft().envName, u"WIFI_PASS"_s);
}

// On an existing key just the value and the kind change. Names and service stay, whereas a new
// draft loses its service and takes default names.
void TestEditorDetection::generatedPasswordInEditMode()
{
    EditorFixture f;
    Secret key = makeSecret(u"OpenAI"_s, openAIKey);
    key.service = u"openai"_s;
    key.envName = u"OPENAI_API_KEY"_s;
    key.kind = SecretKind::apiKey;
    key = f.add(key);
    QVERIFY(f.model->startEdit(key.id));
    f.model->useGeneratedPassword(u"Gx7#kP2!mQ9$wZ4&vR6t"_s);
    Secret expected = key;
    expected.value = u"Gx7#kP2!mQ9$wZ4&vR6t"_s;
    expected.kind = SecretKind::password;
    QCOMPARE(f.model->draft(), expected);
}

// The warning depends on two things, the draft's value and the vault's content, so the test
// changes each in turn and counts the notifications.
void TestEditorDetection::duplicate()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    // Stored with the single character U+00E9, then typed below as e followed by U+0301. The code
    // points differ, so a plain string comparison would miss the match.
    const Secret stored = f.add(makeSecret(u"Cà phê"_s, u"caf\u00e9-s3cret-value"_s));
    QSignalSpy changed(m.detection(), &EditorDetectionModel::duplicateChanged);

    // The same text with the accent decomposed is the same value.
    m.valueEdited(u"cafe\u0301-s3cret-value"_s);
    QVERIFY(m.detection()->hasDuplicate());
    QCOMPARE(m.detection()->duplicateName(), u"Cà phê"_s);
    QCOMPARE(m.detection()->duplicateOf()->id, stored.id);
    QCOMPARE(changed.count(), 1);
    // It follows the vault: gone with that key.
    QVERIFY(f.store().deleteSecret(stored.id));
    QVERIFY(!m.detection()->hasDuplicate());
    QCOMPARE(changed.count(), 2);
    // And back when another key takes the value.
    const Secret again = f.add(makeSecret(u"Bản sao"_s, u"caf\u00e9-s3cret-value"_s));
    QCOMPARE(m.detection()->duplicateName(), u"Bản sao"_s);

    // The key being edited is never its own duplicate, but another with its value is.
    QVERIFY(m.startEdit(again.id));
    QVERIFY(!m.detection()->hasDuplicate());
    // Added while the other key is open: now the vault holds the value twice, and the key not
    // being edited is reported.
    const Secret third = f.add(makeSecret(u"Thứ ba"_s, u"caf\u00e9-s3cret-value"_s));
    QCOMPARE(m.detection()->duplicateName(), u"Thứ ba"_s);
    Q_UNUSED(third);

    // An empty value has none, even beside a key with an empty value.
    Secret empty = makeSecret(u"Rỗng"_s, QString());
    // Puts a key with an empty value in the vault, so that an empty draft has something it could
    // wrongly match.
    QVERIFY(f.store().add(empty));
    m.startQuickSave(std::nullopt, std::nullopt);
    QVERIFY(!m.detection()->hasDuplicate());
    QVERIFY(!m.detection()->duplicateOf());
}

// The card's extra line depends on where a suggestion was found. Each part starts a new quick save
// with the same model, so the line must follow the latest suggestion.
void TestEditorDetection::cardOrigins()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    m.startQuickSave(std::nullopt, SecretSuggestion{Detection::detect(openAIKey),
                                                    SecretSuggestion::AgentHistory{u"Claude Code"_s, u"~/.claude/history.jsonl"_s}});
    m.prefill();
    QVariantMap line = m.detection()->originLine();
    QCOMPARE(line.value(u"text"_s).toString(),
             u"Tìm thấy trong Claude Code: ~/.claude/history.jsonl. Key này đã lộ — nên rotate sau khi lưu."_s);
    QCOMPARE(line.value(u"icon"_s).toString(), u"exclamationmark.triangle.fill"_s);
    QVERIFY(line.value(u"danger"_s).toBool());

    // The path is given in full, but the text below shows prod.env alone. This value belongs to no
    // provider, which also brings out the card's fallback title and icon.
    m.startQuickSave(std::nullopt, SecretSuggestion{Detection::detect(u"x9T!v2#Lq"_s),
                                                    SecretSuggestion::DownloadedFile{u"/home/u/Downloads/keys/prod.env"_s}});
    m.prefill();
    line = m.detection()->originLine();
    QCOMPARE(line.value(u"text"_s).toString(),
             u"Tệp prod.env đang nằm trong Downloads — sau khi lưu, Rovudova sẽ hỏi xoá tệp."_s);
    QCOMPARE(line.value(u"icon"_s).toString(), u"arrow.down.circle"_s);
    QVERIFY(!line.value(u"danger"_s).toBool());
    // No provider: the kind's label.
    QCOMPARE(m.detection()->detectionTitle(), u"Loại: "_s + SecretKinds::label(m.draft().kind));
    QCOMPARE(m.detection()->detectionIcon(), u"wand.and.stars"_s);

    // A clipboard suggestion has no line; an edit has no card.
    m.startQuickSave(std::nullopt, SecretSuggestion{Detection::detect(openAIKey), SecretSuggestion::Clipboard{}});
    QVERIFY(m.detection()->originLine().isEmpty());
    QVERIFY(m.startEdit(f.add(makeSecret(u"K"_s, openAIKey)).id));
    // Applies a detection directly, so the card stays hidden because of edit mode and not because
    // nothing was detected.
    m.applyDetection(Detection::detect(openAIKey), false);
    QVERIFY(!m.detection()->showsDetection());
}

// Covers an empty clipboard first, then text owned by another X client, which is how a paste from
// another program arrives.
void TestEditorDetection::pasteReadsTheClipboard()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    QSignalSpy changed(&m, &SecretEditorModel::draftChanged);
    // Nothing on the clipboard: nothing happens.
    m.pasteFromClipboard();
    QCOMPARE(changed.count(), 0);
    QVERIFY(!m.appliedDetection());

    // The export in front must not end up in the environment name. The object stays in scope while
    // the paste below is made.
    XClip::Copy other(("export GITHUB_TOKEN=" + FakeKeys::githubClassic()).toUtf8());
    // The other client needs a moment to take over the clipboard, so the test waits, for ten
    // seconds at most, until the text can be read.
    QTRY_VERIFY_WITH_TIMEOUT(XClip::pasted().has_value(), 10000);
    m.pasteFromClipboard();
    QCOMPARE(m.draft().value, FakeKeys::githubClassic());
    QCOMPARE(m.draft().envName, u"GITHUB_TOKEN"_s);
    QCOMPARE(m.draft().service, u"github"_s);
}

// Detecting a private key hides the value again in a new draft. While editing, the same text
// leaves the visibility as it is.
void TestEditorDetection::sshKeyHidesTheValue()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    // The value starts out hidden, so one toggle shows it. Without this step the hiding below
    // could not be seen.
    m.valueBox()->toggleShowValue();
    QVERIFY(m.valueBox()->showValue());
    m.ingest(FakeKeys::pemPrivateKey(), false);
    QCOMPARE(m.draft().kind, SecretKind::sshKey);
    QVERIFY(!m.valueBox()->showValue());
    m.valueBox()->toggleShowValue();
    QVERIFY(m.valueBox()->showValue());
    // In edit mode the eye stays where the user put it.
    QVERIFY(m.startEdit(f.add(makeSecret(u"Khoá SSH"_s, u"x"_s)).id));
    // Opening a key for editing hides the value again, even though it was visible in the draft
    // before. The toggle that follows makes it visible for the last check.
    QVERIFY(!m.valueBox()->showValue());
    m.valueBox()->toggleShowValue();
    m.ingest(FakeKeys::pemPrivateKey(), false);
    QVERIFY(m.valueBox()->showValue());
}

void TestEditorDetection::placeholder()
{
    // A fresh model is enough, as the hint does not depend on a draft being started.
    EditorFixture f;
    QCOMPARE(f.model->valueBox()->valuePlaceholder(), u"sk-proj-… / ghp_… / mật khẩu"_s);
}

// The display has to be ready before the application object connects to it, so this replaces
// QTEST_MAIN. QGuiApplication is needed because QClipboard belongs to it.
int main(int argc, char *argv[])
{
    return runTestOnPrivateDisplay<QGuiApplication, TestEditorDetection>(argc, argv, "tst_editordetection");
}

#include "tst_editordetection.moc"
