#pragma once

#include "Detection/PasswordGenerator.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class UserDefaults;

// The generator panel's logic: the four "pwgen.*" settings, which outlive the panel, and the
// password on display, which never leaves it except through the panel's use action. A change
// of the settings (by this panel or another) shows a new password at once; the first
// appearance of a panel without a password makes one.
class PasswordGeneratorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int length READ length WRITE setLength NOTIFY optionsChanged)
    Q_PROPERTY(bool digits READ digits WRITE setDigits NOTIFY optionsChanged)
    Q_PROPERTY(bool symbols READ symbols WRITE setSymbols NOTIFY optionsChanged)
    Q_PROPERTY(bool avoidAmbiguous READ avoidAmbiguous WRITE setAvoidAmbiguous NOTIFY optionsChanged)
    // Given by the host when the panel is built (the editor gives an empty one), then made here.
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
public:
    static constexpr const char *lengthKey = "pwgen.length";
    static constexpr const char *digitsKey = "pwgen.digits";
    static constexpr const char *symbolsKey = "pwgen.symbols";
    static constexpr const char *avoidAmbiguousKey = "pwgen.avoidAmbiguous";

    // The window's settings (the installed AppServices).
    explicit PasswordGeneratorModel(QObject *parent = nullptr);
    explicit PasswordGeneratorModel(UserDefaults &defaults, QObject *parent = nullptr);

    int length() const { return int(m_options.length); }
    bool digits() const { return m_options.digits; }
    bool symbols() const { return m_options.symbols; }
    bool avoidAmbiguous() const { return m_options.avoidAmbiguous; }
    void setLength(int length);
    void setDigits(bool on);
    void setSymbols(bool on);
    void setAvoidAmbiguous(bool on);
    QString value() const { return m_value; }
    void setValue(const QString &value);

    // Read from the settings as they are now.
    PasswordGenerator::Options storedOptions() const;

    // The panel came on screen: a password when it has none yet.
    Q_INVOKABLE void appear();
    // A new password with the current settings.
    Q_INVOKABLE void regenerate();

Q_SIGNALS:
    void optionsChanged();
    void valueChanged();

private:
    void settingsChanged(const QString &key);

    UserDefaults &m_defaults;
    PasswordGenerator::Options m_options;
    QString m_value;
    bool m_appeared = false;
};

// The strength estimate for QML: estimate(password) gives { level: 0 (weak) to 3 (strong),
// bits: the estimate in bits, not rounded }.
class PasswordRating : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap estimate(const QString &password) const;
};
