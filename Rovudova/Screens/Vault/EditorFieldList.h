#pragma once

#include "Model/SecretField.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The editor's extra fields as rows keyed by the field's identity, for the form's card. It
// holds a copy of the draft's list and, when handed the next one, tells views only what
// changed (a row's text, a row added or removed), so the row being typed into keeps its input.
class EditorFieldList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("EditorFieldsModel.fieldRows gives it")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        FieldIdRole = Qt::UserRole + 1,
        LabelRole,
        EnvNameRole,
        ValueRole,
        IsSecretRole,
        // The last row has no divider under it.
        IsLastRole,
        // The fields section whose draft the rows show (the list's parent), for the delegates.
        EditorRole,
    };

    explicit EditorFieldList(QObject *parent = nullptr);

    const QList<SecretField> &fields() const { return m_fields; }
    void setFields(const QList<SecretField> &fields);
    int count() const { return int(m_fields.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<SecretField> m_fields;
};
