#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// What a later start hands to the running instance: its arguments and, when it was asked to
// read one, the text of its standard input (which never travels in the arguments: every local
// user can read those in /proc).
struct ForwardedStart {
    QStringList arguments;
    std::optional<QString> input;

    // One line of JSON, line feed included.
    QByteArray toLine() const;
    // An object {"arguments": [...], "input": "..."}, or the bare array of arguments that
    // earlier versions sent. None for anything else.
    static std::optional<ForwardedStart> fromLine(const QByteArray &line);
    friend bool operator==(const ForwardedStart &, const ForwardedStart &) = default;
};
Q_DECLARE_METATYPE(ForwardedStart)
