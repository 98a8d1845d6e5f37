/*
 * Exercises the parts of the editor below the value box: extra fields, kind, rotation, expiry and
 * note. Tests act through the sub-models fields(), identity() and dates(), which all write to the
 * one draft of the SecretEditorModel, and then compare the draft, the list model for the rows, the
 * store or the vault file. New fields take their names from the service or the environment name at
 * the moment they are added, so those are set before choose(). The expiry tests run on the
 * fixture's clock, which keeps their dates exact.
 */
#include "Core/AppLanguage.h"
#include "EditorFixture.h"
#include "FakeKeys.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// Matches no template label, so choose() can use it to tell the custom field from the templates.
const QString customTitle = u"Trường tuỳ chỉnh"_s;

// A field as "label|ENV|secret|public|value".
QString describe(const SecretField &field)
{
    return field.label + u'|' + field.envName + u'|' + (field.isSecret ? u"secret"_s : u"public"_s) + u'|' + field.value;
}

QStringList fieldsOf(const Secret &draft)
{
    QStringList out;
    // A draft without fields holds no list, which gives an empty result here. Tests that care
    // about the difference check has_value() themselves.
    for (const SecretField &field : draft.fields.value_or(QList<SecretField>()))
        out.append(describe(field));
    return out;
}

// The same form, without braces, is used by the calls that change a field and by the list's
// FieldIdRole.
QString idOf(const SecretField &field) { return field.id.toString(QUuid::WithoutBraces); }

// The key of that identity in the vault file as the next start reads it.
std::optional<Secret> onDisk(EditorFixture &f, const QUuid &id)
{
    // Reads the file and not the store's memory, so a test can tell that a save was written out.
    // An absent file and an absent key both give nullopt.
    const std::optional<VaultFile> file = f.app.vault.fileOnDisk();
    if (!file)
        return std::nullopt;
    const auto found = std::find_if(file->items.begin(), file->items.end(), [&](const Secret &s) { return s.id == id; });
    return found == file->items.end() ? std::nullopt : std::optional(*found);
}

// A menu item as the menu runs it: a template by its label, or the custom field.
void choose(SecretEditorModel &m, const QString &title)
{
    if (title == customTitle) {
        m.fields()->addField(QString(), QString(), true);
        return;
    }
    // Hands over the template's suffix and not a finished name: addField puts the stem in front.
    // REGION with the service aws becomes AWS_REGION.
    for (const EditorFieldsModel::FieldTemplate &t : EditorFieldsModel::fieldTemplates()) {
        if (t.label == title) {
            m.fields()->addField(t.label, t.suffix, t.isSecret);
            return;
        }
    }
    // QFAIL marks the test as failed but returns from this helper alone, so the caller goes on
    // with its next step.
    QFAIL(qPrintable(u"no template "_s + title));
}

// Reads the rows through the model roles, as a view would. The mark for the last row is part of
// the text, so a stale IsLastRole makes the comparison fail.
QStringList rowsOf(const QAbstractItemModel &rows)
{
    QStringList out;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QModelIndex index = rows.index(row, 0);
        out.append(index.data(EditorFieldList::LabelRole).toString() + u'|'
                   + index.data(EditorFieldList::EnvNameRole).toString()
                   + (index.data(EditorFieldList::IsLastRole).toBool() ? u"|last"_s : QString()));
    }
    return out;
}

} // namespace

// The editor's extra fields (templates named from the service or the environment name, the
// rows as a list keyed by field identity, the list stored as none when empty), its kind, its
// rotation period, the expiry switch on a clock in a zone with daylight-saving time, and the
// note, over a real store.
class TestEditorFields : public QObject {
    Q_OBJECT

private Q_SLOTS:

