#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// A key combination held for the whole desktop, as GlobalHotKey uses it: one handler for the
// presses, installed once and kept, and a registration that can be made and given back. The
// combination is fixed by the backend (Ctrl+Alt+K on X11).
//
//   X11HotKeyBackend   a passive grab on the root window through xcb (X11HotKeyBackend.h)
//   NoHotKeyBackend    where the desktop offers no grab: registering logs and holds nothing
//   FakeHotKeyBackend  for tests: records calls, presses on demand
struct HotKeyRegistration {
    // What the backend needs to give the registration back.
    QList<quint32> grabs;
    friend bool operator==(const HotKeyRegistration &, const HotKeyRegistration &) = default;
};

class HotKeyBackend {
public:
    virtual ~HotKeyBackend() = default;

    // Calls `onPress` on the main thread for every press of the combination while it is
    // registered. Called at most once.
    virtual void installHandler(std::function<void()> onPress) = 0;
    // None when the combination cannot be had (another program holds it, no such key); the
    // reason is logged.
    virtual std::optional<HotKeyRegistration> registerKey() = 0;
    virtual void unregisterKey(const HotKeyRegistration &registration) = 0;

    // The backend for the running application: the X11 one on an X11 session, else none.
    static std::unique_ptr<HotKeyBackend> forThisDesktop();
};

class NoHotKeyBackend final : public HotKeyBackend {
public:
    void installHandler(std::function<void()>) override {}
    std::optional<HotKeyRegistration> registerKey() override;
    void unregisterKey(const HotKeyRegistration &) override {}
};

class FakeHotKeyBackend final : public HotKeyBackend {
public:
    int handlersInstalled = 0;
    int registrations = 0;
    int unregistrations = 0;
    bool refuse = false;
    bool registered = false;

    void installHandler(std::function<void()> onPress) override
    {
        ++handlersInstalled;
        m_onPress = std::move(onPress);
    }
    std::optional<HotKeyRegistration> registerKey() override
    {
        if (refuse)
            return std::nullopt;
        ++registrations;
        registered = true;
        return HotKeyRegistration{{quint32(registrations)}};
    }
    void unregisterKey(const HotKeyRegistration &) override
    {
        ++unregistrations;
        registered = false;
    }
    // The user presses the combination; nothing happens while it is not registered.
    void press()
    {
        if (registered && m_onPress)
            m_onPress();
    }

private:
    std::function<void()> m_onPress;
};
