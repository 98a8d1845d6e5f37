#pragma once

#include "Screens/Agent/AgentApp.h"

#include <QAbstractListModel>
#include <QList>

class AgentGlobal;
class LanguageSwitcher;

// The rows of the AI applications on the agent screen: AgentApp::build() with each row's state,
// recomputed whenever AgentGlobal's isOn, written or present change, and built again in the
// new language at a language switch.
class AgentAppListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        IconRole,
        DetailRole,
        HowRole,
        ConnectedRole,
        // "yes", "no" or "unknown" (no home folder known)
        PresentRole,
        // The icon and name are faded: the application is not installed.
        DimmedRole,
        // "Đã kết nối", "Có trên máy", "Chưa cài" or empty
        StateTextRole,
        // The last row has no divider under it.
        LastRole,
    };

    // Neither is owned; both must outlive the model (the rows are worded again at a switch).
    AgentAppListModel(const AgentGlobal &global, LanguageSwitcher &language, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<AgentApp> &apps() const { return m_apps; }
    bool isConnected(const AgentApp &app) const;
    // true, false, or none while unknown
    std::optional<bool> isPresent(const AgentApp &app) const;
    QString stateText(const AgentApp &app) const;

private:
    void stateChanged();
    void retranslate();

    const AgentGlobal &m_global;
    QList<AgentApp> m_apps;
};
