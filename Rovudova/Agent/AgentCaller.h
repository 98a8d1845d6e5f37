#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ProcessTable;

// The program on the other end of an agent connection: its name is shown to the user in
// approval prompts and the access log; its path, process id and start time make the keys of
// remembered grants, so that a grant serves that one process and no other program of the same
// executable.
struct AgentCaller {
    QString name;
    QString path;
    qint64 pid = 0;
    // Clock ticks since boot; none when it could not be read.
    std::optional<quint64> startTime;
    // The command line of the connection's own process when that is the cy tool (an
    // executable named "cy"), so an approval can say what it will do ("cy run … -- npm test");
    // empty for any other program.
    QStringList cyArguments;

    // The caller of a connection whose process could not be identified. Its name is looked up
    // in the chosen language the first time it is needed and kept for the rest of the run.
    static const AgentCaller &unknown();
    // No grant is ever remembered for it: every unidentified process would share it.
    bool isUnknown() const { return path == unknownPath(); }
    // Whether a grant may be remembered for this caller: only one that names a single process.
    bool isIdentified() const { return !isUnknown() && pid > 0 && startTime.has_value(); }
    static QString unknownPath() { return QStringLiteral("?"); }

    // Executables through which identification climbs to the parent: the cy tools, shells and
    // the small programs that agents put between themselves and a command. Exact names.
    static const QStringList &relayNames();
    // At most this many processes are looked at: the peer and its ancestors.
    static constexpr int maxSteps = 12;

    // The nearest process, from `pid` up through its parents, whose executable is not a
    // relay; the peer itself when every process looked at is one; unknown() when the peer's
    // executable cannot be read. With the peer's command line when the peer is cy.
    static AgentCaller identify(qint64 pid, const ProcessTable &processes);

    friend bool operator==(const AgentCaller &, const AgentCaller &) = default;
};
