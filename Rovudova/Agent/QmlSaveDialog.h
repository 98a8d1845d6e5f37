#pragma once

#include "SaveDialog.h"

#include <QObject>
#include <QUrl>

#include <memory>

class QQmlEngine;
class QQuickWindow;

// The answer of one dialog: the QML side calls finish() once, with the chosen file or an
// empty address for a cancel.
class SaveDialogAnswer final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void finish(const QUrl &file);
Q_SIGNALS:
    void finished(const QString &path);
};

// Shows a QtQuick.Dialogs file dialog in a window of its own (SaveFileDialog.qml): the
// services ask for it whether or not a screen is open. Closing the window cancels.
class QmlSaveDialog final : public SaveDialog {
public:
    QmlSaveDialog();
    ~QmlSaveDialog() override;

    QCoro::Task<std::optional<QString>> chooseFile(SaveDialogRequest request) override;

    // The dialog's window for a request, not shown yet; tests drive it offscreen. Null when
    // the QML cannot be loaded or the program has no graphical session.
    QQuickWindow *createWindow(const SaveDialogRequest &request, SaveDialogAnswer &answer);

private:
    std::unique_ptr<QQmlEngine> m_engine;
};
