#pragma once

#include <memory>

class MainWindow;
class QGuiApplication;
class QQmlEngine;
struct AppServices;

// What a program needs to show the application's window, the same for the application and
// the UI test host: a QML engine set up for the design system, the services installed for
// the views, the lock followed by the vault store and by the application's state, and the
// main window.
class AppWindowHost {
public:
    // `services` (installed here) and `app` must outlive the host.
    AppWindowHost(QGuiApplication &app, AppServices &services);
    ~AppWindowHost();

    QQmlEngine &engine() { return *m_engine; }
    MainWindow &mainWindow() { return *m_window; }

private:
    AppServices &m_services;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<MainWindow> m_window;
};
