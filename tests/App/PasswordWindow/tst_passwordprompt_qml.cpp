#include "App/PasswordWindow/QmlPromptPresenter.h"
#include "DesignSystem/Appearance.h"
#include "Platform/Appearance/FakeColorScheme.h"

#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

// Qt Quick tests of the password prompt: every tst_*.qml in qml/ runs with an engine set up
// as the application's prompt window has it, its colours following a light desktop.
class Setup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        m_appearance = std::make_unique<Appearance>(m_desktop);
        Appearance::install(m_appearance.get());
    }
    void qmlEngineAvailable(QQmlEngine *engine) { QmlPromptPresenter::setUpEngine(*engine); }
    void cleanupTestCase() { m_appearance.reset(); }

private:
    FakeColorScheme m_desktop{ColorScheme::Light};
    std::unique_ptr<Appearance> m_appearance;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_passwordprompt_qml, Setup)
#include "tst_passwordprompt_qml.moc"
