/*
 * Holds a copy of the fields and turns each new list given to setFields() into the narrowest row
 * signals it can. Old and new lists are matched by field id from both ends, and what is left
 * between the common prefix and suffix decides between insertion, removal, reset or rows left in
 * place. Views read the result through data() and the names in roleNames().
 */
#include "Screens/Vault/EditorFieldList.h"

EditorFieldList::EditorFieldList(QObject *parent)
    : QAbstractListModel(parent)
{
}

void EditorFieldList::setFields(const QList<SecretField> &fields)
{
    // The old list is kept because m_fields is replaced before the rows that stayed are compared.
    const QList<SecretField> old = m_fields;
    const qsizetype oldSize = old.size(), newSize = fields.size();
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && old.at(prefix).id == fields.at(prefix).id)
        ++prefix;
    qsizetype suffix = 0;
    // The suffix stops where the prefix ends, so no row is counted in both.
    while (suffix < oldSize - prefix && suffix < newSize - prefix
           && old.at(oldSize - 1 - suffix).id == fields.at(newSize - 1 - suffix).id)
        ++suffix;

    // One run of rows added or removed, the others in place: told as such. Anything else (a
    // new list from a paste or a detection) starts the rows afresh.
    if (prefix + suffix == oldSize && newSize > oldSize) {
        // Ids A, B, C becoming A, X, B, C give prefix 1 and suffix 2, so the inserted run is row 1
        // to 4 - 2 - 1 = 1. m_fields must change between the begin and end calls.
        beginInsertRows({}, int(prefix), int(newSize - suffix - 1));
        m_fields = fields;
        endInsertRows();
    } else if (prefix + suffix == newSize && oldSize > newSize) {
        beginRemoveRows({}, int(prefix), int(oldSize - suffix - 1));
        m_fields = fields;
        endRemoveRows();
    } else if (prefix != oldSize || oldSize != newSize) {
        beginResetModel();
        m_fields = fields;
        endResetModel();
        Q_EMIT countChanged();
        // Views read all rows again after a reset, so no dataChanged is needed.
        return;
    } else {
        m_fields = fields;
    }
    if (oldSize != newSize)
        Q_EMIT countChanged();

    // The rows that stayed: their texts, and which one is last.
    const qsizetype shift = newSize - oldSize;
    for (qsizetype row = 0; row < newSize; ++row) {
        const bool kept = row < prefix || row >= newSize - suffix;
        if (!kept)
            continue;
        // In the example above shift is 1, so new row 3 is compared with old row 2.
        const qsizetype oldRow = row < prefix ? row : row - shift;
        // Removing B from A, B leaves A's texts alone but makes it the last row, so A has to be
        // announced too.
        const bool wasLast = oldRow == oldSize - 1, isLast = row == newSize - 1;
        if (!(old.at(oldRow) == fields.at(row)) || wasLast != isLast)
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }
}

int EditorFieldList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant EditorFieldList::data(const QModelIndex &index, int role) const
{
    // Turns away an index that is invalid or out of range before at() is reached, which requires a
    // row within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SecretField &field = m_fields.at(index.row());
    switch (role) {
    case FieldIdRole:
        return field.id.toString(QUuid::WithoutBraces);
    case LabelRole:
        return field.label;
    case EnvNameRole:
        return field.envName;
    case ValueRole:
        return field.value;
    case IsSecretRole:
        return field.isSecret;
    case IsLastRole:
        return index.row() == count() - 1;
    case EditorRole:
        return QVariant::fromValue(parent());
    default:
        return {};
    }
}

QHash<int, QByteArray> EditorFieldList::roleNames() const
{
    return {{FieldIdRole, "fieldId"}, {LabelRole, "label"},       {EnvNameRole, "envName"},
            {ValueRole, "value"},     {IsSecretRole, "isSecret"}, {IsLastRole, "isLast"},
            {EditorRole, "editor"}};
}
