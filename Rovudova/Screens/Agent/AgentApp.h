#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class AgentGlobal;

// One AI application as the agent screen lists it: an instruction agent together with the
// MCP application of the same name, or an MCP application alone.
struct AgentApp {
    QString id;
    QString name;
    QString icon;
    // Where its files are, as paths under "~/" (the row's tooltip).
    QString detail;
    // How it gets the keys, in the language of the moment the list was built.
    QString how;
    // The target ids of AgentGlobal that the row stands for.
    QStringList ids;

    friend bool operator==(const AgentApp &, const AgentApp &) = default;

    // The list as built from `global` now, its words in the language of the moment.
    static QList<AgentApp> build(const AgentGlobal &global);
};
