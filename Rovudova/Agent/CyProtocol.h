#pragma once

#include "Model/Secret.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The one-line protocol of the cy tool: a request line in, one reply line out ("OK " and a
// base64 payload, or "ERR " and a message). The pure parts live here; AgentBridge::
// handleCommand runs a request against the lock, the vault and the user's approval.
// The replies are texts for programs: fixed, never translated.
namespace CyProtocol {

struct Request {
    // Upper-cased; empty when the line has no command word.
    QString command;
    // Everything after the first blank, as it stands.
    QString argument;
    bool hasArgument = false;
};

// The command word runs up to the first blank (U+0020; leading blanks skipped); only blanks
// separate it, so a tab stays part of the word.
Request parseRequest(const QString &line);
// Names are separated by blanks and commas; empty pieces are dropped, case and order kept.
QStringList splitNames(const QString &argument);

QString ok(const QString &payload);
QString error(const QString &message);

// The fixed error replies.
QString emptyRequestReply();
QString lockedReply();
QString unsupportedReply(const QString &command);
QString missingNameReply();
QString unknownKeyReply(const QString &name);
QString refusedReply();
// The vault could not be loaded (no key, an unreadable file): the store's reason, on one line.
QString vaultUnavailableReply(const QString &reason);
// A request line with no line feed within the first 4096 bytes; the connection then closes.
QString lineTooLongReply();

// The listing lines of one secret: its variable, a tab and its name (with the exposure mark
// when `exposed`), then one indented line per extra field that has a variable. No values.
QStringList listLines(const Secret &secret, bool exposed);

// What a program may be handed as its environment: the first pair of each name, in order;
// a pair whose name a shell would not take as a variable (AgentInstructions::isShellName) is
// left out, since a name such as "A=B" would set another variable than the one it names. The
// variable list below and the MCP tool run's environment both hold exactly these.
QList<EnvPair> environment(const QList<EnvPair> &pairs);

// "NAME=base64(value)" lines joined by "\n", one for each pair of environment(pairs).
QString variableList(const QList<EnvPair> &pairs);

} // namespace CyProtocol
