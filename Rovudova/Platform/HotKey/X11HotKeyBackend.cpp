/*
 * Grabs the key combination on the X11 root window and recognises its presses in Qt's native event
 * stream. registerKey() reads the keyboard layout, sends the grabs and keeps them only if the
 * server accepts every one. The key codes and NumLock bit found there are also what
 * nativeEventFilter() compares with, so both sides must use the same values.
 */
#include "Platform/HotKey/X11HotKeyBackend.h"

#include "Support/Logging.h"

#include <QCoreApplication>

#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

// Keysyms name symbols, not physical keys; readKeyboard() looks up the key codes that carry them.
constexpr xcb_keysym_t keysymK = 0x006b;      // XK_k
constexpr xcb_keysym_t keysymNumLock = 0xff7f; // XK_Num_Lock
constexpr quint16 combination = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
// The modifier bits of a key event's state (the rest are pointer buttons).
constexpr quint16 modifierBits = 0x00ff;

// A grab is kept as key code << 16 | modifiers.
quint32 grabOf(xcb_keycode_t key, quint16 modifiers) { return quint32(key) << 16 | modifiers; }

} // namespace

X11HotKeyBackend::X11HotKeyBackend(xcb_connection_t *connection, xcb_window_t root)
    : m_connection(connection)
    , m_root(root)
{
}

X11HotKeyBackend::~X11HotKeyBackend()
{
    // The application object may be gone before the backend, and then there is no filter list to
    // leave.
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11HotKeyBackend::installHandler(std::function<void()> onPress)
{
    m_onPress = std::move(onPress);
    // A repeated call only swaps the callback; the filter is installed once.
    if (m_installed)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_installed = true;
}

void X11HotKeyBackend::readKeyboard()
{
    // Cleared first, so that a failure below leaves no key codes from an earlier layout and
    // registerKey() gives up.
    m_keys.clear();
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    if (!symbols)
        return;
    if (xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysymK)) {
        // One symbol can sit on several keys; the list ends with XCB_NO_SYMBOL and belongs to the
        // caller, hence the free().
        for (xcb_keycode_t *code = codes; *code != XCB_NO_SYMBOL; ++code)
            m_keys.append(*code);
        std::free(codes);
    }
    QList<xcb_keycode_t> numLockKeys;
    if (xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysymNumLock)) {
        for (xcb_keycode_t *code = codes; *code != XCB_NO_SYMBOL; ++code)
            numLockKeys.append(*code);
        std::free(codes);
    }
    xcb_key_symbols_free(symbols);

    // NumLock's modifier is whichever of the eight holds its key; Mod2 almost everywhere.
    xcb_get_modifier_mapping_reply_t *mapping =
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    // Without a mapping the NumLock bit keeps its last value, Mod2 at the start.
    if (!mapping)
        return;
    const xcb_keycode_t *keys = xcb_get_modifier_mapping_keycodes(mapping);
    const int perModifier = mapping->keycodes_per_modifier;
    // The reply is a flat table with perModifier slots for each modifier. With 4 slots, Mod2
    // (index 4) owns entries 16 to 19, and a NumLock key there gives 1 << 4 = 0x10.
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (numLockKeys.contains(keys[modifier * perModifier + i]))
                m_numLock = quint16(1u << modifier);
        }
    }
    std::free(mapping);
}

std::optional<HotKeyRegistration> X11HotKeyBackend::registerKey()
{
    readKeyboard();
    if (m_keys.isEmpty()) {
        qCWarning(lcApp) << "global hot key Ctrl+Alt+K not registered: the keyboard has no K";
        return std::nullopt;
    }
    // The lock keys count as modifiers to the server. With NumLock on Mod2 the four masks are
    // 0x0c, 0x1c, 0x0e and 0x1e.
    const quint16 variants[] = {combination, quint16(combination | m_numLock), quint16(combination | XCB_MOD_MASK_LOCK),
                                quint16(combination | m_numLock | XCB_MOD_MASK_LOCK)};
    // All requests go out before the first reply is awaited; the cookies link each answer to its
    // grab.
    QList<std::pair<quint32, xcb_void_cookie_t>> pending;
    for (const xcb_keycode_t key : std::as_const(m_keys)) {
        for (const quint16 modifiers : variants) {
            // owner_events 0: the press is reported on the root window also while one of our
            // own windows has the focus, so the filter below knows it for the grab's.
            pending.append({grabOf(key, modifiers),
                            xcb_grab_key_checked(m_connection, 0, m_root, modifiers, key, XCB_GRAB_MODE_ASYNC,
                                                 XCB_GRAB_MODE_ASYNC)});
        }
    }
    HotKeyRegistration registration;
    bool refused = false;
    for (const auto &[grab, cookie] : pending) {
        // Waits for the server's verdict on this one request; null means the grab was granted. The
        // error is allocated by xcb and must be freed here.
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            refused = true;
            std::free(error);
        } else {
            registration.grabs.append(grab);
        }
    }
    // One refusal undoes the whole set: otherwise the key would work or not depending on the state
    // of the lock keys.
    if (refused) {
        unregisterKey(registration);
        qCWarning(lcApp) << "global hot key Ctrl+Alt+K not registered: another program holds it";
        return std::nullopt;
    }
    return registration;
}

void X11HotKeyBackend::unregisterKey(const HotKeyRegistration &registration)
{
    // Works from the stored grabs and not from m_keys or m_numLock, which may have been read anew
    // since.
    for (const quint32 grab : registration.grabs)
        xcb_ungrab_key(m_connection, xcb_keycode_t(grab >> 16), m_root, quint16(grab & 0xffff));
    // xcb only queues requests; without the flush the key could stay grabbed until something else
    // is sent.
    xcb_flush(m_connection);
}

bool X11HotKeyBackend::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_onPress)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event made by SendEvent, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // Drops the lock bits before comparing: with both locks on, 0x1e becomes 0x0c and matches.
    // Shift held as well gives 0x0d and does not.
    const quint16 modifiers = press->state & modifierBits & ~(m_numLock | XCB_MOD_MASK_LOCK);
    if (press->event != m_root || modifiers != combination || !m_keys.contains(press->detail))
        return false;
    m_onPress();
    // True ends the event's processing, so Qt does not deliver the press as ordinary input.
    return true;
}
