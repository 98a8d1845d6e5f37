#include "DesignSystem.h"

#include "AppFonts.h"
#include "AppLanguage.h"
#include "Symbols.h"

#include <QQmlEngine>

namespace DesignSystem {

void setUpEngine(QQmlEngine &engine)
{
    AppFonts::registerAppFonts();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!engine.imageProvider(QLatin1String(Symbols::providerId)))
        engine.addImageProvider(QLatin1String(Symbols::providerId), new Symbols::ImageProvider);
    // A switch installs the new table at once; the engine's bindings re-run qsTr() right away
    // instead of waiting for the LanguageChange event.
    QObject::connect(&LanguageSwitcher::shared(), &LanguageSwitcher::languageChanged, &engine,
                     &QQmlEngine::retranslate, Qt::UniqueConnection);
}

} // namespace DesignSystem
