/*
 * Turns a start's request into one line of JSON and back, so that two processes can pass it as
 * plain bytes. A line with any part of the wrong type is refused as a whole.
 */
#include "App/ForwardedStart.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray ForwardedStart::toLine() const
{
    QJsonObject object{{QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)}};
    if (input)
        object.insert(QStringLiteral("input"), *input);
    // Compact output escapes line feeds inside strings, so the one added here is the only one and
    // can mark the end.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<ForwardedStart> ForwardedStart::fromLine(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    const auto strings = [](const QJsonArray &array) -> std::optional<QStringList> {
        QStringList list;
        for (const QJsonValue &value : array) {
            if (!value.isString())
                return std::nullopt;
            list.append(value.toString());
        }
        return list;
    };
    ForwardedStart start;
    if (document.isArray()) {
        const std::optional<QStringList> arguments = strings(document.array());
        if (!arguments)
            return std::nullopt;
        start.arguments = *arguments;
        return start;
    }
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<QStringList> arguments = strings(object.value(QLatin1String("arguments")).toArray());
    // toArray gives an empty array for a missing or mistyped value, which converts without
    // complaint, so the type is checked as well.
    if (!object.value(QLatin1String("arguments")).isArray() || !arguments)
        return std::nullopt;
    start.arguments = *arguments;
    const QJsonValue input = object.value(QLatin1String("input"));
    // An empty string still counts as input, while a null or a number refuses the whole line.
    if (input.isString())
        start.input = input.toString();
    else if (!input.isUndefined())
        return std::nullopt;
    return start;
}
