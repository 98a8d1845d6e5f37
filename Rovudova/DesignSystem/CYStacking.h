#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The sibling order of items, which QML cannot set: layouts and positioners place children in
// that order, so an item made later can take its place among a Repeater's rows.
class CYStacking : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Puts `item` right after `sibling`; nothing when either is missing or they are not
    // siblings.
    Q_INVOKABLE void stackAfter(QQuickItem *item, QQuickItem *sibling) const
    {
        if (item && sibling && item != sibling && item->parentItem() && item->parentItem() == sibling->parentItem())
            item->stackAfter(sibling);
    }
};
