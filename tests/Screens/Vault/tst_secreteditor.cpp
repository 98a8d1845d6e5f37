/*
 * Drives the secret editor's model the way its form would and checks what comes out at the other
 * end. A test builds its own fixture, opens the model with startQuickSave or startEdit, usually
 * lets prefill load the request, changes the draft through the section objects and calls save. It
 * then reads the result from the store, the toaster, the clipboard or the recorded callbacks.
 * Clock and pauses are moved by hand, so times are compared exactly and nobody waits for the 600
 * ms offer. The system clipboard is the state that tests share, which is why it is emptied before
 * each run.
 */
#include "../../XClip.h"
#include "../../XvfbServer.h"
#include "DesignSystem/BeChot.h"
#include "Detection/ServiceProvider.h"
#include "EditorFixture.h"
#include "FakeKeys.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Vault/SecretEditorModel.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One sample value for the whole program, so that a test can compare what was typed, stored and
// copied with the same text.
const QString openAIKey = FakeKeys::openaiProject();

// Runs the real detection, so the other fields belong to the value, then overwrites the
// confidence. That lets the mood test stand just on either side of the limit.
Detection detected(const QString &value, double confidence)
{
    Detection detection = Detection::detect(value);
    detection.confidence = confidence;
    return detection;
}

// Each option is a map. One without a title gives an empty string instead of being skipped, so the
// result has as many entries as the picker has options.
QStringList titles(const QVariantList &options)
{
    QStringList out;
    for (const QVariant &option : options)
        out.append(option.toMap().value(u"title"_s).toString());
    return out;
}

} // namespace

// The secret editor's model over a real store in a temporary folder: its two modes, the
// save and what it does to the vault, the clipboard and the toasts, the identity card, the
// vault picker, the downloaded-file offer and the saves that do not reach the vault file.
class TestSecretEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row. The clipboard
    // belongs to the application, not to a fixture, so text copied by one row would otherwise
    // still be there in the next.
    void init() { QGuiApplication::clipboard()->clear(); }

    void quickSaveStartsEmptyWithTheCaretInTheValue();
    void editStartsFromTheStoredKey();
    void prefillTakesTheSuggestionBeforeTheText();
    void tellsWhetherTheUserChangedTheDraft();
    // Qt Test runs a slot once per row of the slot with the same name plus _data. The pair has to
    // keep matching names, or QFETCH finds no columns.
    void anEditInAnySectionIsTheEditors_data();
    void anEditInAnySectionIsTheEditors();
    void mood_data();
    void mood();
    void saveTrimsAndDerives_data();
    void saveTrimsAndDerives();
    void envNameInput_data();
    void envNameInput();
    void editedFieldsStayTheUsers();
    void service();
    void quickSaveStoresTheKey();
    void editStoresTheChange();
    void vaultPicker_data();
    void vaultPicker();
    void teamChoice();
    void downloadedFileOffer();
    void clipboardAfterSave_data();
    void clipboardAfterSave();
    void checkBoxWritesTheSettingAtOnce();
    void vaultNotLoadedKeepsTheEditorOpen();
    void failedWriteKeepsTheEditorAndTheClipboard();
    void editOfADeletedKey();
};

void TestSecretEditor::quickSaveStartsEmptyWithTheCaretInTheValue()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    // No start call comes first: a newly made model is already in quick save mode with an empty
    // draft.
    m.prefill();

    QVERIFY(!m.isEditing());
    QVERIFY(m.valueBox()->valueFocused());
    QCOMPARE(m.title(), u"Lưu nhanh"_s);
    QCOMPARE(m.subtitle(), u"Dán key vừa tạo — Bé Chốt lo phần còn lại."_s);
    QCOMPARE(m.saveTitle(), u"Lưu vào kho"_s);
    QCOMPARE(m.mood(), int(BeChot::Mood::Happy));
    QVERIFY(!m.canSave());
    QVERIFY(!m.identity()->nameTouched() && !m.identity()->envTouched() && !m.dates()->hasExpiry());
    QCOMPARE(m.rawInput(), QString());
    const Secret &d = m.draft();
    // The draft has its id before anything is saved, and the save keeps it: quickSaveStoresTheKey
    // finds the stored key under the draft's id.
    QVERIFY(!d.id.isNull());
    QVERIFY(d.name.isEmpty() && d.envName.isEmpty() && d.service.isEmpty() && d.value.isEmpty() && d.note.isEmpty());
    QCOMPARE(d.kind, SecretKind::apiKey);
    QCOMPARE(d.createdAt, f.clock().now());
    QVERIFY(!d.team && !d.fields && !d.expiresAt && !d.rotateEveryDays && !d.isFavorite);
    // A second editor is another key.
    QVERIFY(f.make()->draft().id != d.id);
}

void TestSecretEditor::editStartsFromTheStoredKey()
{
    EditorFixture f;
    Secret key = makeSecret(u"OpenAI"_s, openAIKey);
    key.expiresAt = f.clock().now().addDays(30);
    // The secret that add returns replaces the local one, because the whole draft is compared with
    // it below.
    key = f.add(key);
    SecretEditorModel &m = *f.model;
    QVERIFY(m.startEdit(key.id));
    m.prefill();

    QVERIFY(m.isEditing());
    QCOMPARE(m.draft(), key);
    QCOMPARE(m.rawInput(), openAIKey);
    QCOMPARE(m.title(), u"Sửa key"_s);
    QCOMPARE(m.subtitle(), u"Đổi giá trị sẽ tính là rotate."_s);
    QCOMPARE(m.saveTitle(), u"Lưu thay đổi"_s);
    // In edit mode both names count as touched from the start although nobody has typed, whereas a
    // quick save opens with both flags false. The expiry switch follows the date stored 30 days
    // ahead.
    QVERIFY(m.identity()->nameTouched() && m.identity()->envTouched() && m.dates()->hasExpiry());
    QVERIFY(!m.valueBox()->valueFocused());
    QVERIFY(!m.footer()->showsVaultPicker());
    QVERIFY(m.canSave());
    // An id that the store does not hold makes startEdit return false, so a caller has to look at
    // the result before showing the editor.
    QVERIFY(!m.startEdit(QUuid::createUuid()));
}

