/*
 * Picks the hot key backend from the platform the application runs on. An X11 connection with at
 * least one screen gets real grabs; everything else gets a backend that registers nothing.
 */
#include "Platform/HotKey/HotKeyBackend.h"

#include "Platform/HotKey/X11HotKeyBackend.h"
#include "Support/Logging.h"

#include <QGuiApplication>

std::optional<HotKeyRegistration> NoHotKeyBackend::registerKey()
{
    qCInfo(lcApp) << "no global hot key on this desktop (not X11): the desktop entry's quick-save action stands in";
    return std::nullopt;
}

std::unique_ptr<HotKeyBackend> HotKeyBackend::forThisDesktop()
{
    // Null without a QGuiApplication or on another platform, so the application object must exist
    // before this is called.
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        xcb_connection_t *connection = x11->connection();
        if (connection) {
            const xcb_setup_t *setup = xcb_get_setup(connection);
            const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
            // The iterator starts at the first screen, whose root window takes the grabs; with
            // none left its data must not be read.
            if (screen.rem > 0)
                return std::make_unique<X11HotKeyBackend>(connection, screen.data->root);
        }
    }
    return std::make_unique<NoHotKeyBackend>();
}
