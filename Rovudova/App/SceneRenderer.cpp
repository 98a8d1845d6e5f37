#include "App/SceneRenderer.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

namespace SceneRenderer {

bool isLeftToTheApplication(const QProcessEnvironment &environment)
{
    for (const QLatin1String variable : {QLatin1String("QT_QUICK_BACKEND"), QLatin1String("QSG_RHI_BACKEND")}) {
        if (!environment.value(variable).isEmpty())
            return false;
    }
    return true;
}

void choose(const QProcessEnvironment &environment)
{
    // A renderer set in code wins over QT_QUICK_BACKEND in Qt: it is set only when the
    // environment names none.
    if (isLeftToTheApplication(environment))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace SceneRenderer
