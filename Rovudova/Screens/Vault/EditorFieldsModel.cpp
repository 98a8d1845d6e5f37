/*
 * Edits the draft's optional list of extra fields, finding each by its id, and builds environment
 * names for new ones. Adding and removing change a copy of the list and store it whole through
 * setDraftFields(); edits of one field go through changeField(), which works on the draft in
 * place. Both end in EditorDraft::change(). The rows do not follow a write by themselves:
 * followDraft() must be called to hand them the draft's list.
 */
#include "Screens/Vault/EditorFieldsModel.h"

#include "Detection/ServiceProvider.h"
#include "Screens/Vault/EditorDraft.h"
#include "Screens/Vault/EditorValueModel.h"

#include <QUuid>
#include <QVariantMap>

#include <algorithm>

EditorFieldsModel::EditorFieldsModel(EditorDraft &draft, const EditorValueModel &valueBox, QObject *parent)
    : QObject(parent)
    , m_draft(draft)
    , m_valueBox(valueBox)
{
    connect(&draft, &EditorDraft::changed, this, &EditorFieldsModel::draftChanged);
    // Whether values are shown is the value box's state; this section keeps no flag of its own and
    // only passes the signal on.
    connect(&valueBox, &EditorValueModel::showValueChanged, this, &EditorFieldsModel::valuesShownChanged);
}

const QList<EditorFieldsModel::FieldTemplate> &EditorFieldsModel::fieldTemplates()
{
    static const QList<FieldTemplate> templates{
        {QStringLiteral("Access Key ID"), QStringLiteral("ACCESS_KEY_ID"), false},
        {QStringLiteral("Secret Access Key"), QStringLiteral("SECRET_ACCESS_KEY"), true},
        {QStringLiteral("Client ID"), QStringLiteral("CLIENT_ID"), false},
        {QStringLiteral("Client Secret"), QStringLiteral("CLIENT_SECRET"), true},
        {QStringLiteral("Account ID"), QStringLiteral("ACCOUNT_ID"), false},
        {QStringLiteral("Region"), QStringLiteral("REGION"), false},
        {QStringLiteral("Username"), QStringLiteral("USERNAME"), false},
        {QStringLiteral("Host"), QStringLiteral("HOST"), false},
        {QStringLiteral("Webhook Secret"), QStringLiteral("WEBHOOK_SECRET"), true},
    };
    return templates;
}

bool EditorFieldsModel::hasFields() const
{
    // A missing list and an empty one both count as no fields.
    const Secret &draft = m_draft.secret();
    return draft.fields && !draft.fields->isEmpty();
}

QVariantList EditorFieldsModel::fieldTemplateOptions() const
{
    QVariantList options;
    for (const FieldTemplate &t : fieldTemplates()) {
        options.append(QVariantMap{{QStringLiteral("label"), t.label},
                                   {QStringLiteral("suffix"), t.suffix},
                                   {QStringLiteral("isSecret"), t.isSecret},
                                   {QStringLiteral("icon"), t.isSecret ? QStringLiteral("lock.fill") : QStringLiteral("tag")}});
    }
    return options;
}

bool EditorFieldsModel::valuesShown() const { return m_valueBox.showValue(); }

QList<SecretField> EditorFieldsModel::draftFields() const
{
    return m_draft.secret().fields.value_or(QList<SecretField>());
}

void EditorFieldsModel::setDraftFields(QList<SecretField> fields)
{
    // Reports a change without comparing, so a caller that changed nothing must not call this. The
    // callback moves the list out, which works because change() runs it just once.
    m_draft.change([&](Secret &draft) {
        draft.fields = fields.isEmpty() ? std::nullopt : std::optional(std::move(fields));
        return true;
    });
}

void EditorFieldsModel::followDraft() { m_fieldRows->setFields(draftFields()); }

