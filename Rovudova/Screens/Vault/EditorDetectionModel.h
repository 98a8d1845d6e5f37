#pragma once

#include "Model/Secret.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class EditorDraft;
class VaultStore;

// The cards under the editor's value box: what the live detection recognised and where a
// suggestion came from (a quick save only), and the warning that another stored key holds
// the same value. The applied detection is the editor's; the stored values it compares with
// are kept here.
class EditorDetectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SecretEditorModel.detection gives it")
    // The detection card: shown for a quick save while a detection is applied.
    Q_PROPERTY(bool showsDetection READ showsDetection NOTIFY detectionChanged)
    Q_PROPERTY(QString detectionTitle READ detectionTitle NOTIFY detectionChanged)
    Q_PROPERTY(QString detectionIcon READ detectionIcon NOTIFY detectionChanged)
    Q_PROPERTY(QStringList detectionNotes READ detectionNotes NOTIFY detectionChanged)
    // Where the suggestion came from: { text, icon, danger }, or none.
    Q_PROPERTY(QVariantMap originLine READ originLine NOTIFY detectionChanged)
    // Another stored key holds the same value: the warning under the box names it.
    Q_PROPERTY(bool hasDuplicate READ hasDuplicate NOTIFY duplicateChanged)
    Q_PROPERTY(QString duplicateName READ duplicateName NOTIFY duplicateChanged)

public:
    EditorDetectionModel(const EditorDraft &draft, VaultStore &store, QObject *parent);

    bool showsDetection() const;
    QString detectionTitle() const;
    QString detectionIcon() const;
    QStringList detectionNotes() const;
    QVariantMap originLine() const;

    // The first stored key other than the draft whose value is the draft's (compared as
    // canonically equivalent text); none for an empty value.
    std::optional<Secret> duplicateOf() const;
    bool hasDuplicate() const { return m_duplicate.has_value(); }
    QString duplicateName() const { return m_duplicate.value_or(QString()); }
    // The warning follows the draft's value (and the stored keys).
    void updateDuplicate();

Q_SIGNALS:
    void detectionChanged();
    void duplicateChanged();

private:
    const EditorDraft &m_draft;
    VaultStore &m_store;
    std::optional<QString> m_duplicate;
    // The stored values in canonical form, each with the places of the first two keys that
    // hold it (enough to pass over the draft's own); made again at the first look after the
    // store changed.
    struct ValuePlaces {
        qsizetype first = -1;
        qsizetype second = -1;
    };
    mutable QHash<QString, ValuePlaces> m_valuePlaces;
    mutable bool m_valuePlacesValid = false;
};