void TestSecretEditor::prefillTakesTheSuggestionBeforeTheText()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    const QString github = FakeKeys::githubClassic();
    // The text and the suggestion carry two different keys on purpose; the draft then shows which
    // of them was taken.
    m.startQuickSave(u"OPENAI_API_KEY="_s + openAIKey, SecretSuggestion{Detection::detect(github), SecretSuggestion::Clipboard{}});
    m.prefill();
    QCOMPARE(m.draft().value, github);
    QCOMPARE(m.rawInput(), github);
    // With a value already filled in, the caret does not go to the value box, unlike in the empty
    // quick save.
    QVERIFY(!m.valueBox()->valueFocused());

    // A text alone: the key in it, without its name.
    m.startQuickSave(u"OPENAI_API_KEY="_s + openAIKey, std::nullopt);
    m.prefill();
    QCOMPARE(m.draft().value, openAIKey);
    QCOMPARE(m.rawInput(), openAIKey);
    QVERIFY(!m.valueBox()->valueFocused());
}

// What a request brought is not the user's change; what the user types is, until it is undone.
// Only a quick save tells (a new request then waits instead of replacing it).
void TestSecretEditor::tellsWhetherTheUserChangedTheDraft()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    m.startQuickSave(u"OPENAI_API_KEY="_s + openAIKey, std::nullopt);
    m.prefill();
    QVERIFY(!m.isEdited());
    // last() needs a non-empty list, so a report is expected by now even though nothing has been
    // edited: the router hears "unchanged" too.
    QCOMPARE(f.editedReports.last(), false);
    // The name is whatever prefill left there. Putting back exactly this text must turn isEdited
    // off again, so the model has to compare with the opened draft and cannot just remember that a
    // key was pressed. nameTouched works the other way and stays set.
    const QString name = m.identity()->nameText();
    m.identity()->setNameText(u"Typed by hand"_s);
    QVERIFY(m.isEdited());
    QCOMPARE(f.editedReports.last(), true);
    m.identity()->setNameText(name);
    QVERIFY(!m.isEdited());
    QCOMPARE(f.editedReports.last(), false);
    // The note is not undone, so the next start has a real change to forget.
    m.identity()->setNote(u"a note"_s);
    QCOMPARE(f.editedReports.last(), true);
    // A new request starts untouched.
    m.startQuickSave(std::nullopt, std::nullopt);
    m.prefill();
    QCOMPARE(f.editedReports.last(), false);

    const Secret stored = f.add(makeSecret(u"Stored"_s, u"sk-FAKE-stored-value"_s));
    QVERIFY(m.startEdit(stored.id));
    // Here the count is compared, not the last report: a repeated report could carry the same
    // value and go unseen. It is taken after startEdit, so only the rename could add to it.
    const qsizetype before = f.editedReports.size();
    m.identity()->setNameText(u"Renamed"_s);
    QCOMPARE(f.editedReports.size(), before);
}

// The form's sections write one draft: an edit made through any of them is the editor's
// change (the router is told, the save button follows) and reaches every section's bindings.
void TestSecretEditor::anEditInAnySectionIsTheEditors_data()
{
    QTest::addColumn<QString>("edit");
    // These names are the keys of the table in the test below. A name without an entry there would
    // fetch an empty std::function, and calling that throws, so a new section needs a line in both
    // places.
    for (const char *edit : {"value", "name", "environment name", "service", "kind", "note", "field", "rotation",
                             "expiry", "team"})
        QTest::newRow(edit) << QString::fromLatin1(edit);
}

