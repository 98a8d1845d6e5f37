/*
 * Keeps one TrayState current from two sides: signals of the store and the lock rerun refresh(),
 * while setScan() and setDisk() bring in the rest. After construction, these paths edit a copy of
 * m_state and hand it to update(), which compares, stores and emits.
 */
#include "App/TrayStatus.h"

#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

TrayStatus::TrayStatus(VaultStore &store, AppLock &lock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_lock(lock)
{
    connect(&store, &VaultStore::alertCountChanged, this, &TrayStatus::refresh);
    connect(&store, &VaultStore::warnCountChanged, this, &TrayStatus::refresh);
    connect(&store, &VaultStore::suggestionsChanged, this, &TrayStatus::refresh);
    connect(&lock, &AppLock::isLockedChanged, this, &TrayStatus::refresh);
    m_state.alertCount = store.alertCount();
    m_state.warnCount = store.warnCount();
    m_state.suggestionCount = int(store.queries().suggestions().size());
    m_state.locked = lock.isLocked();
}

void TrayStatus::setScan(std::optional<TrayScan> scan)
{
    TrayState state = m_state;
    state.scan = scan;
    update(state);
}

void TrayStatus::setDisk(std::optional<TrayDisk> disk)
{
    TrayState state = m_state;
    state.disk = disk;
    update(state);
}

void TrayStatus::refresh()
{
    // Starting from a copy keeps the scan and disk answers, which are not read again here.
    TrayState state = m_state;
    state.alertCount = m_store.alertCount();
    state.warnCount = m_store.warnCount();
    state.suggestionCount = int(m_store.queries().suggestions().size());
    state.locked = m_lock.isLocked();
    update(state);
}

void TrayStatus::update(TrayState state)
{
    // Every field counts: one byte more of free space is already a change.
    if (state == m_state)
        return;
    // Stored before the signal, so a directly connected slot reads the new state.
    m_state = std::move(state);
    Q_EMIT changed();
}