    void templatesOfTheMenu();
    void addField_data();
    void addField();
    void earlierFieldsKeepTheirNames();
    void removingTheOnlyFieldStoresNone();
    void fieldInputs_data();
    void fieldInputs();
    void rowsFollowTheDraftByIdentity();
    void kind();
    void rotation();
    void rotationTitles_data();
    void rotationTitles();
    void expiryOnANewKey();
    void expiryOfAnEditedKey();
    void savedKeyHoldsTheLowerSections();
};

void TestEditorFields::templatesOfTheMenu()
{
    EditorFixture f;
    // The editor's other labels change with the language. Activating English shows that the
    // template labels do not.
    f.app.language.activate(u"en"_s);
    QStringList menu;
    for (const QVariant &option : f.model->fields()->fieldTemplateOptions()) {
        const QVariantMap t = option.toMap();
        menu.append(t.value(u"label"_s).toString() + u'|' + t.value(u"icon"_s).toString());
    }
    // As written, in every language; a lock for the secret ones.
    QCOMPARE(menu, (QStringList{u"Access Key ID|tag"_s, u"Secret Access Key|lock.fill"_s, u"Client ID|tag"_s,
                                u"Client Secret|lock.fill"_s, u"Account ID|tag"_s, u"Region|tag"_s, u"Username|tag"_s,
                                u"Host|tag"_s, u"Webhook Secret|lock.fill"_s}));
}

// Each row gives the service, the environment name, the menu item and the field it should create.
// The stem comes from a known provider first, then from the environment name without its ending,
// and otherwise there is none.
void TestEditorFields::addField_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("envName");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("field");

    // With a service and no environment name, the provider alone supplies the stem AWS.
    QTest::newRow("aws region") << u"aws"_s << QString() << u"Region"_s << u"Region|AWS_REGION|public|"_s;
    QTest::newRow("aws secret access key")
        << u"aws"_s << u"AWS_ACCESS_KEY_ID"_s << u"Secret Access Key"_s << u"Secret Access Key|AWS_SECRET_ACCESS_KEY|secret|"_s;
    // The provider's identity, not its usual variable HF_TOKEN.
    QTest::newRow("huggingface") << u"huggingface"_s << u"HF_TOKEN"_s << u"Username"_s
                                 << u"Username|HUGGINGFACE_USERNAME|public|"_s;
    // The ending _API_KEY goes as a whole, which leaves OPENAI. Dropping just _KEY would give
    // OPENAI_API_CLIENT_ID.
    QTest::newRow("_API_KEY") << QString() << u"OPENAI_API_KEY"_s << u"Client ID"_s << u"Client ID|OPENAI_CLIENT_ID|public|"_s;
    // Only _KEY goes.
    QTest::newRow("_KEY") << QString() << u"STRIPE_SECRET_KEY"_s << u"Webhook Secret"_s
                          << u"Webhook Secret|STRIPE_SECRET_WEBHOOK_SECRET|secret|"_s;
    // The longest ending has to be tried first. Taking away _ID alone would leave AWS_ACCESS_KEY
    // and give AWS_ACCESS_KEY_REGION.
    QTest::newRow("_ACCESS_KEY_ID before _ID") << QString() << u"AWS_ACCESS_KEY_ID"_s << u"Region"_s
                                               << u"Region|AWS_REGION|public|"_s;
    // Without a stem the suffix stands alone, with no underscore in front.
    QTest::newRow("no stem") << QString() << QString() << u"Host"_s << u"Host|HOST|public|"_s;
    // The suffix already begins with the stem ACCESS_.
    QTest::newRow("suffix holds the stem") << QString() << u"ACCESS_TOKEN"_s << u"Access Key ID"_s
                                           << u"Access Key ID|ACCESS_KEY_ID|public|"_s;
    // MYKEY ends in KEY but not in _KEY, so nothing is cut off and the full name is the stem.
    QTest::newRow("no ending") << QString() << u"MYKEY"_s << u"Host"_s << u"Host|MYKEY_HOST|public|"_s;
    // Free text in the service is no provider: the environment name decides.
    QTest::newRow("unknown service") << u"Acme"_s << u"ACME_TOKEN"_s << u"Host"_s << u"Host|ACME_HOST|public|"_s;
    // A custom field gets no label and no name, even though the service and the environment name
    // could both supply a stem. It starts out secret.
    QTest::newRow("custom") << u"aws"_s << u"AWS_ACCESS_KEY_ID"_s << customTitle << u"||secret|"_s;
}

