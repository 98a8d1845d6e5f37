#pragma once

#include <QMetaType>
#include <QString>

// The state of cloud sync as the screens show it (CloudSync::Status): cloud sync owns the
// observable value; a window without cloud sync shows `off`.
struct CloudSyncStatus {
    // Reconnecting: the store could not be reached; passes try again, further and further apart.
    enum class Kind { Off, Starting, Idle, Syncing, NoAccount, WaitingForKey, Error, Reconnecting };

    Kind kind = Kind::Off;
    // WaitingForKey: how many personal records are held.
    int heldCount = 0;
    // Error: the error's description in the chosen language.
    QString errorText;

    static CloudSyncStatus off() { return {}; }
    static CloudSyncStatus waitingForKey(int held) { return {Kind::WaitingForKey, held, {}}; }
    static CloudSyncStatus error(QString text) { return {Kind::Error, 0, std::move(text)}; }

    // The case name, with its value in parentheses ("waitingForKey(3)"), for the log.
    QString description() const;

    friend bool operator==(const CloudSyncStatus &, const CloudSyncStatus &) = default;
};

Q_DECLARE_METATYPE(CloudSyncStatus)
