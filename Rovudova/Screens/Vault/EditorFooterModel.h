#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class EditorDraft;
class UserDefaults;
class VaultStore;

// The editor's footer beside the save button: the vault a quick save goes to (the personal
// one or a team the user may change) and whether the clipboard is cleared after it.
class EditorFooterModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SecretEditorModel.footer gives it")
    // The vault picker: shown for a quick save while a team may be written to.
    Q_PROPERTY(bool showsVaultPicker READ showsVaultPicker NOTIFY teamsChanged)
    // { value, title, icon }: the personal vault (""), then each team the user may change.
    Q_PROPERTY(QVariantList vaultOptions READ vaultOptions NOTIFY teamsChanged)
    // The draft's team, "" for the personal vault.
    Q_PROPERTY(QString teamKey READ teamKey WRITE setTeamKey NOTIFY draftChanged)
    // The setting "clearAfterQuickSave", written at once.
    Q_PROPERTY(bool clearAfterSave READ clearAfterSave WRITE setClearAfterSave NOTIFY clearAfterSaveChanged)

public:
    static constexpr const char *clearAfterSaveKey = "clearAfterQuickSave";

    EditorFooterModel(EditorDraft &draft, VaultStore &store, UserDefaults &defaults, QObject *parent);

    bool showsVaultPicker() const;
    QVariantList vaultOptions() const;
    QString teamKey() const;
    void setTeamKey(const QString &key);
    bool clearAfterSave() const;
    void setClearAfterSave(bool clear);

Q_SIGNALS:
    void draftChanged();
    // The teams, the mode or the language changed.
    void teamsChanged();
    void clearAfterSaveChanged();

private:
    EditorDraft &m_draft;
    VaultStore &m_store;
    UserDefaults &m_defaults;
};
