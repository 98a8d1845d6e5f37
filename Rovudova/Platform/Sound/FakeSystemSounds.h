#pragma once

#include "Platform/Sound/SystemSounds.h"

#include <QStringList>

// Remembers what was played; only the names in `available` can be loaded.
class FakeSystemSounds final : public SystemSounds {
public:
    QStringList available{QStringLiteral("Glass"), QStringLiteral("Ping"), QStringLiteral("Funk"),
                          QStringLiteral("Sosumi")};
    QStringList played;

    bool play(const QString &name) override
    {
        if (!available.contains(name))
            return false;
        played.append(name);
        return true;
    }
};
