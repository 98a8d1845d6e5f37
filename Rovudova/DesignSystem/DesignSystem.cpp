#include "DesignSystem/DesignSystem.h"

#include "Core/AppLanguage.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/AppFonts.h"
#include "DesignSystem/Symbols.h"

#include <QQmlEngine>

namespace {
// Where an engine keeps the appearance it was set up with.
const char appearanceProperty[] = "_rovudovaAppearance";
LanguageSwitcher *installedSwitcher = nullptr;
} // namespace

namespace DesignSystem {

Appearance &appearanceOf(QQmlEngine *engine)
{
    if (engine) {
        if (auto *appearance = qobject_cast<Appearance *>(engine->property(appearanceProperty).value<QObject *>()))
            return *appearance;
    }
    return Appearance::installed();
}

void installLanguage(LanguageSwitcher *language) { installedSwitcher = language; }

LanguageSwitcher *installedLanguage() { return installedSwitcher; }

void setUpEngine(QQmlEngine &engine, Appearance *appearance)
{
    if (appearance)
        engine.setProperty(appearanceProperty, QVariant::fromValue<QObject *>(appearance));
    AppFonts::registerAppFonts();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!engine.imageProvider(QLatin1String(Symbols::providerId)))
        engine.addImageProvider(QLatin1String(Symbols::providerId), new Symbols::ImageProvider);
    // A switch installs the new table at once; the engine's bindings re-run qsTr() right away
    // instead of waiting for the LanguageChange event.
    if (LanguageSwitcher *language = installedLanguage())
        QObject::connect(language, &LanguageSwitcher::languageChanged, &engine, &QQmlEngine::retranslate,
                         Qt::UniqueConnection);
}

} // namespace DesignSystem