void TestSecretEditor::anEditInAnySectionIsTheEditors()
{
    QFETCH(QString, edit);
    // Each entry makes one change through the section object that the form would use, and each has
    // to differ from the prefilled draft, or the checks for a change below would fail.
    const QHash<QString, std::function<void(SecretEditorModel &)>> edits{
        {u"value"_s, [](SecretEditorModel &m) { m.valueBox()->valueEdited(u"typed-FAKE-value-0001"_s); }},
        {u"name"_s, [](SecretEditorModel &m) { m.identity()->setNameText(u"Tên khác"_s); }},
        {u"environment name"_s, [](SecretEditorModel &m) { m.identity()->setEnvNameText(u"OTHER_KEY"_s); }},
        {u"service"_s, [](SecretEditorModel &m) { m.identity()->setService(u"github"_s); }},
        {u"kind"_s, [](SecretEditorModel &m) { m.identity()->setKind(u"password"_s); }},
        {u"note"_s, [](SecretEditorModel &m) { m.identity()->setNote(u"một ghi chú"_s); }},
        {u"field"_s, [](SecretEditorModel &m) { m.fields()->addField(u"Region"_s, u"REGION"_s, false); }},
        {u"rotation"_s, [](SecretEditorModel &m) { m.dates()->setRotateEveryDays(30); }},
        {u"expiry"_s, [](SecretEditorModel &m) { m.dates()->setHasExpiry(true); }},
        {u"team"_s, [](SecretEditorModel &m) { m.footer()->setTeamKey(u"owner/zone-a"_s); }},
    };
    EditorFixture f;
    // The team row picks "owner/zone-a", the key of this team. It is added for all rows to keep
    // the set-up the same.
    QVERIFY(f.store().upsertTeam(makeTeam(u"zone-a"_s, u"Nhóm Backend"_s, true)));
    SecretEditorModel &m = *f.model;
    m.startQuickSave(u"OPENAI_API_KEY="_s + openAIKey, std::nullopt);
    m.prefill();
    QVERIFY(!m.isEdited());
    // A copy, taken after prefill: the edit is about to change the draft, and the comparison needs
    // its earlier state.
    const Secret opened = m.draft();
    // The spies start after prefill, so they count the signals of the edit alone and not those of
    // opening the editor.
    QSignalSpy editor(&m, &SecretEditorModel::draftChanged);
    // QSignalSpy is a QObject and cannot be copied, while a QList built from a braced list copies
    // its elements; hence the shared pointers.
    QList<std::shared_ptr<QSignalSpy>> sections{
        std::make_shared<QSignalSpy>(m.valueBox(), &EditorValueModel::draftChanged),
        std::make_shared<QSignalSpy>(m.identity(), &EditorIdentityModel::draftChanged),
        std::make_shared<QSignalSpy>(m.fields(), &EditorFieldsModel::draftChanged),
        std::make_shared<QSignalSpy>(m.dates(), &EditorDatesModel::draftChanged),
        std::make_shared<QSignalSpy>(m.footer(), &EditorFooterModel::draftChanged),
    };

    edits.value(edit)(m);

    QVERIFY(m.draft() != opened);
    QVERIFY(m.isEdited());
    QCOMPARE(f.editedReports.last(), true);
    // This check gives the loop below its meaning: with zero signals everywhere the counts would
    // be equal as well. Together they say that every section, including the one that was edited,
    // passes on each change exactly once.
    QVERIFY(editor.count() > 0);
    for (const std::shared_ptr<QSignalSpy> &section : sections)
        QCOMPARE(section->count(), editor.count());
    // What the section wrote is what the save stores.
    QVERIFY(m.save());
    const Secret &saved = m.draft();
    std::optional<Secret> stored = f.store().queries().secretWithID(saved.id);
    QVERIFY(stored);
    // The three times are set equal first, as the save may stamp them itself. The comparison of
    // the whole struct then covers every other field, including ones added to Secret later if its
    // operator compares them.
    stored->createdAt = saved.createdAt;
    stored->updatedAt = saved.updatedAt;
    stored->rotatedAt = saved.rotatedAt;
    QVERIFY(*stored == saved);
}

void TestSecretEditor::mood_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<double>("confidence"); // below 0: no detection
    QTest::addColumn<int>("mood");
    const int happy = int(BeChot::Mood::Happy), proud = int(BeChot::Mood::Proud);
    // Proud needs a confidence above 0.7, not equal to it: 0.7 is still Happy and 0.71 is Proud.
    // The edit rows repeat both sides of the limit to show that the mode makes no difference.
    QTest::newRow("quick save, none") << false << -1.0 << happy;
    QTest::newRow("quick save, 0.7") << false << 0.7 << happy;
    QTest::newRow("quick save, 0.71") << false << 0.71 << proud;
    QTest::newRow("edit, 0.7") << true << 0.7 << happy;
    QTest::newRow("edit, 0.71") << true << 0.71 << proud;
}

void TestSecretEditor::mood()
{
    QFETCH(bool, edit);
    QFETCH(double, confidence);
    QFETCH(int, mood);
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    // The edit is opened before the detection is applied, because opening loads a new draft and
    // the mood is to be judged for the detection that comes after it.
    if (edit)
        QVERIFY(m.startEdit(f.add(makeSecret(u"Khoá"_s, openAIKey)).id));
    if (confidence >= 0)
        m.applyDetection(detected(openAIKey, confidence), false);
    QCOMPARE(m.mood(), mood);
}

void TestSecretEditor::saveTrimsAndDerives_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("envName"); // typed into the input; empty: left alone
    QTest::addColumn<bool>("canSave");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedEnvName");
    // A value the catalogue does not know: no environment name comes with it.
    const QString plain = u"v4lue-0123456789"_s;

    // The first four rows are refused: a draft needs a value and a name that is more than spaces.
    // The tab and no-break space row shows that trimming is not limited to the plain space.
    QTest::newRow("no value") << u"My key"_s << QString() << QString() << false << QString() << QString();
    QTest::newRow("no name") << QString() << plain << QString() << false << QString() << QString();
    QTest::newRow("spaces only") << u"   "_s << plain << QString() << false << QString() << QString();
    QTest::newRow("a tab and a no-break space only") << u"\t\u00a0"_s << plain << QString() << false << QString() << QString();
    QTest::newRow("spaces around") << u"  My key  "_s << plain << QString() << true << u"My key"_s << u"MY_KEY"_s;
    QTest::newRow("tab and no-break space around")
        << u"\tMy key\u00a0"_s << plain << QString() << true << u"My key"_s << u"MY_KEY"_s;
    // Trimming takes spaces and tabs but not line breaks, so QString::trimmed(), which removes
    // both, could not replace it. The break also counts as a sign in the environment name, which
    // gives the last underscore in MY_KEY_.
    QTest::newRow("a line break stays") << u"My key\n"_s << plain << QString() << true << u"My key\n"_s << u"MY_KEY_"_s;
    // The environment name is derived from the stored name: "2fa code" becomes 2FA_CODE in
    // capitals with the space replaced, then gets an underscore in front because a name may not
    // begin with a digit.
    QTest::newRow("leading digit") << u"2fa code"_s << u"123456"_s << QString() << true << u"2fa code"_s << u"_2FA_CODE"_s;
    // Accented letters are replaced, not reduced to their base letter, and a run gives one
    // underscore: "Tên" becomes T_N, the space and "ứ" together become a single underscore, and
    // "dụng" ends as D_NG.
    QTest::newRow("accents") << u"Tên ứng dụng"_s << plain << QString() << true << u"Tên ứng dụng"_s << u"T_N_NG_D_NG"_s;
    // A name the user typed wins: without it "My key" would have given MY_KEY, as in the rows
    // above.
    QTest::newRow("set name kept") << u"My key"_s << plain << u"OPENAI_API_KEY"_s << true << u"My key"_s
                                   << u"OPENAI_API_KEY"_s;
}

