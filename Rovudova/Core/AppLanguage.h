#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

class QTranslator;
class UserDefaults;

// The language of the interface: Vietnamese (the source texts), English, or the system's
// choice. Stored under "app.language"; a missing or unknown value means system.
enum class AppLanguage { System, Vi, En };

namespace AppLanguages {

inline constexpr const char *settingsKey = "app.language";

QList<AppLanguage> all();
QString rawValue(AppLanguage language);
AppLanguage fromRawValue(const QString &raw);

// The language stored in the settings, read at every call.
AppLanguage current(const UserDefaults &defaults);

// "vi" or "en"; for System the first preferred language that is vi or en, else "en".
QString code(AppLanguage language, const QStringList &preferredLanguages);
QString code(AppLanguage language); // with the system's preferred languages

// code + "_" + the region, or the bare code without a region ("vi_VN", "en_VN", "en").
// ICU formats with any such pair; QLocale knows only the pairs it has data for (it would
// silently turn en_VN into en_US), so the name is what callers get.
QString localeName(AppLanguage language, const QStringList &preferredLanguages, QLocale::Territory region);
QString localeName(const QString &code, QLocale::Territory region);
QString localeName(AppLanguage language); // with the system's languages and region

} // namespace AppLanguages

// Owns the translator of the chosen language. activate() switches the texts of the whole
// process at once, the locale dates are worded in (DateText's interface locale) and the
// language sizes are written in (InterfaceLanguage::code); QML engines follow through
// languageChanged (the shell retranslates them). The translator is the process's, so a
// program makes one switcher and hands it to whatever follows a switch; a test makes its own.
class LanguageSwitcher final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString code READ code NOTIFY languageChanged)
public:
    explicit LanguageSwitcher(QObject *parent = nullptr);
    // Its table goes with it; dates and sizes are written as before any switcher chose.
    ~LanguageSwitcher() override;

    // Installs the table for `code` ("vi" has none: the source texts are shown).
    void activate(const QString &code);
    // Activates the language and stores the choice.
    void apply(AppLanguage language, UserDefaults &defaults);

    QString code() const { return m_code; }

Q_SIGNALS:
    void languageChanged(const QString &code);

private:
    QTranslator *m_translator = nullptr;
    QString m_code;
};
