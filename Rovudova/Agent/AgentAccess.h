#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

// One entry of the access log: one key that an agent was given, was refused, or offered.
struct AgentAccess {
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QDateTime date MEMBER date CONSTANT)
    Q_PROPERTY(bool allowed MEMBER allowed CONSTANT)
    Q_PROPERTY(QString reason MEMBER reason CONSTANT)
    Q_PROPERTY(QString caller MEMBER caller CONSTANT)
public:
    QUuid id;
    // The key's environment name (or the name an agent asked for, when no key has it).
    QString name;
    QDateTime date;
    bool allowed = false;
    // The outcome in words, in the language chosen when it was written.
    QString reason;
    // The calling program's name, or empty.
    QString caller;

    friend bool operator==(const AgentAccess &, const AgentAccess &) = default;
};