void TestSecretEditor::saveTrimsAndDerives()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, envName);
    QFETCH(bool, canSave);
    QFETCH(QString, storedName);
    QFETCH(QString, storedEnvName);
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    QSignalSpy closed(&m, &SecretEditorModel::closed);
    m.valueEdited(value);
    m.identity()->setNameText(name);
    // An empty column means that the input is not touched at all. Setting an empty text would mark
    // it as touched, which is a different case.
    if (!envName.isEmpty())
        m.identity()->setEnvNameText(envName);
    QCOMPARE(m.canSave(), canSave);
    // save() is called even when canSave() is false. It has to refuse by itself and not count on a
    // disabled button.
    QCOMPARE(m.save(), canSave);
    if (!canSave) {
        QVERIFY(f.store().queries().items().isEmpty());
        QCOMPARE(closed.count(), 0);
        // A refused save leaves the draft as typed. For the row with three spaces the name still
        // has all three, so trimming must not be written back before the save is accepted.
        QCOMPARE(m.draft().name, name);
        return;
    }
    // value(0) gives a default Secret when the list is empty, so a save that stored nothing shows
    // up as a failed comparison and not as a failed assertion inside QList.
    const Secret stored = f.store().queries().items().value(0);
    QCOMPARE(stored.name, storedName);
    QCOMPARE(stored.envName, storedEnvName);
    QCOMPARE(stored.value, value);
}

void TestSecretEditor::envNameInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("words") << u"openai api key"_s << u"OPENAI_API_KEY"_s;
    QTest::newRow("dash and dot") << u"my-key.prod"_s << u"MY_KEY_PROD"_s;
    // Neighbouring signs and spaces share one underscore: the space, two dashes and space between
    // a and b become a single one.
    QTest::newRow("a run of signs") << u"a -- b"_s << u"A_B"_s;
    QTest::newRow("three underscores") << u"___"_s << u"_"_s;
    QTest::newRow("leading digit") << u"2fa-token"_s << u"_2FA_TOKEN"_s;
    QTest::newRow("accented letters") << u"khoá bí mật"_s << u"KHO_B_M_T"_s;
    // The text is put in capitals by the Unicode rules, where one sharp s becomes two letters, so
    // the result can be longer than the input.
    QTest::newRow("sharp s") << u"straße"_s << u"STRASSE"_s;
    // The e and its combining accent are judged together as one accented character. Taken one by
    // one, the e would have survived as CAFE_KEY. The following space joins the same run, which
    // leaves one underscore.
    QTest::newRow("decomposed accent is one character") << u"cafe\u0301 key"_s << u"CAF_KEY"_s;
    // Letters have to be plain ASCII, but the test for numbers is wider: the superscript two and
    // the Arabic-Indic three both stay.
    QTest::newRow("numbers of other scripts") << u"x² ٣"_s << u"X²_٣"_s;
    // The input is normalized at each change, so a last underscore has to stay: if it were cut,
    // someone typing AWS_KEY letter by letter would lose it before reaching the K.
    QTest::newRow("trailing underscore kept") << u"AWS_"_s << u"AWS_"_s;
    QTest::newRow("second underscore dropped") << u"AWS__"_s << u"AWS_"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestSecretEditor::envNameInput()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    QSignalSpy changed(&m, &SecretEditorModel::draftChanged);
    m.identity()->setEnvNameText(typed);
    QCOMPARE(m.identity()->envNameText(), shown);
    QCOMPARE(m.draft().envName, shown);
    QVERIFY(m.identity()->envTouched());
    // Told again for the same text, so that the input replaces what was typed by it.
    m.identity()->setEnvNameText(typed);
    QCOMPARE(changed.count(), 2);
}

void TestSecretEditor::editedFieldsStayTheUsers()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    m.identity()->setNameText(u"Tạm"_s);
    // Typing and then deleting leaves the text as it was at the start, yet the touched flags stay
    // set. An empty name the user chose is thus told apart from one never filled in.
    m.identity()->setNameText(QString());
    m.identity()->setEnvNameText(u"TAM"_s);
    m.identity()->setEnvNameText(QString());
    QVERIFY(m.identity()->nameTouched());
    QVERIFY(m.identity()->envTouched());
    QCOMPARE(m.identity()->nameText(), QString());
    QCOMPARE(m.identity()->envNameText(), QString());
    // The name is kept as typed until the save trims it.
    m.identity()->setNameText(u"  Tạm  "_s);
    QCOMPARE(m.draft().name, u"  Tạm  "_s);
}

