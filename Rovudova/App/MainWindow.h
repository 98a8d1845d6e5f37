#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>

class QQmlEngine;
class QQuickWindow;

// The main window "main" and its life: open() builds it (or brings the one there forward),
// closing it destroys it with all its content, and the next open() builds a new one, whose
// root view runs its launch task again.
class MainWindow final : public QObject {
    Q_OBJECT
public:
    // `engine` is set up for the design system and outlives this object.
    explicit MainWindow(QQmlEngine &engine, QObject *parent = nullptr);
    ~MainWindow() override;

    // Shows the window, building it when there is none, and asks the desktop to raise and
    // activate it (a desktop may refuse the activation). False when it cannot be built.
    bool open();
    bool isOpen() const { return !m_window.isNull(); }
    QQuickWindow *window() const { return m_window; }
    // The window's root view (AppRootView), while the window is open.
    QObject *root() const;
    // Runs `work` on the main thread once the window has drawn a frame of what it shows now,
    // or in a later turn of the event loop where no frame is coming (no window, or one the
    // desktop does not show); dropped with `context`. What can follow a change the user waits
    // for (the list after an unlock) waits for it here instead of holding that frame up.
    void afterNextFrame(QObject *context, std::function<void()> work);

Q_SIGNALS:
    // A window was built and drew its first frame.
    void firstFrame();
    // The user closed the window; it is being destroyed.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickWindow *build();

    QQmlEngine &m_engine;
    QPointer<QQuickWindow> m_window;
};
