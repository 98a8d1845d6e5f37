#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

struct AppServices;

// What a row of a stored key does: copy its value (with or without a toast), copy the line
// that lets an agent use it through `cy run`, and flip its favourite flag. Each takes the
// key's identity and works on the stored key as it is now, so the value never travels
// through QML and a key deleted in the meantime is left alone.
class SecretActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit SecretActions(QObject *parent = nullptr);
    SecretActions(AppServices &services, QObject *parent = nullptr);

    // The copy button: a concealed copy, the copy time, and a toast with the clearing delay.
    Q_INVOKABLE void copyWithToast(const QString &id);
    // The menu's "Sao chép": the same without the toast.
    Q_INVOKABLE void copyValue(const QString &id);
    // The command line holds no value: a plain copy, never cleared, no copy time, no toast.
    Q_INVOKABLE void copyRunCommand(const QString &id);
    Q_INVOKABLE void toggleFavorite(const QString &id);

private:
    bool copy(const QUuid &id);

    AppServices &m_services;
};