void TestEditorFields::addField()
{
    QFETCH(QString, service);
    QFETCH(QString, envName);
    QFETCH(QString, chosen);
    QFETCH(QString, field);
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    m.identity()->setService(service);
    // Skipped for an empty cell, so that those rows run with a name that was never set.
    if (!envName.isEmpty())
        m.identity()->setEnvNameText(envName);
    QVERIFY(!m.fields()->hasFields());
    choose(m, chosen);
    QVERIFY(m.fields()->hasFields());
    QCOMPARE(fieldsOf(m.draft()), QStringList{field});
}

// A field's name is worked out once, when it is added. Changing the service or the environment
// name later must not rename the fields already there.
void TestEditorFields::earlierFieldsKeepTheirNames()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    m.identity()->setService(u"aws"_s);
    choose(m, u"Region"_s);
    m.identity()->setService(u"openai"_s);
    choose(m, u"Region"_s);
    // The service wins over the environment name, so it has to be cleared before GITHUB_TOKEN can
    // supply the stem.
    m.identity()->setService(QString());
    m.identity()->setEnvNameText(u"GITHUB_TOKEN"_s);
    choose(m, u"Region"_s);
    choose(m, u"Username"_s);
    // In the order added; the same template twice gives two fields.
    QCOMPARE(fieldsOf(m.draft()), (QStringList{u"Region|AWS_REGION|public|"_s, u"Region|OPENAI_REGION|public|"_s,
                                               u"Region|GITHUB_REGION|public|"_s, u"Username|GITHUB_USERNAME|public|"_s}));
    const QList<SecretField> fields = m.fields()->draftFields();
    // Three of the four fields share the label Region, so the identities are what keeps them
    // apart. A set drops duplicates, and four entries prove that all differ.
    QCOMPARE(QSet<QUuid>({fields.at(0).id, fields.at(1).id, fields.at(2).id, fields.at(3).id}).size(), 4);
}

// Removing fields one at a time ends with no list rather than an empty one. The draft, the row
// model and the saved file are each checked for it.
void TestEditorFields::removingTheOnlyFieldStoresNone()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    // Typing a recognisable key sets the service, which is where the OPENAI in the field names
    // comes from.
    m.valueEdited(FakeKeys::openaiProject());
    choose(m, u"Client ID"_s);
    choose(m, u"Host"_s);
    m.fields()->removeField(idOf(m.fields()->draftFields().at(0)));
    QCOMPARE(fieldsOf(m.draft()), QStringList{u"Host|OPENAI_HOST|public|"_s});
    // An identity not in the list changes nothing.
    m.fields()->removeField(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QCOMPARE(m.fields()->draftFields().size(), 1);

    // Created after the earlier edits, so that it counts the last removal alone.
    QSignalSpy changed(&m, &SecretEditorModel::draftChanged);
    m.fields()->removeField(idOf(m.fields()->draftFields().at(0)));
    QCOMPARE(changed.size(), 1);
    QVERIFY(!m.draft().fields.has_value());
    QVERIFY(!m.fields()->hasFields()); // the hint returns
    QCOMPARE(m.fields()->fieldRows()->count(), 0);

    const QUuid id = m.draft().id;
    QVERIFY(m.save());
    const std::optional<Secret> stored = onDisk(f, id);
    QVERIFY(stored);
    // Checks the key itself in the JSON: an empty list written out would still contain it.
    QVERIFY(!stored->toJson().contains(u"fields"_s));

    // setDraftFields is the one way an empty list is written.
    EditorFixture g;
    g.model->fields()->setDraftFields({});
    QVERIFY(!g.model->draft().fields.has_value());
}

