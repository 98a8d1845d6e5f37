/*
 * Talks to the X server through Qt's own xcb connection, to keep a window on every workspace and
 * to find out whether a compositor runs. Both functions first ask Qt for that connection and
 * return early when there is none. Names become atoms through atom(), and a request that needs a
 * reply blocks until the server answers.
 */
#include "Suggestions/Panel/X11WindowState.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name), nullptr);
    // A failed request gives XCB_ATOM_NONE, which callers must check before using the value.
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

} // namespace

namespace X11WindowState {

void setSticky(QWindow &window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(connection, "_NET_WM_STATE_STICKY");
    if (state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE)
        return;

    // Added to what the property holds already: Qt keeps its own states (above others) there.
    std::vector<xcb_atom_t> atoms;
    // The write below replaces the whole property, so the present list is read first. The length
    // 1024 counts 32-bit units, which is room for 1024 atoms.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, false, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The value length is in bytes: 8 bytes make 2 atoms.
        atoms.assign(data, data + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
    }
    std::free(reply);
    if (std::find(atoms.begin(), atoms.end(), sticky) == atoms.end())
        atoms.push_back(sticky);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());

    // Once a window is mapped, state changes are requested from the window manager by a message to
    // the root window. data32[2] stays zero because only one state is changed.
    if (window.isVisible()) {
        // _NET_WM_STATE_ADD from a normal application, as the window manager expects.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = 1;
        event.data.data32[1] = sticky;
        event.data.data32[3] = 1;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_send_event(connection, false, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    }
    // xcb buffers requests; without the flush they could wait until something else sends them.
    xcb_flush(connection);
}

bool hasCompositor()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return true;
    // The screen of DISPLAY (":0.1" is screen 1), the one Qt opens.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dot = display.lastIndexOf('.');
    // A dot counts only after the last colon: ":0.1" gives 1, while ":0" and "box.lan:0" give 0.
    const int screen = dot > display.lastIndexOf(':') ? display.mid(dot + 1).toInt() : 0;
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t selection = atom(connection, QByteArray("_NET_WM_CM_S" + QByteArray::number(screen)).constData());
    if (selection == XCB_ATOM_NONE)
        return true;
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    // A failed query counts as a running compositor, so the caller does not cut the window.
    const bool owned = !reply || reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

} // namespace X11WindowState
