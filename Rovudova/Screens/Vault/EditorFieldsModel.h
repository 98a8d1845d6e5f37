#pragma once

#include "Model/Secret.h"
#include "Model/SecretField.h"
#include "Screens/Vault/EditorFieldList.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class EditorDraft;
class EditorValueModel;

// The editor's extra fields: the rows of the draft's list and the menu that adds one, named
// from the service or the environment name. Rows are named by the field's identity; an empty
// list is stored as none.
class EditorFieldsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SecretEditorModel.fields gives it")
    Q_PROPERTY(EditorFieldList *fieldRows READ fieldRows CONSTANT)
    Q_PROPERTY(bool hasFields READ hasFields NOTIFY draftChanged)
    // The menu's templates ({ label, suffix, isSecret, icon }; their labels are the same in
    // every language).
    Q_PROPERTY(QVariantList fieldTemplates READ fieldTemplateOptions CONSTANT)
    // The rows' values are shown in clear (the value box's eye).
    Q_PROPERTY(bool valuesShown READ valuesShown NOTIFY valuesShownChanged)

public:
    struct FieldTemplate {
        QString label;
        QString suffix;
        bool isSecret = false;
    };
    // The nine companion values the menu offers, in its order.
    static const QList<FieldTemplate> &fieldTemplates();

    EditorFieldsModel(EditorDraft &draft, const EditorValueModel &valueBox, QObject *parent);

    EditorFieldList *fieldRows() const { return m_fieldRows; }
    bool hasFields() const;
    QVariantList fieldTemplateOptions() const;
    bool valuesShown() const;
    QList<SecretField> draftFields() const;
    // An empty list is stored as none.
    void setDraftFields(QList<SecretField> fields);
    // The rows take the draft's list as it is now.
    void followDraft();
    // What a template's suffix follows: the service's identity, else the environment name
    // without its ending (_API_KEY, _TOKEN, …), with "_"; empty without either.
    QString envNameStem() const;

    // A menu item: a field named from the stem and the suffix (none for an empty suffix), last.
    Q_INVOKABLE void addField(const QString &label, const QString &suffix, bool isSecret);
    void appendField(const QString &label, const QString &envName, bool isSecret);
    Q_INVOKABLE void removeField(const QString &fieldId);
    Q_INVOKABLE void toggleFieldSecret(const QString &fieldId);
    Q_INVOKABLE void setFieldLabel(const QString &fieldId, const QString &label);
    // Written through the environment-name filter.
    Q_INVOKABLE void setFieldEnvName(const QString &fieldId, const QString &text);
    Q_INVOKABLE void setFieldValue(const QString &fieldId, const QString &value);
    // The environment-name filter of the rows.
    Q_INVOKABLE QString sanitizeEnvName(const QString &text) const { return Secret::derivedEnvName(text); }

Q_SIGNALS:
    void draftChanged();
    void valuesShownChanged();

private:
    // Changes the draft's field with that identity (a text from the rows); nothing when there
    // is none or `change` says it changed nothing.
    void changeField(const QString &fieldId, const std::function<bool(SecretField &field)> &change);

    EditorDraft &m_draft;
    const EditorValueModel &m_valueBox;
    EditorFieldList *m_fieldRows = new EditorFieldList(this);
};
