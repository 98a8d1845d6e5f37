#pragma once

#include <QObject>

#include <optional>

// The desktop's light/dark preference, with the values of the freedesktop appearance setting.
enum class ColorScheme { NoPreference = 0, Dark = 1, Light = 2 };

// Where the desktop's preference comes from. colorScheme() is empty while the desktop has not
// answered, or cannot (nothing on the bus answers for it); colorSchemeChanged() is emitted on
// every real change, including to and from empty.
class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<ColorScheme> colorScheme() const = 0;

Q_SIGNALS:
    void colorSchemeChanged();
};
