#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Placeholders in QML: the text is looked up with qsTr() (so `make translations` collects it),
// then filled by the same one-pass filler as Tr::text in C++:
//   text: L10n.fill(qsTr("Đã vào nhóm %@"), [team.name])
// A text whose own ** marks are bold goes through styled() into a CYMarkedText.
class L10nQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString fill(const QString &format, const QVariantList &args = {}) const;
    // MarkedText::styledText: the format's own ** bold, the values always literal.
    Q_INVOKABLE QString styled(const QString &format, const QVariantList &args = {}) const;
};
