#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class AppRouter;
class LanguageSwitcher;
class VaultStore;
struct AppServices;
struct SecretSuggestion;

// The unsaved-key list of the Safety tab: one row per pending suggestion of the vault store,
// in its order, rebuilt at every change of the suggestions (and of the language). "Lưu" asks
// the router for the editor with the value and the suggestion, and leaves the row: the store
// drops it once a key of that value is saved. Dismissing goes through the store, which
// remembers the value.
class UnsavedKeysModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("testStateName", "safety.unsaved")
    Q_PROPERTY(int count READ count NOTIFY changed)
    // "Key chưa lưu (<n>)".
    Q_PROPERTY(QString header READ header NOTIFY changed)
    // "Bỏ qua tất cả" from two rows on.
    Q_PROPERTY(bool showsDismissAll READ showsDismissAll NOTIFY changed)
    // { host, id (the value's fingerprint), title, masked, origin, letter, kind (raw), last }.
    // Never the value.
    Q_PROPERTY(QVariant rows READ rows NOTIFY changed)
public:
    struct Services {
        VaultStore &store;
        AppRouter &router;
        // The rows are made again at its switches; none: they are not.
        LanguageSwitcher *language = nullptr;
    };

    explicit UnsavedKeysModel(QObject *parent = nullptr);
    UnsavedKeysModel(AppServices &services, QObject *parent = nullptr);
    UnsavedKeysModel(Services services, QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    QString header() const;
    bool showsDismissAll() const { return m_rows.size() >= 2; }
    QVariant rows() const;
    // The ids of the rows as last built, in order: what "Bỏ qua tất cả" dismisses.
    QStringList ids() const;

    Q_INVOKABLE void save(const QString &id);
    Q_INVOKABLE void dismiss(const QString &id);
    // Dismisses the suggestions of these ids (the list as the view last drew it) in order; an
    // id no longer pending is passed over, and one that arrived since is left alone.
    Q_INVOKABLE void dismissAll(const QStringList &ids);

    // The rows by title, origin and value fingerprint (never the masked value).
    Q_INVOKABLE QVariantMap testState() const;

Q_SIGNALS:
    void changed();

private:
    void refresh();
    const SecretSuggestion *find(const QString &id) const;

    Services m_services;
    QList<SecretSuggestion> m_rows;
};
