#pragma once

#include <QString>

// The short sounds that go with a card or an alert, by name: "Glass", "Ping", "Funk",
// "Sosumi". Main thread only.
class SystemSounds {
public:
    virtual ~SystemSounds() = default;
    // Starts the named sound without waiting for it to end; false, and nothing plays, when no
    // sound of that name can be loaded.
    virtual bool play(const QString &name) = 0;
};
