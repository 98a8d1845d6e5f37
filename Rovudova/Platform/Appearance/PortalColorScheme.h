#pragma once

#include "Platform/Appearance/SystemColorScheme.h"

#include <QDBusConnection>

class QDBusServiceWatcher;
class QDBusVariant;

// Reads "color-scheme" of the "org.freedesktop.appearance" settings from the desktop portal
// (org.freedesktop.portal.Settings) and follows its SettingChanged signal. Every call is
// asynchronous, so the portal's start-up never holds the interface back; the value stays empty
// until the first answer. When the portal leaves the bus the value becomes empty again, and
// it is read anew when the portal comes back.
class PortalColorScheme final : public SystemColorScheme {
    Q_OBJECT
public:
    static constexpr const char *service = "org.freedesktop.portal.Desktop";
    static constexpr const char *path = "/org/freedesktop/portal/desktop";
    static constexpr const char *interface = "org.freedesktop.portal.Settings";
    static constexpr const char *group = "org.freedesktop.appearance";
    static constexpr const char *key = "color-scheme";

    explicit PortalColorScheme(const QDBusConnection &bus, QObject *parent = nullptr);

    std::optional<ColorScheme> colorScheme() const override { return m_scheme; }

    // The scheme a setting value stands for: an unsigned integer 0, 1 or 2 (inside any number
    // of variants); other numbers mean no preference; anything else is no answer.
    static std::optional<ColorScheme> fromSettingValue(const QVariant &value);

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void read();
    void setScheme(std::optional<ColorScheme> scheme);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    std::optional<ColorScheme> m_scheme;
    // Counts SettingChanged signals, so that an answer to a Read sent before the latest change
    // cannot overwrite it.
    quint64 m_changes = 0;
};