void TestSecretEditor::service()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    const QVariantList options = m.identity()->serviceOptions();
    // The list has one entry more than the catalogue: the free choice with an empty value comes
    // first. A provider at catalogue index i is therefore option 1 + i, as the Google lookup below
    // uses.
    QCOMPARE(options.size(), ServiceProvider::all().size() + 1);
    QCOMPARE(options.first().toMap().value(u"value"_s).toString(), QString());
    QCOMPARE(options.first().toMap().value(u"title"_s).toString(), u"Tự do"_s);
    const QVariantMap google = options.at(1 + ServiceProvider::all().indexOf(*ServiceProvider::forID(u"google"_s))).toMap();
    QCOMPARE(google.value(u"value"_s).toString(), u"google"_s);
    QCOMPARE(google.value(u"title"_s).toString(), u"Google / Gemini"_s);

    m.identity()->setService(u"google"_s);
    QCOMPARE(m.draft().service, u"google"_s);
    // An empty id is a valid choice and puts the draft back to no service; the service is then set
    // again so that the save has one to store.
    m.identity()->setService(QString());
    QCOMPARE(m.draft().service, QString());
    m.identity()->setService(u"google"_s);
    QVERIFY(f.fillAndSave(FakeKeys::google(), u"Gemini"_s));
    QCOMPARE(f.store().queries().items().first().service, u"google"_s);

    // An identity the catalogue does not know stays as it is.
    Secret internal = makeSecret(u"Nội bộ"_s, u"internal-0123456789"_s);
    internal.service = u"máy-chủ-nội-bộ"_s;
    internal = f.add(internal);
    QVERIFY(f.model->startEdit(internal.id));
    QCOMPARE(f.model->identity()->service(), u"máy-chủ-nội-bộ"_s);
    // Only the name is changed, so a service that is missing from the options has to pass through
    // the editor and the save as it was read.
    f.model->identity()->setNameText(u"Nội bộ mới"_s);
    QVERIFY(f.model->save());
    QCOMPARE(f.store().queries().secretWithID(internal.id)->service, u"máy-chủ-nội-bộ"_s);
}

void TestSecretEditor::quickSaveStoresTheKey()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    QSignalSpy closed(&m, &SecretEditorModel::closed);
    // The editor is opened first and the clock moves on by an hour afterwards. All three stored
    // times have to be the time of the save, not the time at which the draft was made.
    f.clock().advanceSeconds(3600);
    QVERIFY(f.fillAndSave(openAIKey, u"My key"_s));

    QCOMPARE(f.store().queries().items().size(), 1);
    const Secret stored = f.store().queries().items().first();
    QCOMPARE(stored.id, m.draft().id);
    QCOMPARE(stored.createdAt, f.clock().now());
    QCOMPARE(stored.updatedAt, f.clock().now());
    QCOMPARE(stored.rotatedAt, f.clock().now());
    QVERIFY(!stored.team);
    QCOMPARE(f.app.toaster.current().text, u"Đã cất My key vào kho"_s);
    QCOMPARE(f.app.toaster.current().icon, u"lock.fill"_s);
    QCOMPARE(closed.count(), 1);
    // closed carries the id of the saved key, without braces. Closing without a save sends an
    // empty string instead, checked further down, so the receiver can tell the two apart.
    QCOMPARE(closed.first().first().toString(), stored.id.toString(QUuid::WithoutBraces));
    // On disk.
    const std::optional<VaultFile> file = f.app.vault.fileOnDisk();
    QVERIFY(file);
    QCOMPARE(file->items.size(), 1);
    QCOMPARE(file->items.first().value, openAIKey);

    // The close button saves nothing.
    EditorFixture g;
    QSignalSpy closedEmpty(g.model.get(), &SecretEditorModel::closed);
    // Value and name together would be enough for a save, so the empty store at the end is due to
    // close() and not to an incomplete draft.
    g.model->valueEdited(openAIKey);
    g.model->identity()->setNameText(u"Không lưu"_s);
    g.model->close();
    QCOMPARE(closedEmpty.count(), 1);
    QCOMPARE(closedEmpty.first().first().toString(), QString());
    QVERIFY(g.store().queries().items().isEmpty());
}

void TestSecretEditor::editStoresTheChange()
{
    EditorFixture f;
    const Secret key = f.add(makeSecret(u"OpenAI"_s, openAIKey));
    SecretEditorModel &m = *f.model;
    QSignalSpy closed(&m, &SecretEditorModel::closed);

    // A new name only: no rotation.
    f.clock().advanceSeconds(60);
    QVERIFY(m.startEdit(key.id));
    m.identity()->setNameText(u"OpenAI cũ"_s);
    QVERIFY(m.save());
    Secret stored = *f.store().queries().secretWithID(key.id);
    QCOMPARE(stored.name, u"OpenAI cũ"_s);
    QCOMPARE(stored.updatedAt, f.clock().now());
    QCOMPARE(stored.rotatedAt, key.rotatedAt);
    QCOMPARE(stored.createdAt, key.createdAt);
    QCOMPARE(f.app.toaster.current().text, u"Đã lưu thay đổi"_s);
    QCOMPARE(f.app.toaster.current().icon, u"lock.fill"_s);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.first().first().toString(), key.id.toString(QUuid::WithoutBraces));

    // A new value is a rotation.
    f.clock().advanceSeconds(60);
    // The same model is opened again after its save and takes the key from the store anew. With
    // the clock 120 seconds past the add, rotatedAt must now follow it.
    QVERIFY(m.startEdit(key.id));
    m.valueEdited(FakeKeys::openaiServiceAccount());
    QVERIFY(m.save());
    stored = *f.store().queries().secretWithID(key.id);
    QCOMPARE(stored.value, FakeKeys::openaiServiceAccount());
    QCOMPARE(stored.rotatedAt, f.clock().now());
    // The edit replaces the key under its id; a second entry here would mean it had been stored as
    // a new one.
    QCOMPARE(f.store().queries().items().size(), 1);
}

