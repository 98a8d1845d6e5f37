#include "App/MainWindow.h"

#include "Support/Logging.h"

#include <QEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

MainWindow::MainWindow(QQmlEngine &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

MainWindow::~MainWindow() { delete m_window; }

QObject *MainWindow::root() const
{
    return m_window ? m_window->property("root").value<QObject *>() : nullptr;
}

QQuickWindow *MainWindow::build()
{
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Rovudova/App/MainWindow.qml")));
    QObject *object = component.create();
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qCCritical(lcUi) << "the main window cannot be built:" << component.errorString();
        delete object;
        return nullptr;
    }
    connect(window, &QQuickWindow::frameSwapped, this, &MainWindow::firstFrame, Qt::SingleShotConnection);
    window->installEventFilter(this);
    return window;
}

bool MainWindow::open()
{
    if (!m_window) {
        m_window = build();
        if (!m_window)
            return false;
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    return true;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == m_window && event->isAccepted()) {
        // Everything the window holds goes with it; a later open() starts afresh.
        m_window->deleteLater();
        m_window.clear();
        Q_EMIT closed();
    }
    return QObject::eventFilter(watched, event);
}
