#pragma once

#include "App/TrayMenu.h"

#include <QObject>

class AppLock;
class VaultStore;

// The tray's state, gathered from the vault store's counts and suggestions and the lock, and
// from the leak scanner and the disk monitor once they are handed in. Tells `changed` only when
// the state really changed. Main thread only.
class TrayStatus final : public QObject {
    Q_OBJECT
public:
    // The services must outlive this object.
    TrayStatus(VaultStore &store, AppLock &lock, QObject *parent = nullptr);

    const TrayState &state() const { return m_state; }
    StatusLevel level() const { return TrayMenu::level(m_state); }

    // The leak scanner's and the disk monitor's answers; none while the service is missing.
    void setScan(std::optional<TrayScan> scan);
    void setDisk(std::optional<TrayDisk> disk);

Q_SIGNALS:
    void changed();

private:
    void refresh();
    void update(TrayState state);

    VaultStore &m_store;
    AppLock &m_lock;
    TrayState m_state;
};
