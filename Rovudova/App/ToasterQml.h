#pragma once

#include "App/AppServices.h"
#include "Core/Toaster.h"

#include <QJSEngine>
#include <QtQml/qqml.h>

// Toaster and its toasts in QML (the service itself is QtCore only). The singleton `Toaster`
// of the module Rovudova.App is the toaster of the installed AppServices.
struct ToastForeign {
    Q_GADGET
    QML_FOREIGN(Toast)
    QML_VALUE_TYPE(toast)
};

struct ToasterForeign {
    Q_GADGET
    QML_FOREIGN(Toaster)
    QML_NAMED_ELEMENT(Toaster)
    QML_SINGLETON
public:
    static Toaster *create(QQmlEngine *, QJSEngine *)
    {
        Toaster *toaster = &AppServices::current().toaster;
        QJSEngine::setObjectOwnership(toaster, QJSEngine::CppOwnership);
        return toaster;
    }
};
