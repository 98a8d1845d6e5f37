#pragma once

#include "Platform/Sound/SystemSounds.h"

#include <QHash>

#include <memory>

class QSoundEffect;

// The sounds bundled with the application, played through the desktop's default audio output.
// Each is loaded on its first use and kept; where no audio output exists, nothing is heard.
class BundledSounds final : public SystemSounds {
public:
    BundledSounds();
    ~BundledSounds() override;

    bool play(const QString &name) override;
    // The resource that holds the sound of that name.
    static QString resourcePath(const QString &name);

private:
    QHash<QString, std::shared_ptr<QSoundEffect>> m_effects;
};
