#pragma once

#include "Platform/HotKey/HotKeyBackend.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

// Ctrl+Alt+K for the whole X11 desktop: a passive grab of K on the root window with Control
// and Alt, also with NumLock, CapsLock and both held (a grab matches its modifiers exactly).
// The grabs are checked requests: a combination that another client holds fails with an
// error that comes back here instead of going to the toolkit, nothing stays half grabbed,
// and the process goes on. The handler is a native event filter that acts only on a press
// of exactly that key with exactly those modifiers (lock keys aside).
class X11HotKeyBackend final : public HotKeyBackend, private QAbstractNativeEventFilter {
public:
    X11HotKeyBackend(xcb_connection_t *connection, xcb_window_t root);
    ~X11HotKeyBackend() override;

    void installHandler(std::function<void()> onPress) override;
    std::optional<HotKeyRegistration> registerKey() override;
    void unregisterKey(const HotKeyRegistration &registration) override;

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // The key codes of K and the modifier bit of NumLock, read from the server now.
    void readKeyboard();

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    std::function<void()> m_onPress;
    bool m_installed = false;
    QList<xcb_keycode_t> m_keys;
    quint16 m_numLock = XCB_MOD_MASK_2;
};