QString EditorFieldsModel::envNameStem() const
{
    const Secret &draft = m_draft.secret();
    // A known service wins over the environment name: a provider with the id abc gives ABC_
    // whatever the draft's name is.
    if (const std::optional<ServiceProvider> provider = ServiceProvider::forID(draft.service))
        return provider->id.toUpper() + u'_';
    // First match wins: _API_KEY before _KEY, _ACCESS_KEY_ID before _KEY_ID and _ID.
    static const QStringList endings{
        QStringLiteral("_API_KEY"), QStringLiteral("_ACCESS_KEY_ID"), QStringLiteral("_KEY_ID"), QStringLiteral("_CLIENT_ID"),
        QStringLiteral("_TOKEN"),   QStringLiteral("_KEY"),           QStringLiteral("_ID"),     QStringLiteral("_SECRET"),
    };
    const QString &envName = draft.envName;
    for (const QString &ending : endings) {
        // PAYMENTS_API_KEY gives PAYMENTS_; were _KEY tried first, it would give PAYMENTS_API_.
        if (envName.endsWith(ending))
            return envName.chopped(ending.size()) + u'_';
    }
    // A name with none of the endings is used whole, so PAYMENTS gives PAYMENTS_.
    return envName.isEmpty() ? QString() : envName + u'_';
}

void EditorFieldsModel::addField(const QString &label, const QString &suffix, bool isSecret)
{
    QString envName;
    if (!suffix.isEmpty()) {
        const QString stem = envNameStem();
        // A suffix that already starts with the stem is not prefixed again: the name CLIENT_SECRET
        // gives the stem CLIENT_, and the suffix CLIENT_ID stays CLIENT_ID. With the stem
        // PAYMENTS_ it becomes PAYMENTS_CLIENT_ID.
        envName = stem.isEmpty() || suffix.startsWith(stem) ? suffix : stem + suffix;
    }
    appendField(label, envName, isSecret);
}

void EditorFieldsModel::appendField(const QString &label, const QString &envName, bool isSecret)
{
    QList<SecretField> fields = draftFields();
    // The new id is what the rows and later edits find the field by, so two fields may share a
    // label and a name. The value starts empty.
    fields.append(SecretField{QUuid::createUuid(), label, envName, QString(), isSecret});
    setDraftFields(std::move(fields));
}

void EditorFieldsModel::removeField(const QString &fieldId)
{
    QList<SecretField> fields = draftFields();
    // Text that is not a UUID parses to the null UUID, which matches no field made by
    // appendField().
    const QUuid id = QUuid::fromString(fieldId);
    // Stored only if something was removed, since setDraftFields() would announce a change either
    // way. Removing the last field leaves the draft with no list.
    if (fields.removeIf([&](const SecretField &field) { return field.id == id; }) > 0)
        setDraftFields(std::move(fields));
}

void EditorFieldsModel::changeField(const QString &fieldId, const std::function<bool(SecretField &field)> &change)
{
    const QUuid id = QUuid::fromString(fieldId);
    m_draft.change([&](Secret &draft) {
        if (!draft.fields)
            return false;
        const auto found = std::find_if(draft.fields->begin(), draft.fields->end(),
                                        [&](const SecretField &field) { return field.id == id; });
        // The callback runs only on a field that was found, and its answer decides whether the
        // write is announced. It edits the draft itself, so a callback that returns false must
        // have left the field untouched.
        return found != draft.fields->end() && change(*found);
    });
}

void EditorFieldsModel::toggleFieldSecret(const QString &fieldId)
{
    changeField(fieldId, [](SecretField &field) {
        // A toggle always differs from the stored flag, so it needs no comparison.
        field.isSecret = !field.isSecret;
        return true;
    });
}

void EditorFieldsModel::setFieldLabel(const QString &fieldId, const QString &label)
{
    changeField(fieldId, [&](SecretField &field) {
        if (field.label == label)
            return false;
        field.label = label;
        return true;
    });
}

void EditorFieldsModel::setFieldEnvName(const QString &fieldId, const QString &text)
{
    // Filtered before the comparison, so a text that filters to the stored name counts as no
    // change.
    const QString envName = Secret::derivedEnvName(text);
    changeField(fieldId, [&](SecretField &field) {
        if (field.envName == envName)
            return false;
        field.envName = envName;
        return true;
    });
}

void EditorFieldsModel::setFieldValue(const QString &fieldId, const QString &value)
{
    // The value is stored exactly as given, without the filter that environment names pass
    // through.
    changeField(fieldId, [&](SecretField &field) {
        if (field.value == value)
            return false;
        field.value = value;
        return true;
    });
}
