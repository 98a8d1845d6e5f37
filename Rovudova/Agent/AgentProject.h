#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// A project folder whose instruction files (CLAUDE.md, AGENTS.md) carry the block. Its
// identity is `path`.
struct AgentProject {
    Q_GADGET
    Q_PROPERTY(QString path MEMBER path CONSTANT)
    Q_PROPERTY(QDateTime updatedAt MEMBER updatedAt CONSTANT)
    Q_PROPERTY(QStringList files MEMBER files CONSTANT)
public:
    // The folder as the user chose it.
    QString path;
    // The grant to write into it in later runs (FolderBookmark).
    QByteArray bookmark;
    // When a write into the folder last changed a file.
    QDateTime updatedAt;
    // The instruction files changed by the last write that changed any.
    QStringList files;

    friend bool operator==(const AgentProject &, const AgentProject &) = default;

    // {"path", "bookmark" (base64), "updatedAt" (seconds since 2001-01-01 UTC), "files"}.
    // The list is stored with dates counted from 2001, unlike every other JSON we write.
    QJsonObject toJson() const;
    static std::optional<AgentProject> fromJson(const QJsonValue &json);

    // The stored list: a JSON array of the objects above. A list that does not decode as a
    // whole gives none.
    static QByteArray encodeList(const QList<AgentProject> &projects);
    static std::optional<QList<AgentProject>> decodeList(const QByteArray &data);
};
Q_DECLARE_METATYPE(AgentProject)
