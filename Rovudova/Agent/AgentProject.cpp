/*
 * Turns remembered project folders into the compact JSON stored as one list, and back. encodeList
 * and decodeList handle the array and leave each element to toJson and fromJson. Decoding is
 * strict: one bad element rejects the whole list, so a caller gets all the entries or none.
 */
#include "Agent/AgentProject.h"

#include "Support/ReferenceDate.h"

#include <QJsonArray>
#include <QJsonDocument>

using ReferenceDate::fromSecondsSince2001;
using ReferenceDate::secondsSince2001;

QJsonObject AgentProject::toJson() const
{
    QJsonArray fileList;
    for (const QString &file : files)
        fileList.append(file);
    return QJsonObject{
        {QStringLiteral("path"), path},
        {QStringLiteral("bookmark"), QString::fromLatin1(bookmark.toBase64())},
        {QStringLiteral("updatedAt"), secondsSince2001(updatedAt)},
        {QStringLiteral("files"), fileList},
    };
}

std::optional<AgentProject> AgentProject::fromJson(const QJsonValue &json)
{
    const QJsonObject object = json.toObject();
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue bookmark = object.value(QStringLiteral("bookmark"));
    const QJsonValue updatedAt = object.value(QStringLiteral("updatedAt"));
    const QJsonValue files = object.value(QStringLiteral("files"));
    // A missing key reads as an undefined value and fails its type check, so an absent entry and
    // one of the wrong type both end here.
    if (!json.isObject() || !path.isString() || !bookmark.isString() || !updatedAt.isDouble() || !files.isArray())
        return std::nullopt;

    AgentProject project;
    project.path = path.toString();
    // Without the abort option Qt skips characters outside the base64 alphabet, and a damaged
    // entry would come back as a different bookmark instead of being rejected.
    auto decoded = QByteArray::fromBase64Encoding(bookmark.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    project.bookmark = *decoded;
    const auto date = fromSecondsSince2001(updatedAt.toDouble());
    if (!date)
        return std::nullopt;
    project.updatedAt = *date;
    for (const QJsonValue &file : files.toArray()) {
        if (!file.isString())
            return std::nullopt;
        project.files.append(file.toString());
    }
    return project;
}

QByteArray AgentProject::encodeList(const QList<AgentProject> &projects)
{
    QJsonArray array;
    for (const AgentProject &project : projects)
        array.append(project.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<AgentProject>> AgentProject::decodeList(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // An empty array passes and gives an empty list, which a caller can tell from none; empty data
    // is a parse error and gives none.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<AgentProject> projects;
    for (const QJsonValue &item : document.array()) {
        auto project = fromJson(item);
        if (!project)
            return std::nullopt;
        projects.append(*project);
    }
    return projects;
}
