#pragma once

#include "Platform/Auth/Authenticator.h"

#include <QString>
#include <QStringList>

// What an approval of an agent's request shows under its reason, so that the user sees what
// the values will be used for before giving them: the command that will run and its folder,
// the request and its host, or where the values go.
namespace ApprovalDetails {

// The characters of a command shown; the rest is cut, and the note says how much.
constexpr qsizetype commandShown = 200;

// A command (MCP run, cy run) in the fixed-width face: its first 200 characters, and the note
// "…" with the count of those cut.
AuthRequest::Detail command(const QString &command);
AuthRequest::Detail folder(const QString &path);
// An HTTP request: its method and host ("POST api.openai.com").
AuthRequest::Detail request(const QString &method, const QString &host);

// A command line as a POSIX shell would read it back: each argument as it stands when it holds
// nothing a shell treats specially, else in single quotes.
QString commandLine(const QStringList &arguments);

// What a request of the cy protocol does, told by the command line of the cy process that sent
// it ("cy run NAMES -- COMMAND…", "cy env NAMES"): the end of the prompt's sentence and its
// lines. Any other program (no cy command line) is handed the values itself.
struct CyUse {
    QString reason;
    QList<AuthRequest::Detail> details;
};
CyUse cyUse(const QStringList &cyArguments, const QString &callerName);

} // namespace ApprovalDetails
