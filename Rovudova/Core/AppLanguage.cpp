/*
 * Resolves a language choice to "vi" or "en", adds the system's region for dates, and switches the
 * running process over to it. LanguageSwitcher::apply() resolves the choice through
 * AppLanguages::code(), hands the result to activate() and then stores the choice. activate()
 * changes process-wide state: the installed translator, the date locale and the size language. It
 * emits languageChanged last, so slots find all three already switched.
 */
#include "Core/AppLanguage.h"

#include "Support/DateText.h"
#include "Support/InterfaceLanguage.h"
#include "Support/Logging.h"
#include "Support/UserDefaults.h"

#include <QCoreApplication>
#include <QTranslator>

namespace AppLanguages {

QList<AppLanguage> all() { return {AppLanguage::System, AppLanguage::Vi, AppLanguage::En}; }

QString rawValue(AppLanguage language)
{
    switch (language) {
    case AppLanguage::Vi:
        return QStringLiteral("vi");
    case AppLanguage::En:
        return QStringLiteral("en");
    case AppLanguage::System:
        break;
    }
    return QStringLiteral("system");
}

AppLanguage fromRawValue(const QString &raw)
{
    if (raw == QLatin1String("vi"))
        return AppLanguage::Vi;
    if (raw == QLatin1String("en"))
        return AppLanguage::En;
    return AppLanguage::System;
}

AppLanguage current(const UserDefaults &defaults)
{
    return fromRawValue(defaults.stringOrDefault(QString::fromLatin1(settingsKey)));
}

QString code(AppLanguage language, const QStringList &preferredLanguages)
{
    // A chosen language's code is its raw value.
    if (language != AppLanguage::System)
        return rawValue(language);
    // The order of preference decides: with {"fr_FR", "vi_VN", "en_US"} French is passed over and
    // "vi" is returned before English is looked at.
    for (const QString &identifier : preferredLanguages) {
        const QLocale::Language lang = QLocale(identifier).language();
        // QLocale turns a name it cannot read into the C locale, which says nothing about the
        // user's language.
        if (lang == QLocale::C || lang == QLocale::AnyLanguage)
            continue;
        if (lang == QLocale::Vietnamese)
            return QStringLiteral("vi");
        if (lang == QLocale::English)
            return QStringLiteral("en");
    }
    return QStringLiteral("en");
}

QString code(AppLanguage language) { return code(language, QLocale::system().uiLanguages()); }

QString localeName(const QString &code, QLocale::Territory region)
{
    if (region == QLocale::AnyTerritory)
        return code;
    return code + QLatin1Char('_') + QLocale::territoryToCode(region);
}

QString localeName(AppLanguage language, const QStringList &preferredLanguages, QLocale::Territory region)
{
    return localeName(code(language, preferredLanguages), region);
}

QString localeName(AppLanguage language)
{
    const QLocale system = QLocale::system();
    return localeName(language, system.uiLanguages(), system.territory());
}

} // namespace AppLanguages

LanguageSwitcher::LanguageSwitcher(QObject *parent)
    : QObject(parent)
{
}

LanguageSwitcher::~LanguageSwitcher()
{
    // An empty code means nothing was activated here, so the process-wide settings are left as
    // they are.
    if (m_code.isEmpty())
        return;
    DateText::setInterfaceLocale({});
    InterfaceLanguage::setCode({});
}

void LanguageSwitcher::activate(const QString &code)
{
    // The old table comes off first, so if the new one fails to load the source texts show, not
    // the previous language.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        m_translator = nullptr;
    }
    // Vietnamese is the source language: no table, the texts are shown as written.
    if (code != QLatin1String("vi")) {
        auto *translator = new QTranslator(this);
        if (translator->load(QStringLiteral(":/i18n/rovudova_") + code + QStringLiteral(".qm"))) {
            QCoreApplication::installTranslator(translator);
            // Set only for an installed table: null means that the source texts are showing.
            m_translator = translator;
        } else {
            qCWarning(lcApp) << "no translation table for language" << code << "- showing the source texts";
            delete translator;
        }
    }
    // Dates are worded in the language of the texts around them, in the system's region.
    DateText::setInterfaceLocale(AppLanguages::localeName(code, QLocale::system().territory()));
    InterfaceLanguage::setCode(code);
    // Activating the same code again reloads the table and sets the locale, but emits nothing. The
    // code is stored before the signal so that a slot calling code() reads the new one.
    if (m_code != code) {
        m_code = code;
        Q_EMIT languageChanged(code);
    }
}

void LanguageSwitcher::apply(AppLanguage language, UserDefaults &defaults)
{
    activate(AppLanguages::code(language));
    // Stores the choice, not the code it resolved to: System stays "system" and can follow a later
    // change of the preferred languages.
    defaults.setValue(QString::fromLatin1(AppLanguages::settingsKey), AppLanguages::rawValue(language));
}
