/*
 * Ties the user's setting, the backend's grab and the action together. registerKey() installs the
 * handler before it asks for the key, and a press then travels from the backend through
 * handlePress() to the event loop.
 */
#include "Platform/HotKey/GlobalHotKey.h"

#include "Support/UserDefaults.h"

#include <QTimer>

GlobalHotKey::GlobalHotKey(UserDefaults &defaults, HotKeyBackend &backend, std::function<void()> action, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_backend(backend)
    , m_action(std::move(action))
{
}

void GlobalHotKey::registerKey()
{
    if (!m_defaults.boolOrDefault(QString::fromLatin1(settingKey), true))
        return;
    // A second registration would overwrite the first and lose what is needed to release it.
    if (m_ref)
        return;
    if (!m_handlerInstalled) {
        m_backend.installHandler([this] { handlePress(); });
        m_handlerInstalled = true;
    }
    // Stays empty when the backend refuses, so a later call gets past the check above.
    m_ref = m_backend.registerKey();
}

void GlobalHotKey::unregisterKey()
{
    if (m_ref)
        m_backend.unregisterKey(*m_ref);
    m_ref.reset();
}

void GlobalHotKey::handlePress()
{
    // Out of the event filter first: the quick save shows windows and reads the clipboard.
    QTimer::singleShot(0, this, [this] { m_action(); });
}
