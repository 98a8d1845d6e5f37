/*
 * Keeps the panel's options in step with UserDefaults and makes passwords from them. An option
 * setter only writes its setting; the value comes back through valueChanged to settingsChanged(),
 * which refreshes m_options and makes a new password once the panel has appeared. A change from
 * elsewhere takes the same path. PasswordRating stands apart and keeps no state.
 */
#include "Screens/Vault/PasswordGeneratorModel.h"

#include "App/AppServices.h"
#include "Detection/PasswordStrength.h"
#include "Support/UserDefaults.h"

PasswordGeneratorModel::PasswordGeneratorModel(QObject *parent)
    : PasswordGeneratorModel(AppServices::current().defaults, parent)
{
}

PasswordGeneratorModel::PasswordGeneratorModel(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_options(storedOptions())
{
    connect(&m_defaults, &UserDefaults::valueChanged, this, &PasswordGeneratorModel::settingsChanged);
}

PasswordGenerator::Options PasswordGeneratorModel::storedOptions() const
{
    // Default options supply the fallback for each setting. The braces below fill the struct by
    // position, so their order must follow its members: swapping two of the bools would still
    // compile.
    const PasswordGenerator::Options defaults;
    return {
        m_defaults.intOrDefault(QLatin1String(lengthKey), defaults.length),
        m_defaults.boolOrDefault(QLatin1String(digitsKey), defaults.digits),
        m_defaults.boolOrDefault(QLatin1String(symbolsKey), defaults.symbols),
        m_defaults.boolOrDefault(QLatin1String(avoidAmbiguousKey), defaults.avoidAmbiguous),
    };
}

void PasswordGeneratorModel::setLength(int length) { m_defaults.setValue(QLatin1String(lengthKey), qint64(length)); }
void PasswordGeneratorModel::setDigits(bool on) { m_defaults.setValue(QLatin1String(digitsKey), on); }
void PasswordGeneratorModel::setSymbols(bool on) { m_defaults.setValue(QLatin1String(symbolsKey), on); }
void PasswordGeneratorModel::setAvoidAmbiguous(bool on)
{
    m_defaults.setValue(QLatin1String(avoidAmbiguousKey), on);
}

void PasswordGeneratorModel::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

void PasswordGeneratorModel::appear()
{
    m_appeared = true;
    // A password given by the host or left from an earlier appearance is kept.
    if (m_value.isEmpty())
        regenerate();
}

void PasswordGeneratorModel::regenerate() { setValue(PasswordGenerator::generate(m_options)); }

void PasswordGeneratorModel::settingsChanged(const QString &key)
{
    if (!key.startsWith(QLatin1String("pwgen.")))
        return;
    const PasswordGenerator::Options options = storedOptions();
    // Writing a setting the value it already has ends here and does not replace the password on
    // display.
    if (options == m_options)
        return;
    // Stored before the signal, because the getters and regenerate() read m_options.
    m_options = options;
    Q_EMIT optionsChanged();
    // Before the first appearance only the options are refreshed; appear() uses them later if
    // there is still no password.
    if (m_appeared)
        regenerate();
}

QVariantMap PasswordRating::estimate(const QString &password) const
{
    const PasswordStrength::Estimate estimate = PasswordStrength::estimate(password);
    return {{QStringLiteral("level"), int(estimate.level)}, {QStringLiteral("bits"), estimate.bits}};
}