void TestSecretEditor::vaultPicker_data()
{
    QTest::addColumn<QStringList>("teams"); // "zone:name:edit" or "zone:name:read"
    QTest::addColumn<QStringList>("options"); // empty: no picker
    QTest::newRow("no team") << QStringList() << QStringList();
    // Read-only teams do not count: with nothing but the personal vault to choose from, no picker
    // is shown.
    QTest::newRow("read-only teams only") << QStringList{u"z1:Kế toán:read"_s, u"z2:Pháp chế:read"_s} << QStringList();
    // Backend is expected before Mobile although its zone is z3 and it is added last, so the
    // options follow neither the order of adding nor that of the zones.
    QTest::newRow("two editable, one read-only")
        << QStringList{u"z1:Nhóm Mobile:edit"_s, u"z2:Kế toán:read"_s, u"z3:Nhóm Backend:edit"_s}
        << QStringList{u"Kho cá nhân"_s, u"Nhóm Backend"_s, u"Nhóm Mobile"_s};
}

void TestSecretEditor::vaultPicker()
{
    QFETCH(QStringList, teams);
    QFETCH(QStringList, options);
    EditorFixture f;
    QSignalSpy changed(f.model->footer(), &EditorFooterModel::teamsChanged);
    for (const QString &team : teams) {
        // The fields are cut at each colon, so a team name in the data must not contain one.
        const QStringList parts = team.split(u':');
        QVERIFY(f.store().upsertTeam(makeTeam(parts[0], parts[1], parts[2] == u"edit"_s)));
    }
    QCOMPARE(f.model->footer()->showsVaultPicker(), !options.isEmpty());
    if (options.isEmpty())
        return;
    // The spy was set up before the teams were added. The signal matters because the editor is
    // already open and its picker has to be rebuilt when teams arrive.
    QVERIFY(changed.count() > 0);
    const QVariantList shown = f.model->footer()->vaultOptions();
    QCOMPARE(titles(shown), options);
    // In the store's order, by team key.
    QStringList editable;
    for (const Team &team : f.store().queries().teams()) {
        if (team.canEdit)
            editable.append(team.id());
    }
    // Option 0 is the personal vault, which is not a team, so option i belongs to editable team i
    // - 1. The comparison of titles above has already settled the number of options.
    for (qsizetype i = 1; i < shown.size(); ++i) {
        QCOMPARE(shown.at(i).toMap().value(u"value"_s).toString(), editable.at(i - 1));
        QCOMPARE(shown.at(i).toMap().value(u"icon"_s).toString(), u"person.2.fill"_s);
    }
    QCOMPARE(shown.first().toMap().value(u"value"_s).toString(), QString());
    QCOMPARE(shown.first().toMap().value(u"icon"_s).toString(), u"person.fill"_s);
}

void TestSecretEditor::teamChoice()
{
    EditorFixture f;
    QVERIFY(f.store().upsertTeam(makeTeam(u"zone-a"_s, u"Nhóm Backend"_s, true)));
    SecretEditorModel &m = *f.model;
    m.footer()->setTeamKey(u"owner/zone-a"_s);
    QCOMPARE(m.footer()->teamKey(), u"owner/zone-a"_s);
    m.footer()->setTeamKey(QString());
    QVERIFY(!m.draft().team);
    // The team is chosen, dropped and chosen again, which shows that the empty key clears the
    // draft's team and that a later choice still counts.
    m.footer()->setTeamKey(u"owner/zone-a"_s);
    QVERIFY(f.fillAndSave(openAIKey, u"Của nhóm"_s));
    const Secret teamKey = f.store().queries().items().first();
    QCOMPARE(teamKey.team, u"owner/zone-a"_s);

    // "Kho cá nhân" again: no team.
    QVERIFY(f.model->startEdit(teamKey.id));
    // The model goes from editing a team key straight to a quick save, then back to the personal
    // vault. The team of the key opened before must not end up in the new one.
    f.model->startQuickSave(std::nullopt, std::nullopt);
    f.model->footer()->setTeamKey(u"owner/zone-a"_s);
    f.model->footer()->setTeamKey(QString());
    QVERIFY(f.fillAndSave(FakeKeys::google(), u"Của tôi"_s));
    // Looked up by the draft's id, since the store now holds two keys and the first need not be
    // this one.
    QVERIFY(!f.store().queries().secretWithID(f.model->draft().id)->team);

    // Edit mode offers no picker and keeps the key's team.
    QVERIFY(f.model->startEdit(teamKey.id));
    // The team added above is still editable, so here it is edit mode itself that hides the
    // picker.
    QVERIFY(!f.model->footer()->showsVaultPicker());
    f.model->identity()->setNameText(u"Của nhóm, đổi tên"_s);
    QVERIFY(f.model->save());
    QCOMPARE(f.store().queries().secretWithID(teamKey.id)->team, u"owner/zone-a"_s);
}

