#include "App/MainWindow.h"

#include "App/ShellLog.h"
#include "Support/Logging.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcShell, "com.zureriziv.rovudova.shell", QtInfoMsg)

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

void MainWindow::afterNextFrame(QObject *context, std::function<void()> work)
{
    QQuickWindow *window = m_window;
    if (!window || !window->isExposed()) {
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
        return;
    }
    // The signals come from the render thread where there is one, which may be drawing an
    // earlier frame right now: the frame that counts is the first one synchronised with the
    // scene from here on. `work` runs once, after that frame or when the window goes first.
    struct Pending {
        QMutex mutex;
        bool synchronised = false;
        std::function<void()> work;
        QMetaObject::Connection synchronising, swapped, destroyed;
        // Any thread: the work itself runs in the main thread's event loop.
        void post(const QPointer<QObject> &context)
        {
            QMutexLocker locker(&mutex);
            QObject::disconnect(synchronising);
            QObject::disconnect(swapped);
            QObject::disconnect(destroyed);
            if (work) {
                QMetaObject::invokeMethod(QCoreApplication::instance(), [context, work = std::exchange(work, {})] {
                    if (context)
                        work();
                }, Qt::QueuedConnection);
            }
        }
    };
    auto pending = std::make_shared<Pending>();
    pending->work = std::move(work);
    const QPointer<QObject> target(context);
    QMutexLocker locker(&pending->mutex);
    pending->synchronising = connect(window, &QQuickWindow::afterSynchronizing, window, [pending] {
        QMutexLocker locker(&pending->mutex);
        pending->synchronised = true;
    }, Qt::DirectConnection);
    pending->swapped = connect(window, &QQuickWindow::frameSwapped, window, [pending, target] {
        bool synchronised = false;
        {
            QMutexLocker locker(&pending->mutex);
            synchronised = pending->synchronised;
        }
        if (synchronised)
            pending->post(target);
    }, Qt::DirectConnection);
    pending->destroyed = connect(window, &QObject::destroyed, context, [pending, target] { pending->post(target); });
    locker.unlock();
    window->update();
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
        qCDebug(lcShell) << "the main window closes";
        m_window->deleteLater();
        m_window.clear();
        Q_EMIT closed();
    }
    return QObject::eventFilter(watched, event);
}
