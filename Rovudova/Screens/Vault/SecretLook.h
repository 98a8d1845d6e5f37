#pragma once

#include "Model/SecretKind.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Clock;
class VaultQueries;
struct Secret;

// How a stored key is drawn in a row or a tile: its tile (card style, monogram or symbol),
// the line under its name, its health badge and its team chip. Pure rules over the secret and
// the store's teams; the QML views only lay them out.
namespace SecretLook {

// The tile of a kind and a service: a provider of the catalogue (other than ssh, whose keys
// read better as a terminal) gives the first character of its name; otherwise the kind's
// symbol stands alone. `style` is a CYCardStyle.
struct Tile {
    int style = 0;
    QString monogram;
    QString symbol;
    friend bool operator==(const Tile &, const Tile &) = default;
};
Tile tile(SecretKind kind, const QString &service);

// The environment name, else the masked value: never the value itself.
QString subtitle(const Secret &secret);

// What a row shows of a secret, as QML reads it: id, name, kind (raw), service, favorite,
// team (the chip's team name, "" when the team is not known here), subtitle, health and
// healthLabel. Holds no value.
QVariantMap row(const Secret &secret, const VaultQueries &vault, const Clock &clock);

} // namespace SecretLook

// The rules above for QML (singleton `SecretLook` of Rovudova.Screens.Vault).
class SecretLookQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SecretLook)
    QML_SINGLETON
public:
    using QObject::QObject;

    // { style, monogram, symbol } of a kind's raw value and a service.
    Q_INVOKABLE static QVariantMap tile(const QString &kind, const QString &service);
    // The dot of a health level, in the appearance asked for.
    Q_INVOKABLE static QColor healthColor(int level, bool dark);
};