void TestSecretEditor::downloadedFileOffer()
{
    QTemporaryDir downloads;
    const QString path = downloads.filePath(u".env"_s);
    QFile file(path);
    // An empty file will do: the key comes from the suggestion, and the file only has to exist
    // when the offer is made.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const SecretSuggestion fromFile{Detection::detect(openAIKey), SecretSuggestion::DownloadedFile{path}};

    EditorFixture f;
    f.model->startQuickSave(std::nullopt, fromFile);
    f.model->prefill();
    f.model->identity()->setNameText(u"Từ tệp"_s);
    QVERIFY(f.model->save());
    // The save starts one pause. The fixture records the timers handed out, so the test can move
    // them itself.
    QCOMPARE(f.pauses.size(), 1);
    // The editor is gone before the pause ends: the offer still comes, and only then.
    f.model.reset();
    // 599 ms brings nothing and the one after it brings the offer, so the pause is exactly 600 ms.
    f.pauses.first()->advance(599ms);
    QCOMPARE(f.offered, QStringList());
    f.pauses.first()->advance(1ms);
    QCOMPARE(f.offered, QStringList{path});

    // A file gone by then is not offered.
    f.model = f.make();
    f.model->startQuickSave(std::nullopt, SecretSuggestion{Detection::detect(FakeKeys::google()), SecretSuggestion::DownloadedFile{path}});
    f.model->prefill();
    f.model->identity()->setNameText(u"Từ tệp đã xoá"_s);
    QVERIFY(f.model->save());
    // The file goes after the save but before the pause ends. It has to be looked for when the
    // pause is over; a check made at the save would still have found it and offered a missing
    // file.
    QVERIFY(QFile::remove(path));
    f.pauses.last()->advance(600ms);
    QCOMPARE(f.offered, QStringList{path});

    // Other origins, and edits, ask nothing.
    f.model->startQuickSave(std::nullopt, SecretSuggestion{Detection::detect(FakeKeys::stripeLive()), SecretSuggestion::Clipboard{}});
    f.model->prefill();
    f.model->identity()->setNameText(u"Từ clipboard"_s);
    QVERIFY(f.model->save());
    // Still the two pauses of the file saves: for a key from the clipboard no timer is even asked
    // for, so there is nothing to advance here.
    QCOMPARE(f.pauses.size(), 2);
}

void TestSecretEditor::clipboardAfterSave_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QVariant>("setting"); // invalid: not set
    QTest::addColumn<bool>("cleared");
    // With nothing stored the setting counts as on. The edit row has the same default and still
    // leaves the clipboard alone, so clearing belongs to quick saves.
    QTest::newRow("quick save, default") << false << QVariant() << true;
    QTest::newRow("quick save, on") << false << QVariant(true) << true;
    QTest::newRow("quick save, off") << false << QVariant(false) << false;
    QTest::newRow("edit") << true << QVariant() << false;
}

void TestSecretEditor::clipboardAfterSave()
{
    QFETCH(bool, edit);
    QFETCH(QVariant, setting);
    QFETCH(bool, cleared);
    EditorFixture f;
    // The fixture has already made its editor at this point, so the setting has to be read after
    // construction for the "off" row to pass.
    if (setting.isValid())
        f.app.defaults().setValue(QLatin1String(EditorFooterModel::clearAfterSaveKey), setting);
    if (edit)
        QVERIFY(f.model->startEdit(f.add(makeSecret(u"Cũ"_s, FakeKeys::google())).id));

    // Our marked copy, then another program's text over it: the clear would still come.
    f.clipboard->copy(openAIKey);
    QVERIFY(f.clipboard->isClearPending());
    // On X11 the program that owns the clipboard hands out its content, so this object stays in
    // scope until the last check.
    XClip::Copy other("not the saved key");
    // The change of owner happens in another process and takes a moment; the test waits up to ten
    // seconds for it before saving.
    QTRY_COMPARE_WITH_TIMEOUT(XClip::pasted(), QByteArray("not the saved key"), 10000);

    QVERIFY(f.fillAndSave(openAIKey, u"Khoá"_s));
    if (cleared) {
        // The clipboard is emptied although it no longer holds the saved key: the clear after a
        // save does not compare the text. It also calls off the pending timed clear, which could
        // otherwise wipe something copied later.
        QCOMPARE(XClip::pasted(), std::nullopt);
        QVERIFY(!f.clipboard->isClearPending());
        QVERIFY(!f.clipboard->clearsAt());
        QVERIFY(!f.clearTimer->isActive());
    } else {
        // Neither the other program's text nor the timed clear is touched, so the clear started by
        // the first copy is still to come.
        QCOMPARE(XClip::pasted(), QByteArray("not the saved key"));
        QVERIFY(f.clipboard->isClearPending());
        QVERIFY(f.clipboard->clearsAt());
    }
}

void TestSecretEditor::checkBoxWritesTheSettingAtOnce()
{
    EditorFixture f;
    // Nothing has been stored yet, so this is the default.
    QVERIFY(f.model->footer()->clearAfterSave());
    QSignalSpy changed(f.model->footer(), &EditorFooterModel::clearAfterSaveChanged);
    f.model->footer()->setClearAfterSave(false);
    QCOMPARE(changed.count(), 1);
    // The fallback passed here is true, so false can come only from a stored value.
    QCOMPARE(f.app.defaults().boolOrDefault(QLatin1String(EditorFooterModel::clearAfterSaveKey), true), false);
    QVERIFY(!f.make()->footer()->clearAfterSave());
    // Setting the same value again sends no signal, so the count stays at one.
    f.model->footer()->setClearAfterSave(false);
    QCOMPARE(changed.count(), 1);
}

