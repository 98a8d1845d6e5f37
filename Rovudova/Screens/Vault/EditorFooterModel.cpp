/*
 * Reads the draft's team and the store's teams for the footer and writes choices back through
 * EditorDraft::change or UserDefaults. It keeps no copy of either: a getter reads its source anew,
 * and the constructor relays the signals of the draft and the store so that QML asks again. All
 * three sources are held by reference and must outlive the model.
 */
#include "Screens/Vault/EditorFooterModel.h"

#include "Screens/Vault/EditorDraft.h"
#include "Support/Localization.h"
#include "Support/UserDefaults.h"
#include "Vault/VaultStore.h"

#include <algorithm>

EditorFooterModel::EditorFooterModel(EditorDraft &draft, VaultStore &store, UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_draft(draft)
    , m_store(store)
    , m_defaults(defaults)
{
    connect(&draft, &EditorDraft::changed, this, &EditorFooterModel::draftChanged);
    // A new form (its mode) and a new language come with new texts.
    connect(&draft, &EditorDraft::textsChanged, this, &EditorFooterModel::teamsChanged);
    connect(&store, &VaultStore::teamsChanged, this, &EditorFooterModel::teamsChanged);
}

bool EditorFooterModel::showsVaultPicker() const
{
    if (m_draft.isEditing())
        return false;
    const QList<Team> &teams = m_store.queries().teams();
    return std::any_of(teams.begin(), teams.end(), [](const Team &team) { return team.canEdit; });
}

QVariantList EditorFooterModel::vaultOptions() const
{
    // The personal vault comes first under the empty value, the same one teamKey() gives for a
    // draft without a team, so a picker can match its selection.
    QVariantList options{EditorDraft::option(QString(), Tr::tr("Kho cá nhân"), QStringLiteral("person.fill"))};
    for (const Team &team : m_store.queries().teams()) {
        if (team.canEdit)
            options.append(EditorDraft::option(team.id(), team.name, QStringLiteral("person.2.fill")));
    }
    return options;
}

QString EditorFooterModel::teamKey() const { return m_draft.secret().team.value_or(QString()); }

void EditorFooterModel::setTeamKey(const QString &key)
{
    // The empty key becomes nullopt: a draft for the personal vault has no team, not a team with
    // an empty id.
    std::optional<QString> team = key.isEmpty() ? std::nullopt : std::optional(key);
    m_draft.change([&](Secret &draft) {
        if (team == draft.team)
            return false;
        draft.team = std::move(team);
        return true;
    });
}

bool EditorFooterModel::clearAfterSave() const
{
    return m_defaults.boolOrDefault(QLatin1String(clearAfterSaveKey), true);
}

void EditorFooterModel::setClearAfterSave(bool clear)
{
    // Compared with the value in effect, default included: setting true while nothing is stored
    // writes nothing and emits nothing.
    if (clear == clearAfterSave())
        return;
    m_defaults.setValue(QLatin1String(clearAfterSaveKey), clear);
    Q_EMIT clearAfterSaveChanged();
}
