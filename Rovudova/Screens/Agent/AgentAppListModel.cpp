/*
 * Serves the rows made by AgentApp::build() to the view and works out each row's state at read
 * time. The row texts are stored here, while connected, present and the state text are asked from
 * AgentGlobal when data() is called, so a change there needs only a dataChanged signal. Rows are
 * never signalled as inserted or removed, so their number and order must stay the same from
 * construction on.
 */
#include "Screens/Agent/AgentAppListModel.h"

#include "Agent/AgentGlobal.h"
#include "Core/AppLanguage.h"
#include "Support/Localization.h"

AgentAppListModel::AgentAppListModel(const AgentGlobal &global, LanguageSwitcher &language, QObject *parent)
    : QAbstractListModel(parent)
    , m_global(global)
    , m_apps(AgentApp::build(global))
{
    connect(&language, &LanguageSwitcher::languageChanged, this, &AgentAppListModel::retranslate);
    connect(&global, &AgentGlobal::isOnChanged, this, &AgentAppListModel::stateChanged);
    connect(&global, &AgentGlobal::writtenChanged, this, &AgentAppListModel::stateChanged);
    connect(&global, &AgentGlobal::presentChanged, this, &AgentAppListModel::stateChanged);
}

// A flat list: a valid parent is a row, and rows have no children.
int AgentAppListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_apps.size()); }

bool AgentAppListModel::isConnected(const AgentApp &app) const
{
    // Being switched off wins over any ids still listed as written.
    if (!m_global.isOn())
        return false;
    const QMap<QString, QString> written = m_global.written();
    return std::any_of(app.ids.cbegin(), app.ids.cend(), [&](const QString &id) { return written.contains(id); });
}

std::optional<bool> AgentAppListModel::isPresent(const AgentApp &app) const
{
    // No set at all means unknown. An empty set is different: it makes the answer a definite false
    // for the row.
    const std::optional<QSet<QString>> present = m_global.present();
    if (!present)
        return std::nullopt;
    return std::any_of(app.ids.cbegin(), app.ids.cend(), [&](const QString &id) { return present->contains(id); });
}

QString AgentAppListModel::stateText(const AgentApp &app) const
{
    // Tested first, so a connected app says so even when its presence is unknown or false.
    if (isConnected(app))
        return Tr::tr("Đã kết nối");
    const std::optional<bool> present = isPresent(app);
    if (!present)
        return {};
    return *present ? Tr::tr("Có trên máy") : Tr::tr("Chưa cài");
}

QVariant AgentAppListModel::data(const QModelIndex &index, int role) const
{
    // QList::at() needs a row in range, so an invalid index, or one with a parent, is turned away
    // before it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AgentApp &app = m_apps.at(index.row());
    switch (role) {
    case IdRole:
        return app.id;
    case NameRole:
        return app.name;
    case IconRole:
        return app.icon;
    case DetailRole:
        return app.detail;
    case HowRole:
        return app.how;
    case ConnectedRole:
        return isConnected(app);
    case PresentRole: {
        const std::optional<bool> present = isPresent(app);
        return !present ? QStringLiteral("unknown") : *present ? QStringLiteral("yes") : QStringLiteral("no");
    }
    case DimmedRole:
        // An empty optional does not equal false, so a row of unknown presence is not dimmed.
        return isPresent(app) == false;
    case StateTextRole:
        return stateText(app);
    case LastRole:
        return index.row() == m_apps.size() - 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> AgentAppListModel::roleNames() const
{
    return {{IdRole, "appId"},         {NameRole, "name"},         {IconRole, "icon"},
            {DetailRole, "detail"},    {HowRole, "how"},           {ConnectedRole, "connected"},
            {PresentRole, "present"},  {DimmedRole, "dimmed"},     {StateTextRole, "stateText"},
            {LastRole, "last"}};
}

void AgentAppListModel::retranslate()
{
    // The same rows in the same order (the targets do not change): only their words do.
    m_apps = AgentApp::build(m_global);
    // With no rows the last index would be row -1, which is not a valid range to announce.
    if (!m_apps.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_apps.size()) - 1), {HowRole, StateTextRole});
}

void AgentAppListModel::stateChanged()
{
    if (m_apps.isEmpty())
        return;
    Q_EMIT dataChanged(index(0), index(int(m_apps.size()) - 1),
                       {ConnectedRole, PresentRole, DimmedRole, StateTextRole});
}
