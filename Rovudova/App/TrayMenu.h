#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// What the tray shows, as plain values: the status level with its label, and the entries of
// the tray's menu. Pure logic over a TrayState, so a test feeds it directly; TrayStatus
// gathers the state from the services and TrayIcon draws it.

// How the tray's picture looks: all fine, something needs attention, a stored key is exposed.
enum class StatusLevel { ok = 0, warn = 1, alert = 2 };

// The disk monitor's answer; none where there is no disk monitor.
struct TrayDisk {
    bool isLow = false;
    qint64 available = 0; // bytes
    friend bool operator==(const TrayDisk &, const TrayDisk &) = default;
};

// The leak scanner's answer; none where there is no leak scanner (its entry stays disabled).
struct TrayScan {
    bool isScanning = false;
    bool hasAccess = false;
    friend bool operator==(const TrayScan &, const TrayScan &) = default;
};

struct TrayState {
    int alertCount = 0;
    int warnCount = 0;
    int suggestionCount = 0;
    bool locked = false;
    std::optional<TrayDisk> disk;
    std::optional<TrayScan> scan;
    friend bool operator==(const TrayState &, const TrayState &) = default;
};

enum class TrayAction {
    QuickSaveFromClipboard,
    GeneratePassword,
    OpenMainWindow,
    FirstSeparator,
    Exposed,
    Unsaved,
    LowDisk,
    Scan,
    SecondSeparator,
    Lock,
    Quit,
};

struct TrayEntry {
    TrayAction action;
    QString text;            // empty for a separator
    bool visible = true;
    bool enabled = true;
    bool separator = false;
    QString shortcut;        // shown beside the text ("Ctrl+Q"), portable key sequence text
    friend bool operator==(const TrayEntry &, const TrayEntry &) = default;
};

namespace TrayMenu {

// The global hot key as the first entry names it.
inline constexpr const char *hotKeyText = "Ctrl+Alt+K";

StatusLevel level(const TrayState &state);
// The level's label (tooltip and accessible name), in the chosen language.
QString label(StatusLevel level);
// Every entry, top to bottom, in the chosen language; `locale` formats the free space.
QList<TrayEntry> entries(const TrayState &state, const QLocale &locale);

} // namespace TrayMenu
