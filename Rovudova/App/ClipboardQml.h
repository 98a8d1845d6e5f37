#pragma once

#include "App/AppServices.h"
#include "Platform/Clipboard/Clipboard.h"

#include <QJSEngine>
#include <QtQml/qqml.h>

// The installed services' Clipboard as the QML singleton `Clipboard` of Rovudova.App: copy(text) for a
// secret (marked, cleared later), copyPlain(text) for a text that holds none, clearsAt for a
// countdown.
struct ClipboardForeign {
    Q_GADGET
    QML_FOREIGN(Clipboard)
    QML_NAMED_ELEMENT(Clipboard)
    QML_SINGLETON
public:
    static Clipboard *create(QQmlEngine *, QJSEngine *)
    {
        Clipboard *clipboard = &AppServices::current().clipboard;
        QJSEngine::setObjectOwnership(clipboard, QJSEngine::CppOwnership);
        return clipboard;
    }
};
