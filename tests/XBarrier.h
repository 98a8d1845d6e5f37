#pragma once

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <utility>

// A point in this program's X event stream (the UI host's `xsync`, a test's own windows):
// `pass` sends the program a message through the X server and calls `reached` once the program
// handled it, then what the events before it set off on the event loop (a press's action runs
// on a later turn), and once the server carried out every request the program made meanwhile
// (taking a selection, say). The server hands a client its events in order, and they are
// handled in order, so by then every event the server sent before, a key press or a click
// included, has had its effect, also as other clients see it: a check that such an event did
// nothing may be made then. Input another client made counts once that client has ended
// (xdotool closes its display, which waits until the server carried out its requests).
class XBarrier final : public QAbstractNativeEventFilter {
public:
    XBarrier() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~XBarrier() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        if (m_window != XCB_NONE)
            xcb_destroy_window(m_connection, m_window);
    }

    // Passes the barrier from this thread: true once it was reached, false when it was not
    // within `timeout` milliseconds or there is no X server.
    bool passAndWait(int timeout = 10000)
    {
        bool reached = false;
        if (!pass([&reached] { reached = true; }))
            return false;
        const QDeadlineTimer deadline(timeout);
        while (!reached && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return reached;
    }

    // False when the host runs on no X server.
    bool pass(std::function<void()> reached)
    {
        if (!m_connection) {
            auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            if (!x11 || !x11->connection())
                return false;
            m_connection = x11->connection();
            const char name[] = "ROVUDOVA_TEST_BARRIER";
            xcb_intern_atom_reply_t *atom
                = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
            m_atom = atom ? atom->atom : XCB_ATOM_NONE;
            std::free(atom);
            // Unmapped and of this connection: a message sent to it with no event mask comes here.
            m_window = xcb_generate_id(m_connection);
            const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        m_waiting.append(std::move(reached));
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_window;
        event.type = m_atom;
        xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
        return true;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || m_waiting.isEmpty())
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        if (client->window != m_window || client->type != m_atom)
            return false;
        // After what the earlier events posted: posted calls run in the order they were made.
        // A round trip then: the server has carried out every request sent before its reply.
        QTimer::singleShot(0, &m_context, [connection = m_connection, reached = m_waiting.takeFirst()] {
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            reached();
        });
        return true;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    QList<std::function<void()>> m_waiting;
    // What is still posted goes with the barrier.
    QObject m_context;
};
