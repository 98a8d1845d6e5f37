#pragma once

#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <optional>

// Parses configuration text with parsers that are not ours: Python's tomllib and json (the
// Debian python3 package). What a file holds after we wrote it must be what the agents'
// own parsers read. The result comes back as JSON (TOML dates as text). A byte order mark
// at the start is read past, as editors on Windows write one and readers skip it.
namespace ExternalParser {

struct Parsed {
    std::optional<QJsonDocument> value; // none when the parser refused the text
    QString error;
};

inline QString python()
{
    // Debian's interpreter first: it is the one scripts/packages.txt installs.
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo(debian).isExecutable() ? debian : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

inline Parsed parse(const QString &kind, const QString &text)
{
    static const QString script = QStringLiteral(
        "import sys, json, tomllib\n"
        "text = sys.stdin.buffer.read().decode('utf-8-sig')\n"
        "try:\n"
        "    value = tomllib.loads(text) if sys.argv[1] == 'toml' else json.loads(text)\n"
        "except Exception as e:\n"
        "    print(type(e).__name__ + ': ' + str(e), file=sys.stderr)\n"
        "    sys.exit(3)\n"
        "json.dump({'value': value}, sys.stdout, default=str)\n");
    QProcess process;
    process.start(python(), {QStringLiteral("-c"), script, kind});
    if (!process.waitForStarted(10000))
        return {std::nullopt, QStringLiteral("cannot start python3: ") + process.errorString()};
    process.write(text.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        return {std::nullopt, QStringLiteral("python3 did not finish")};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {std::nullopt, QString::fromUtf8(process.readAllStandardError()).trimmed()};
    // Wrapped in an object so that any top-level value comes back as a document.
    return {QJsonDocument::fromJson(process.readAllStandardOutput()), {}};
}

inline Parsed toml(const QString &text) { return parse(QStringLiteral("toml"), text); }
inline Parsed json(const QString &text) { return parse(QStringLiteral("json"), text); }

} // namespace ExternalParser
