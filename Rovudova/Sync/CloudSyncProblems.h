#pragma once

#include "Cloud/CloudTypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// The records cloud sync cannot sync, kept in its problems file ("ck-problems.json") so they
// outlive a restart: fetched ones whose values do not open (fetched again at the next pass,
// shown once that fails too) and saves the store refused for good. `changed` tells when the
// lines the user reads (lines()) may have changed. Main thread only.
class CloudSyncProblems final : public QObject {
    Q_OBJECT
public:
    struct Problem {
        ck::RecordID id;
        bool unreadable = false;
        ck::ErrorCode code = ck::ErrorCode::InternalError; // a refused save's
        int tries = 0; // an unreadable one's fetches since
    };

    // `path`: the problems file; `keyLabel`: how the user knows a key by its record name.
    CloudSyncProblems(QString path, std::function<QString(const QString &recordName)> keyLabel,
                      QObject *parent = nullptr);

    QString filePath() const { return m_path; }
    // A line per problem the user is told of, by record name.
    QStringList lines() const;
    bool contains(const QString &recordName) const { return m_problems.contains(recordName); }
    // A refused save of that record, not an unreadable fetch.
    bool isRefused(const QString &recordName) const;
    // The unreadable ones, to fetch again.
    QList<Problem> unreadable() const;

    // A fetched record that did not open: told only once it is fetched again and still fails.
    void noteUnreadable(const ck::RecordID &id);
    // One fetched again that still did not open: now the user is told.
    void fetchedAgainUnreadable(const QString &recordName);
    void noteRefused(const ck::RecordID &id, ck::ErrorCode code);
    void clear(const QString &recordName);
    // Every problem of a zone that is gone.
    void clearZone(const ck::ZoneID &zone);
    // Every problem (another account).
    void clearAll();
    // Replaces what is held with the file's content.
    void load();

Q_SIGNALS:
    void changed();

private:
    void save();

    QString m_path;
    std::function<QString(const QString &recordName)> m_keyLabel;
    QHash<QString, Problem> m_problems; // by record name
};