// Typed names are normalised on the way in: letters become capitals, a blank becomes an underscore
// and a run of underscores shrinks to one.
void TestEditorFields::fieldInputs_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("words") << u"db host"_s << u"DB_HOST"_s;
    QTest::newRow("runs of _") << u"a__b___c"_s << u"A_B_C"_s;
}

void TestEditorFields::fieldInputs()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    choose(m, customTitle);
    const QString id = idOf(m.fields()->draftFields().at(0));
    // Gives the field a first name, so the second call has to replace a name and not just fill an
    // empty one.
    m.fields()->setFieldEnvName(id, u"OLD"_s);
    m.fields()->setFieldEnvName(id, typed);
    m.fields()->setFieldLabel(id, u"DB host"_s);
    m.fields()->setFieldValue(id, u"db.internal"_s);
    // A custom field begins as secret, so one toggle makes it public and the second, below, makes
    // it secret again.
    m.fields()->toggleFieldSecret(id);
    QCOMPARE(fieldsOf(m.draft()), QStringList{u"DB host|"_s + stored + u"|public|db.internal"_s});
    m.fields()->toggleFieldSecret(id);
    QVERIFY(m.fields()->draftFields().at(0).isSecret);
    // The key's own names are untouched.
    QVERIFY(m.draft().envName.isEmpty());
    QVERIFY(!m.identity()->envTouched());
}

// Checks that edits reach the list as the narrowest change signal. A reset would make a view
// rebuild its rows, and the one being typed into could lose its focus.
void TestEditorFields::rowsFollowTheDraftByIdentity()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    EditorFieldList &rows = *m.fields()->fieldRows();
    // Watches the model for the whole test and reports a failure when its signals and its contents
    // disagree.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);

    m.identity()->setEnvNameText(u"ACME_TOKEN"_s);
    choose(m, u"Client ID"_s);
    choose(m, u"Client Secret"_s);
    choose(m, u"Host"_s);
    QCOMPARE(rowsOf(rows), (QStringList{u"Client ID|ACME_CLIENT_ID"_s, u"Client Secret|ACME_CLIENT_SECRET"_s,
                                        u"Host|ACME_HOST|last"_s}));
    QCOMPARE(inserted.size(), 3);
    // The arguments of rowsInserted are parent, first and last, so this is the first new row: the
    // third field went in at index 2.
    QCOMPARE(inserted.at(2).at(1).toInt(), 2);
    QCOMPARE(resets.size(), 0);

    // Typing into a row tells that row only, and the row keeps its place.
    changed.clear();
    // Uses the identity of the second field, so the signal has to name row 1 and no other row.
    m.fields()->setFieldValue(idOf(m.fields()->draftFields().at(1)), u"s3cr3t"_s);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(rows.index(1, 0).data(EditorFieldList::ValueRole).toString(), u"s3cr3t"_s);
    QCOMPARE(rows.index(1, 0).data(EditorFieldList::FieldIdRole).toString(), idOf(m.fields()->draftFields().at(1)));

    // The last row removed: the one before becomes last.
    changed.clear();
    m.fields()->removeField(idOf(m.fields()->draftFields().at(2)));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 2);
    // The row that is now last did not change its own data, but its IsLastRole did. Without this
    // signal a view would keep drawing it as a middle row.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(rowsOf(rows), (QStringList{u"Client ID|ACME_CLIENT_ID"_s, u"Client Secret|ACME_CLIENT_SECRET|last"_s}));

    // A middle row removed.
    choose(m, u"Region"_s);
    m.fields()->removeField(idOf(m.fields()->draftFields().at(1)));
    // The spy was not cleared, so entry 0 is still the removal before and entry 1 is this one, at
    // row 1.
    QCOMPARE(removed.at(1).at(1).toInt(), 1);
    QCOMPARE(rowsOf(rows), (QStringList{u"Client ID|ACME_CLIENT_ID"_s, u"Region|ACME_REGION|last"_s}));
    QCOMPARE(resets.size(), 0);

    // A pasted block brings a new list: the rows start afresh.
    m.ingest(u"OPENAI_API_KEY="_s + FakeKeys::openaiProject() + u"\nOPENAI_ORG_ID=org-acme-research\nHOST=db.acme-internal.io\n"_s, false);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(rows.count(), int(m.fields()->draftFields().size()));
}