void TestSecretEditor::vaultNotLoadedKeepsTheEditorOpen()
{
    // Something in the vault file's place that cannot be read: the store stays unloaded, with
    // its reason.
    AppFixture app;
    // A folder at the vault's path makes the load fail for any user, whereas taking away read
    // permission would not stop root.
    QVERIFY(QDir().mkpath(app.vault.vaultPath()));
    QVERIFY(!app.vault.load());
    QVERIFY(!app.store().loadErrorText().isEmpty());
    FakeOneShotTimer *timer = nullptr;
    auto fake = std::make_unique<FakeOneShotTimer>();
    // The plain pointer is taken before the timer is moved into the clipboard, which owns it from
    // then on. It stays usable because the clipboard lives until the end of the test.
    timer = fake.get();
    Clipboard clipboard(*QGuiApplication::clipboard(), app.defaults(), app.vault.clock, std::move(fake));
    // Built by hand, so that the failed load comes before the editor exists. It is declared after
    // the app and the clipboard it is given, and is thus destroyed before them.
    SecretEditorModel m({app.store(), clipboard, app.toaster, app.defaults(), app.vault.clock,
                         [] { return std::make_unique<FakeOneShotTimer>(); }, [](const QString &) { return true; },
                         [](const QString &) {}});
    QSignalSpy closed(&m, &SecretEditorModel::closed);
    // The key is put on the clipboard first, since a failed save has to leave it there: until the
    // vault takes it, this may be the user's one copy.
    clipboard.copy(openAIKey);

    m.valueEdited(openAIKey);
    m.identity()->setNameText(u"Chưa cất"_s);
    QVERIFY(!m.save());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(m.draft().value, openAIKey);
    QCOMPARE(m.draft().name, u"Chưa cất"_s);
    // canSave() looks at the draft and not at the vault, so it stays true after the failure and
    // the user can try again.
    QVERIFY(m.canSave());
    QCOMPARE(app.toaster.current().text, app.store().loadErrorText());
    QCOMPARE(app.toaster.current().icon, u"exclamationmark.triangle.fill"_s);
    QCOMPARE(XClip::pasted(), openAIKey.toUtf8());
    QVERIFY(timer->isActive());
    // The save must not have put a file in place of what could not be read: the folder is still
    // there.
    QVERIFY(QFileInfo(app.vault.vaultPath()).isDir());
}

void TestSecretEditor::failedWriteKeepsTheEditorAndTheClipboard()
{
    EditorFixture f;
    QSignalSpy closed(f.model.get(), &SecretEditorModel::closed);
    f.clipboard->copy(openAIKey);
    AtomicFile::Options full;
    // Takes the place of write(2) and fails as it does on a full disk: it returns -1 with errno
    // set, so no byte reaches the file.
    full.writeChunk = [](int, const char *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    f.store().setWriteOptions(full);

    QVERIFY(!f.fillAndSave(openAIKey, u"Đĩa đầy"_s));
    QCOMPARE(closed.count(), 0);
    // The key must not stay in memory when the write fails, or the list would show one that is
    // gone after a restart.
    QVERIFY(f.store().queries().items().isEmpty());
    QVERIFY(!f.store().loadErrorText().isEmpty());
    QCOMPARE(f.app.toaster.current().text, f.store().loadErrorText());
    QVERIFY(f.app.toaster.current().isDanger());
    QCOMPARE(XClip::pasted(), openAIKey.toUtf8());
    // The copied key is still there and so is its timed clear: a failed save neither clears the
    // clipboard at once nor calls off the clear that was already planned.
    QVERIFY(f.clipboard->isClearPending());

    // Room again: the same editor saves.
    f.store().setWriteOptions({});
    QVERIFY(f.model->save());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(f.store().queries().items().size(), 1);
    QCOMPARE(XClip::pasted(), std::nullopt);
}

void TestSecretEditor::editOfADeletedKey()
{
    EditorFixture f;
    const Secret key = f.add(makeSecret(u"Sắp mất"_s, openAIKey));
    QVERIFY(f.model->startEdit(key.id));
    QSignalSpy closed(f.model.get(), &SecretEditorModel::closed);
    // The key is deleted behind the open editor, which still holds its draft. Having been found by
    // startEdit is thus no promise that the key is there at the save.
    QVERIFY(f.store().deleteSecret(key.id));
    f.model->identity()->setNameText(u"Đã đổi"_s);

    QVERIFY(!f.model->save());
    QCOMPARE(closed.count(), 0);
    // The save must not bring the key back under its old id: the deletion stands, and the editor
    // stays open with the user's text.
    QVERIFY(f.store().queries().items().isEmpty());
    QCOMPARE(f.app.toaster.current().text, u"Key không còn tồn tại"_s);
    QVERIFY(f.app.toaster.current().isDanger());
}

int main(int argc, char *argv[])
{
    // The tests clear and overwrite the clipboard, which all programs on a display share, so they
    // run on a display of their own. The moc output is included below because the test class is
    // declared in a .cpp file.
    return runTestOnPrivateDisplay<QGuiApplication, TestSecretEditor>(argc, argv, "tst_secreteditor");
}

#include "tst_secreteditor.moc"
