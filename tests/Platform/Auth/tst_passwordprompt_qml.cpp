#include "Platform/Auth/QmlPromptPresenter.h"

#include <QQmlEngine>
#include <QtQuickTest>

// Qt Quick tests of the password prompt: every tst_*.qml in qml/ runs with an engine set up
// as the application's prompt window has it.
class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) { QmlPromptPresenter::setUpEngine(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_passwordprompt_qml, Setup)
#include "tst_passwordprompt_qml.moc"