// The options and the current value use the kind's text form, and setKind takes the same form.
void TestEditorFields::kind()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    QStringList options;
    for (const QVariant &option : m.identity()->kindOptions()) {
        const QVariantMap o = option.toMap();
        options.append(o.value(u"value"_s).toString() + u'|' + o.value(u"title"_s).toString() + u'|'
                       + o.value(u"icon"_s).toString());
    }
    QCOMPARE(options, (QStringList{u"apiKey|API key|key.fill"_s, u"token|Token|ticket.fill"_s,
                                   u"password|Mật khẩu|ellipsis.rectangle.fill"_s,
                                   u"sshKey|SSH / chứng chỉ|terminal.fill"_s, u"other|Khác|lock.fill"_s}));
    QCOMPARE(m.identity()->kindValue(), u"apiKey"_s);

    QSignalSpy changed(&m, &SecretEditorModel::draftChanged);
    m.identity()->setKind(u"apiKey"_s); // the chip already selected
    // A text that names no kind is ignored and does not fall back to other. Neither this call nor
    // the one before may report a change.
    m.identity()->setKind(u"nonsense"_s);
    QCOMPARE(changed.size(), 0);
    m.identity()->setKind(u"sshKey"_s);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m.draft().kind, SecretKind::sshKey);
}

// Zero stands for no period in the choices, while the draft then holds no value. The test checks
// the conversion both ways and a period outside the choices.
void TestEditorFields::rotation()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    QCOMPARE(m.dates()->rotationChoiceList(), (QVariantList{0, 30, 90, 180}));
    // No period: "Không" is the selected choice.
    QCOMPARE(m.dates()->rotateEveryDaysValue(), 0);
    m.dates()->setRotateEveryDays(30);
    QCOMPARE(m.draft().rotateEveryDays, std::optional<qint64>(30));
    m.dates()->setRotateEveryDays(0);
    QVERIFY(!m.draft().rotateEveryDays.has_value());

    // A period written elsewhere marks no choice and survives a save.
    Secret other;
    other.id = QUuid::createUuid();
    other.name = u"Mailer"_s;
    other.value = u"mail-FAKE-0001"_s;
    // 45 is not among 0, 30, 90 and 180. Rounding it to an offered choice would change the key as
    // soon as it was opened and saved.
    other.rotateEveryDays = 45;
    const Secret stored = f.add(other);
    QVERIFY(m.startEdit(stored.id));
    QCOMPARE(m.dates()->rotateEveryDaysValue(), 45);
    QVERIFY(!m.dates()->rotationChoiceList().contains(45));
    // Changes something unrelated before saving, so the key is written again and the period has to
    // come through that write.
    m.identity()->setNote(u"ghi chú"_s);
    QVERIFY(m.save());
    QCOMPARE(f.store().queries().secretWithID(stored.id)->rotateEveryDays, std::optional<qint64>(45));

    QVERIFY(m.startEdit(stored.id));
    m.dates()->setRotateEveryDays(90);
    QVERIFY(m.save());
    QCOMPARE(f.store().queries().secretWithID(stored.id)->rotateEveryDays, std::optional<qint64>(90));
}

void TestEditorFields::rotationTitles_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("vi") << u"vi"_s << QStringList{u"Không"_s, u"30 ngày"_s, u"90 ngày"_s, u"180 ngày"_s};
    QTest::newRow("en") << u"en"_s << QStringList{u"None"_s, u"30 days"_s, u"90 days"_s, u"180 days"_s};
}

