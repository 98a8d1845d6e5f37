// The suggestion panel's window on a real X server (a private Xvfb): showing a card and
// clicking it leaves the keyboard focus with the window that had it, and the window asks to
// be on every workspace (_NET_WM_STATE_STICKY). Clicks are real X events made by xdotool.

#include "../XBarrier.h"
#include "../XvfbServer.h"
#include "Core/AppLanguage.h"
#include "DesignSystem/Appearance.h"
#include "Platform/Appearance/FakeColorScheme.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Suggestions/Panel/SuggestionWindow.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/UserDefaults.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

XvfbServer *server = nullptr;

xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t inputFocus()
{
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return focus;
}

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), false, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

QList<xcb_atom_t> windowStates(xcb_window_t window)
{
    QList<xcb_atom_t> atoms;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), false, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)); ++i)
            atoms.append(data[i]);
    }
    std::free(reply);
    return atoms;
}

// A real click at a point of the screen, made by another X client.
bool clickAt(const QPoint &point)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(server->environment());
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                                              QStringLiteral("click"), QStringLiteral("1")});
    // This process answers the server while xdotool runs.
    return QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000) && xdotool.exitCode() == 0;
}

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The panel and its window over throwaway settings, in the desktop's light scheme.
struct PanelWindow {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    FakeSystemSounds sounds;
    FakeColorScheme desktop{ColorScheme::Light};
    Appearance appearance{desktop};
    SuggestionPanel panel{SuggestionPanel::Services{defaults, sounds}, std::make_unique<FakeOneShotTimer>()};
    LanguageSwitcher language;
    SuggestionWindow suggestions{panel, appearance, language};
};

class UserWindow final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

class TestSuggestionWindowX11 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The card keeps clear of the main window: the first free corner of the screen's area.
    void placementKeepsClearOfTheMainWindow_data()
    {
        QTest::addColumn<QRect>("window"); // null: no window shown
        QTest::addColumn<QPoint>("at");
        // A 1920 × 1040 area under a 40 px panel; a card of 328 × 150.
        QTest::newRow("no window") << QRect() << QPoint(1576, 52);
        QTest::newRow("window on the left") << QRect(0, 40, 1200, 800) << QPoint(1576, 52);
        QTest::newRow("window at the top right") << QRect(900, 40, 1020, 700) << QPoint(1576, 918);
        QTest::newRow("window on the right, full height") << QRect(1000, 40, 920, 1040) << QPoint(16, 52);
        QTest::newRow("maximised") << QRect(0, 40, 1920, 1040) << QPoint(1576, 918);
    }

    void placementKeepsClearOfTheMainWindow()
    {
        QFETCH(QRect, window);
        QFETCH(QPoint, at);
        const QRect placed = SuggestionWindow::placement(QRect(0, 40, 1920, 1040), QSize(328, 150),
                                                         window.isNull() ? std::nullopt : std::optional<QRect>(window));
        QCOMPARE(placed.topLeft(), at);
        QCOMPARE(placed.size(), QSize(328, 150));
    }

    void clickingTheCardLeavesTheFocusAndTheWindowIsSticky()
    {
        PanelWindow f;
        SuggestionPanel &panel = f.panel;
        SuggestionWindow &suggestions = f.suggestions;

        // The window the user works in, with the keyboard focus.
        UserWindow user;
        user.setGeometry(100, 300, 400, 300);
        user.show();
        QVERIFY(QTest::qWaitForWindowExposed(&user));
        user.requestActivate();
        const auto userId = xcb_window_t(user.winId());
        QTRY_COMPARE(inputFocus(), userId);

        panel.showExposure({QStringLiteral("OPENAI_API_KEY")}, {QStringLiteral("zsh")});
        QQuickWindow *card = suggestions.window();
        QVERIFY(card);
        QVERIFY(QTest::qWaitForWindowExposed(card));
        QTRY_COMPARE(card->property("cardOpacity").toDouble(), 1.0);
        QCOMPARE(inputFocus(), userId);

        QVERIFY(windowStates(xcb_window_t(card->winId())).contains(atom("_NET_WM_STATE_STICKY")));

        // On the card where no button is: the card stays, and so does the focus.
        const QPoint title = card->mapToGlobal(QPoint(80, 22));
        QVERIFY(clickAt(title));
        // The click handled here, and what it set off: a focus change would have been asked.
        QVERIFY(XBarrier().passAndWait());
        QCOMPARE(inputFocus(), userId);
        QCOMPARE(QGuiApplication::focusWindow(), &user);
        QVERIFY(panel.isVisible());

        // A button: the panel hides and the focus still stays.
        QQuickItem *close = findItem(card->contentItem(), QStringLiteral("closeButton"));
        QVERIFY(close);
        QVERIFY(clickAt(close->mapToGlobal(QPointF(close->width() / 2, close->height() / 2)).toPoint()));
        QTRY_VERIFY(!panel.isVisible());
        QCOMPARE(inputFocus(), userId);

        // Shown again after a hiding, the window is mapped again and sticky again.
        QTRY_VERIFY(!card->isVisible());
        panel.showDiskLow(1'000'000'000);
        QVERIFY(QTest::qWaitForWindowExposed(card));
        QVERIFY(windowStates(xcb_window_t(card->winId())).contains(atom("_NET_WM_STATE_STICKY")));
        QCOMPARE(inputFocus(), userId);
    }

    // Xvfb runs no compositing manager: the window is cut to the card's rounded fill, so no
    // black box shows around it. Once a compositing manager holds its selection, the next card
    // is shown uncut, its margin and corners left transparent.
    void cutToTheCardWithoutACompositor()
    {
        PanelWindow f;
        SuggestionPanel &panel = f.panel;
        SuggestionWindow &suggestions = f.suggestions;

        panel.showDiskLow(1'000'000'000);
        QQuickWindow *card = suggestions.window();
        QVERIFY(card);
        QVERIFY(QTest::qWaitForWindowExposed(card));
        const QRegion cut = card->mask();
        const int w = card->width();
        const int h = card->height();
        QVERIFY(h > 40);
        for (const QPoint outside : {QPoint(1, 1), QPoint(6, 6), QPoint(w - 6, h - 6), QPoint(w / 2, 2)})
            QVERIFY2(!cut.contains(outside), qPrintable(QStringLiteral("%1,%2").arg(outside.x()).arg(outside.y())));
        for (const QPoint inside : {QPoint(w / 2, 6), QPoint(w / 2, h / 2), QPoint(20, 20), QPoint(w - 20, h - 20)})
            QVERIFY2(cut.contains(inside), qPrintable(QStringLiteral("%1,%2").arg(inside.x()).arg(inside.y())));

        // A compositing manager starts: it owns _NET_WM_CM_S0.
        xcb_connection_t *x = connection();
        const xcb_window_t manager = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, manager, xcb_setup_roots_iterator(xcb_get_setup(x)).data->root, 0, 0,
                          1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(x, manager, atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        xcb_flush(x);
        panel.showExposure({QStringLiteral("OPENAI_API_KEY")}, {QStringLiteral("zsh")});
        QVERIFY(card->mask().isEmpty());
        xcb_destroy_window(x, manager);
        xcb_flush(x);
    }
};

int main(int argc, char *argv[])
{
    XvfbServer x;
    if (!x.start()) {
        std::fprintf(stderr, "tst_suggestionwindow_x11: no X server: %s\n", qPrintable(x.error()));
        return 1;
    }
    x.useInThisProcess();
    server = &x;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    TestSuggestionWindowX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_suggestionwindow_x11.moc"
