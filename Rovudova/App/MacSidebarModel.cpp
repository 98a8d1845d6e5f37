/*
 * Mirrors two pieces of service state, the size of the vault's item list and the cloud sync
 * status, into properties that QML binds to. Store and sync signals lead to updateKeyCount() and
 * setSyncStatus(), which drop unchanged values and otherwise store before they notify. Label and
 * mood are derived from the stored status at each read, so one signal covers both.
 */
#include "App/MacSidebarModel.h"

#include "Sync/CloudSync.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "Support/Localization.h"
#include "Vault/VaultStore.h"

MacSidebarModel::MacSidebarModel(QObject *parent)
    : MacSidebarModel(AppServices::current(), parent)
{
}

MacSidebarModel::MacSidebarModel(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    connect(&services.store, &VaultStore::itemsChanged, this, &MacSidebarModel::updateKeyCount);
    connect(&services.store, &VaultStore::loadedChanged, this, &MacSidebarModel::updateKeyCount);
    // Signals report only later changes, so the current count is read once here.
    updateKeyCount();
    // Without a sync object the status keeps its default value.
    if (CloudSync *sync = services.cloudSync) {
        connect(sync, &CloudSync::statusChanged, this, [this, sync] { setSyncStatus(sync->status()); });
        setSyncStatus(sync->status());
    }
}

void MacSidebarModel::updateKeyCount()
{
    const int count = int(m_services.store.queries().items().size());
    // Equal counts stay silent: replacing one key by another leaves 3 at 3 and emits nothing.
    if (count == m_keyCount)
        return;
    m_keyCount = count;
    Q_EMIT keyCountChanged();
}

QString MacSidebarModel::keyCountText() const { return Tr::count("%n khoá", nullptr, qlonglong(m_keyCount)); }

void MacSidebarModel::setSyncStatus(const CloudSyncStatus &status)
{
    if (status == m_syncStatus)
        return;
    // Stored before the signal, because bindings read the new status back while it is emitted.
    m_syncStatus = status;
    Q_EMIT syncStatusChanged();
}

QString MacSidebarModel::syncText(const CloudSyncStatus &status)
{
    switch (status.kind) {
    case CloudSyncStatus::Kind::Off:
        return Tr::tr("Chỉ trên máy này");
    case CloudSyncStatus::Kind::Starting:
    case CloudSyncStatus::Kind::Idle:
    case CloudSyncStatus::Kind::Syncing:
        return Tr::tr("Đồng bộ đám mây");
    case CloudSyncStatus::Kind::NoAccount:
        return Tr::tr("Chưa đăng nhập đám mây");
    case CloudSyncStatus::Kind::WaitingForKey:
        return Tr::tr("Chờ khoá đám mây");
    case CloudSyncStatus::Kind::Reconnecting:
        return Tr::tr("Đang kết nối lại với đám mây…");
    case CloudSyncStatus::Kind::Error:
        // The error's own text is not shown here.
        return Tr::tr("Lỗi đồng bộ");
    }
    // Reached only by a value outside the listed kinds; having no default lets the compiler warn
    // about an unhandled new one.
    return QString();
}

BeChot::Mood MacSidebarModel::syncMood(const CloudSyncStatus &status)
{
    switch (status.kind) {
    case CloudSyncStatus::Kind::Off:
        return BeChot::Mood::Sleepy;
    case CloudSyncStatus::Kind::Starting:
    case CloudSyncStatus::Kind::Idle:
    case CloudSyncStatus::Kind::Syncing:
        return BeChot::Mood::Happy;
    case CloudSyncStatus::Kind::NoAccount:
    case CloudSyncStatus::Kind::WaitingForKey:
    case CloudSyncStatus::Kind::Error:
    case CloudSyncStatus::Kind::Reconnecting:
        break;
    }
    return BeChot::Mood::Worried;
}

void MacSidebarModel::lockNow() { m_services.router.lockNow(); }