void TestEditorFields::rotationTitles()
{
    QFETCH(QString, language);
    QFETCH(QStringList, titles);
    EditorFixture f;
    f.app.language.activate(language);
    QStringList shown;
    // The titles are asked for after the language has been activated, so they must be built on
    // request in that language.
    for (const QVariant &option : f.model->dates()->rotationOptions())
        shown.append(option.toMap().value(u"title"_s).toString());
    QCOMPARE(shown, titles);
}

// Switching the expiry on sets a date 90 days ahead at the same local time, counted from the clock
// at that moment. The test then switches it off and on again to show that nothing is remembered.
void TestEditorFields::expiryOnANewKey()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    // Ninety days from 10:30 on 1 February cross the start of summer time (28 March 2027).
    const QTimeZone berlin("Europe/Berlin");
    // Fails at once if the system has no data for this zone, as the checks below would make no
    // sense without its clock change.
    QVERIFY(berlin.isValid());
    m.dates()->setTimeZone(berlin);
    const QDateTime now(QDate(2027, 2, 1), QTime(10, 30), berlin);
    // The clock is set in UTC, while the model works out its days in the zone given above.
    f.clock().setNow(now.toUTC());
    QVERIFY(!m.dates()->hasExpiry());
    QCOMPARE(m.dates()->expiryDateValue(), f.clock().now()); // what the field would show, no date stored

    QSignalSpy switched(m.dates(), &EditorDatesModel::hasExpiryChanged);
    m.dates()->setHasExpiry(true);
    QCOMPARE(switched.size(), 1);
    QVERIFY(m.draft().expiresAt);
    const QDateTime due = m.draft().expiresAt->toTimeZone(berlin);
    // From 1 February, 27 days reach the end of that month, 31 more the end of March and 30 the
    // end of April. That makes 88, so day 90 is 2 May.
    QCOMPARE(due.date(), QDate(2027, 5, 2));
    QCOMPARE(due.time(), QTime(10, 30));
    // The local time stays at 10:30 while one hour is skipped in March, so 90 days last 7,776,000
    // minus 3,600 seconds. Adding plain seconds would land on 11:30.
    QCOMPARE(now.secsTo(due), 90 * 86400 - 3600);
    QCOMPARE(m.dates()->expiryDateValue(), *m.draft().expiresAt);

    // A date chosen in the field, then the switch off: no date.
    m.dates()->setExpiryDate(QDateTime(QDate(2027, 12, 24), QTime(0, 0), berlin));
    m.dates()->setHasExpiry(false);
    QVERIFY(!m.draft().expiresAt.has_value());
    // On again, a day later: 90 days from now again, not the date picked before.
    f.clock().advanceSeconds(86400);
    m.dates()->setHasExpiry(true);
    QCOMPARE(m.draft().expiresAt->toTimeZone(berlin), QDateTime(QDate(2027, 5, 3), QTime(10, 30), berlin));

    // Switching to what it is already does nothing.
    m.dates()->setHasExpiry(true);
    // On, off and on again make three signals. The repeated call just before adds none.
    QCOMPARE(switched.size(), 3);

    const QUuid id = m.draft().id;
    m.valueEdited(u"tok-FAKE-expiring-0001"_s);
    m.identity()->setNameText(u"Expiring"_s);
    QVERIFY(m.save());
    // Compares the stored date with the draft, so a date shifted by saving would be noticed.
    QCOMPARE(f.store().queries().secretWithID(id)->expiresAt, m.draft().expiresAt);
}

