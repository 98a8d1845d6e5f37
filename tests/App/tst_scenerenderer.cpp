// The renderer's choice: the software renderer unless the environment names one, so that a
// user's QT_QUICK_BACKEND or QSG_RHI_BACKEND is never overridden by the application.

#include "App/SceneRenderer.h"

#include <QTest>

// Each row is a list of "NAME=value" words from which a fresh environment is built, and
// isLeftToTheApplication() is asked about that environment.
class TestSceneRenderer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void environmentWins_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<bool>("leftToTheApplication");
        QTest::newRow("nothing set") << QStringList{} << true;
        // An empty value counts as unset, so the choice stays with the application.
        QTest::newRow("set but empty") << QStringList{"QT_QUICK_BACKEND=", "QSG_RHI_BACKEND="} << true;
        QTest::newRow("unrelated Qt variables") << QStringList{"QSG_RENDER_LOOP=threaded", "QT_QPA_PLATFORM=xcb"} << true;
        QTest::newRow("software asked for") << QStringList{"QT_QUICK_BACKEND=software"} << false;
        // Naming "rhi" is a choice too, just as "software" is.
        QTest::newRow("the default scene graph asked for") << QStringList{"QT_QUICK_BACKEND=rhi"} << false;
        QTest::newRow("OpenGL asked for") << QStringList{"QSG_RHI_BACKEND=opengl"} << false;
        QTest::newRow("Vulkan asked for, the other empty") << QStringList{"QT_QUICK_BACKEND=", "QSG_RHI_BACKEND=vulkan"} << false;
    }
    void environmentWins()
    {
        QFETCH(QStringList, variables);
        QFETCH(bool, leftToTheApplication);
        // Starts empty and takes nothing from the process, so variables set where the test runs
        // cannot change a row.
        QProcessEnvironment environment;
        // Splits at the first "=": "QT_QUICK_BACKEND=" gives that name with an empty value, still
        // inserted.
        for (const QString &variable : variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        QCOMPARE(SceneRenderer::isLeftToTheApplication(environment), leftToTheApplication);
    }
};

QTEST_GUILESS_MAIN(TestSceneRenderer)
#include "tst_scenerenderer.moc"
