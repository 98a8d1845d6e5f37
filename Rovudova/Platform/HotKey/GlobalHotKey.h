#pragma once

#include "Platform/HotKey/HotKeyBackend.h"

#include <QObject>

#include <functional>
#include <optional>

class UserDefaults;

// Ctrl+Alt+K, pressed in any program, starts a quick save of the clipboard's text: the main
// window comes forward with the editor. Registered at start-up unless the "hotKeyOn" setting
// (true when missing) is off; the settings switch turns it off and on at run time (it stores
// the setting before it calls registerKey()).
//
// `ref` is the registration (none while not registered); the handler is installed on the
// first registerKey() that gets past the checks and stays for the life of the object. A
// press runs the action on a later turn of the event loop. Main thread only.
class GlobalHotKey final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *settingKey = "hotKeyOn";

    // `action` is what a press does (the router's quickSaveFromClipboard in the application).
    GlobalHotKey(UserDefaults &defaults, HotKeyBackend &backend, std::function<void()> action, QObject *parent = nullptr);

    // Nothing when the setting is off or the key is registered already. When the desktop
    // refuses the combination, stays unregistered: the next call tries again.
    void registerKey();
    // Gives the registration back; the handler stays.
    void unregisterKey();

    bool isRegistered() const { return m_ref.has_value(); }
    bool handlerInstalled() const { return m_handlerInstalled; }

    // What the handler does with a press.
    void handlePress();

private:
    UserDefaults &m_defaults;
    HotKeyBackend &m_backend;
    std::function<void()> m_action;
    std::optional<HotKeyRegistration> m_ref;
    bool m_handlerInstalled = false;
};
