#include "Platform/Sound/BundledSounds.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

BundledSounds::BundledSounds() = default;
BundledSounds::~BundledSounds() = default;

QString BundledSounds::resourcePath(const QString &name)
{
    return QStringLiteral(":/rovudova/sounds/") + name + QStringLiteral(".wav");
}

bool BundledSounds::play(const QString &name)
{
    std::shared_ptr<QSoundEffect> &effect = m_effects[name];
    if (!effect) {
        const QString path = resourcePath(name);
        // Only a plain name of a bundled sound: nothing outside the resources is ever opened.
        if (name.isEmpty() || name.contains(u'/') || !QFile::exists(path)) {
            m_effects.remove(name);
            return false;
        }
        effect = std::make_shared<QSoundEffect>();
        effect->setSource(QUrl(QStringLiteral("qrc") + path));
    }
    if (effect->status() == QSoundEffect::Loading) {
        // The first time, the sound is still loading: it plays as soon as it is loaded.
        auto pending = std::make_shared<QMetaObject::Connection>();
        *pending = QObject::connect(effect.get(), &QSoundEffect::statusChanged, effect.get(),
                                    [raw = effect.get(), pending] {
                                        if (raw->status() == QSoundEffect::Loading)
                                            return;
                                        QObject::disconnect(*pending);
                                        if (raw->status() == QSoundEffect::Ready)
                                            raw->play();
                                    });
        return true;
    }
    effect->play();
    return true;
}
