#pragma once

#include "DesignSystem/BeChot.h"
#include "Sync/CloudSyncStatus.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct AppServices;

// The sidebar's status card: the number of keys in the vault, the cloud sync state in words
// and as the mascot's mood, and the lock-now action.
class MacSidebarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int keyCount READ keyCount NOTIFY keyCountChanged)
    Q_PROPERTY(QString keyCountText READ keyCountText NOTIFY keyCountChanged)
    Q_PROPERTY(QString syncText READ syncText NOTIFY syncStatusChanged)
    Q_PROPERTY(BeChot::Mood syncMood READ syncMood NOTIFY syncStatusChanged)
public:
    // With the installed services (AppServices::current()).
    explicit MacSidebarModel(QObject *parent = nullptr);
    MacSidebarModel(AppServices &services, QObject *parent = nullptr);

    int keyCount() const { return m_keyCount; }
    QString keyCountText() const;

    CloudSyncStatus syncStatus() const { return m_syncStatus; }
    // Follows the services' cloud sync; without one the status stays `off`.
    void setSyncStatus(const CloudSyncStatus &status);
    QString syncText() const { return syncText(m_syncStatus); }
    BeChot::Mood syncMood() const { return syncMood(m_syncStatus); }

    // The short label of a sync state in the chosen language, and the mascot's mood for it.
    static QString syncText(const CloudSyncStatus &status);
    static BeChot::Mood syncMood(const CloudSyncStatus &status);

    // Locks when locking is switched on; drops the decrypted vault in every case.
    Q_INVOKABLE void lockNow();

Q_SIGNALS:
    void keyCountChanged();
    void syncStatusChanged();

private:
    void updateKeyCount();

    AppServices &m_services;
    int m_keyCount = 0;
    CloudSyncStatus m_syncStatus;
};
