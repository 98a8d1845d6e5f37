#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace ck {
enum class ErrorCode;
}

// The state of cloud sync as the screens show it (CloudSync::Status): cloud sync owns the
// observable value; a window without cloud sync shows `off`.
struct CloudSyncStatus {
    // Reconnecting: the store could not be reached; passes try again, further and further apart.
    enum class Kind { Off, Starting, Idle, Syncing, NoAccount, WaitingForKey, Error, Reconnecting };

    Kind kind = Kind::Off;
    // WaitingForKey: how many personal records are held.
    int heldCount = 0;
    // Error: the error's description in the language of the moment it came.
    QString errorText;
    // Error: the store's code, when a store's call failed, so that its description can be
    // said again in another language.
    std::optional<ck::ErrorCode> errorCode;

    static CloudSyncStatus off() { return {}; }
    static CloudSyncStatus waitingForKey(int held) { return {Kind::WaitingForKey, held, {}, {}}; }
    static CloudSyncStatus error(QString text) { return {Kind::Error, 0, std::move(text), {}}; }
    // A store's failure: described in the language of the moment it is read.
    static CloudSyncStatus error(ck::ErrorCode code);

    // Error: the description in the chosen language (the store's code said now, else the text).
    QString errorDescription() const;

    // The case name, with its value in parentheses ("waitingForKey(3)"), for the log.
    QString description() const;

    friend bool operator==(const CloudSyncStatus &, const CloudSyncStatus &) = default;
};

Q_DECLARE_METATYPE(CloudSyncStatus)