// An existing key keeps its own expiry, or its lack of one, when it is opened. One model opens
// both keys in turn, so a state left over from the first would show in the second.
void TestEditorFields::expiryOfAnEditedKey()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    Secret dated;
    dated.id = QUuid::createUuid();
    dated.name = u"Dated"_s;
    dated.value = u"dated-FAKE-0001"_s;
    // Twelve days ahead cannot be confused with the default of 90, should that be applied by
    // mistake.
    const QDateTime chosen = f.clock().now().addDays(12);
    dated.expiresAt = chosen;
    Secret plain = dated;
    // The copy needs an identity of its own, or both keys would be the same one to the store.
    plain.id = QUuid::createUuid();
    plain.name = u"Plain"_s;
    plain.expiresAt.reset();
    f.add(dated);
    f.add(plain);

    // Opens switched on with its own date; no default is applied.
    QVERIFY(m.startEdit(dated.id));
    QVERIFY(m.dates()->hasExpiry());
    QCOMPARE(m.draft().expiresAt, std::optional(chosen));
    QCOMPARE(m.dates()->expiryDateValue(), chosen);
    // The switch is already on, so setting it again must not replace the stored date by the
    // default.
    m.dates()->setHasExpiry(true);
    QCOMPARE(m.draft().expiresAt, std::optional(chosen));

    QVERIFY(m.startEdit(plain.id));
    QVERIFY(!m.dates()->hasExpiry());
    QVERIFY(!m.draft().expiresAt.has_value());

    // Back to the dated key, switched off and saved: the expiry is gone.
    QVERIFY(m.startEdit(dated.id));
    m.dates()->setHasExpiry(false);
    QVERIFY(m.save());
    QVERIFY(!f.store().queries().secretWithID(dated.id)->expiresAt.has_value());
}

// Fills the lower sections of one draft, saves it and reads the vault file, which shows that these
// parts do not overwrite each other on the way.
void TestEditorFields::savedKeyHoldsTheLowerSections()
{
    EditorFixture f;
    SecretEditorModel &m = *f.model;
    // The access key is recognised as aws without a service being typed, and both templates chosen
    // below take their stem from that.
    m.ingest(u"AKIAFAKE0TEST1KEY2NO"_s, false);
    QCOMPARE(m.draft().service, u"aws"_s);
    choose(m, u"Secret Access Key"_s);
    choose(m, u"Region"_s);
    // Takes the list once for its identities. These stay the same while values are filled in, so
    // the second call still finds its field.
    const QList<SecretField> fields = m.fields()->draftFields();
    m.fields()->setFieldValue(idOf(fields.at(0)), u"FAKEsecretFAKEsecretFAKEsecret0000000000"_s);
    m.fields()->setFieldValue(idOf(fields.at(1)), u"eu-west-1"_s);
    // Set after ingest, because detection sets the kind as well and would overwrite an earlier
    // choice.
    m.identity()->setKind(u"token"_s);
    m.dates()->setRotateEveryDays(180);
    m.identity()->setNote(u"Dự án A\nchỉ đọc\nS3"_s);
    const QUuid id = m.draft().id;
    QVERIFY(m.save());

    const std::optional<Secret> stored = onDisk(f, id);
    QVERIFY(stored);
    QCOMPARE(fieldsOf(*stored), (QStringList{u"Secret Access Key|AWS_SECRET_ACCESS_KEY|secret|FAKEsecretFAKEsecretFAKEsecret0000000000"_s,
                                             u"Region|AWS_REGION|public|eu-west-1"_s}));
    QCOMPARE(stored->kind, SecretKind::token);
    QCOMPARE(stored->rotateEveryDays, std::optional<qint64>(180));
    // The line breaks in the note have to survive the file unchanged.
    QCOMPARE(stored->note, u"Dự án A\nchỉ đọc\nS3"_s);
    // The expiry was never switched on, so choosing a rotation period must not have created a
    // date.
    QVERIFY(!stored->expiresAt.has_value());
    // The secret field counts in the fingerprint, the public one gives agents a variable.
    QVERIFY(stored->envVars().contains(EnvPair{u"AWS_REGION"_s, u"eu-west-1"_s}));
}

QTEST_MAIN(TestEditorFields)

#include "tst_editorfields.moc"
