#pragma once

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;

// The answer of one dialog window: the QML side calls finish() once, with the chosen file or
// folder, or an empty address for a cancel.
class DialogAnswer final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void finish(const QUrl &chosen);
Q_SIGNALS:
    void finished(const QString &path);
};

// A QtQuick.Dialogs dialog inside a window of its own: the services ask for a dialog whether
// or not a screen is open. The QML file is a Window with the property "answer" (the
// DialogAnswer it calls once) and the function present(); closing the window cancels.
class DialogWindow {
public:
    explicit DialogWindow(QUrl qml);
    ~DialogWindow();

    // The window with its properties set, not shown yet. Null when the QML cannot be loaded or
    // the program has no graphical session.
    QQuickWindow *create(QVariantMap properties, DialogAnswer &answer);

    // Shows the window (its function present()).
    static void present(QQuickWindow *window);
    // Waits for the answer of a window shown, then lets the window go: the path, or none for a
    // cancel.
    static QCoro::Task<std::optional<QString>> answer(QQuickWindow *window, DialogAnswer *answer);
    // Both, for a window that may be null (none at once).
    static QCoro::Task<std::optional<QString>> run(QQuickWindow *window, DialogAnswer *answer);

private:
    QUrl m_qml;
    std::unique_ptr<QQmlEngine> m_engine;
};
