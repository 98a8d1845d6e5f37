#pragma once

#include "Screens/Safety/SecurityTipModel.h"
#include "Support/DateText.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AppRouter;
class MinuteTick;
class VaultStore;
struct AppServices;
struct Secret;

// The Safety tab's overview, derived afresh from the vault store's items at every change of
// the store (and of the language): the keys exposed, the keys due for rotation or expired
// followed by those that expire within the week (never sorted together), the safe count, the
// status hero and the groups of keys that share one value. Every list keeps the store's
// order. Nothing is kept between two derivations; "now" is the store's clock.
//
// Its one state of its own is the key whose rotate sheet is open (`rotating`). A press on a
// row opens the key in the vault tab through the router.
class SafetyModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The entry of the UI test host's state that testState() fills.
    Q_CLASSINFO("testStateName", "safety")
    Q_PROPERTY(QString heroTitle READ heroTitle NOTIFY changed)
    Q_PROPERTY(QString heroSubtitle READ heroSubtitle NOTIFY changed)
    // A CYCardStyle: Danger, Sand or Mint.
    Q_PROPERTY(int heroStyle READ heroStyle NOTIFY changed)
    // A BeChot mood: Proud or Worried.
    Q_PROPERTY(int heroMood READ heroMood NOTIFY changed)
    // The rows of the two key sections: { host (this model), id, name, kind, service,
    // subtitle, health }. Plain arrays for scripts (see HACKING.md).
    Q_PROPERTY(QVariant exposedRows READ exposedRows NOTIFY changed)
    Q_PROPERTY(QVariant rotateRows READ rotateRows NOTIFY changed)
    Q_PROPERTY(int exposedCount READ exposedCount NOTIFY changed)
    Q_PROPERTY(int rotateCount READ rotateCount NOTIFY changed)
    // No key is exposed, due, expired or expiring.
    Q_PROPERTY(bool allClear READ allClear NOTIFY changed)
    // One label per group of keys sharing a value: the names joined with " · ".
    Q_PROPERTY(QStringList duplicateLabels READ duplicateLabels NOTIFY changed)
    // The key whose rotate sheet is open; "" for none.
    Q_PROPERTY(QString rotating READ rotating WRITE setRotating NOTIFY rotatingChanged)
    // The tip banner's state, which lives as long as this screen.
    Q_PROPERTY(SecurityTipModel *tips READ tips CONSTANT)
public:
    struct Services {
        VaultStore &store;
        AppRouter &router;
        // The locale (empty: the interface's, read at each refresh) and time zone the row
        // dates are written in.
        QString locale;
        QTimeZone zone = QTimeZone::systemTimeZone();
        // An integer in [0, n) for the tips; none: the system's random source.
        std::function<int(int)> draw = {};
        // The rows' "expires in 3 days" move on with it; none: they do not.
        MinuteTick *minutes = nullptr;
    };

    struct Row {
        QUuid id;
        QString name;
        QString kind;
        QString service;
        QString subtitle;
        int health = 0;
    };

    // What one derivation gives.
    struct Overview {
        QList<Row> exposed;
        // The due and expired keys, then the expiring ones.
        QList<Row> rotate;
        int dueCount = 0;
        int safeCount = 0;
        int total = 0;
        QStringList duplicateLabels;
    };

    explicit SafetyModel(QObject *parent = nullptr);
    SafetyModel(Services services, QObject *parent = nullptr);
    SafetyModel(AppServices &services, QObject *parent = nullptr);

    // The derivation over the store's current items at the store clock's now.
    static Overview derive(const VaultStore &store, const QString &locale, const QTimeZone &zone);
    // A listed key's subtitle for its health (empty for a safe key): where it was seen, when it
    // expires (relative), or since when its rotation is due (the calendar date).
    static QString rowSubtitle(const Secret &secret, int health, const QDateTime &now, const QString &locale,
                               const QTimeZone &zone);

    const Overview &overview() const { return m_overview; }
    QString heroTitle() const;
    QString heroSubtitle() const;
    int heroStyle() const;
    int heroMood() const;
    QVariant exposedRows() const;
    QVariant rotateRows() const;
    int exposedCount() const { return int(m_overview.exposed.size()); }
    int rotateCount() const { return int(m_overview.rotate.size()); }
    int safeCount() const { return m_overview.safeCount; }
    bool allClear() const { return m_overview.exposed.isEmpty() && m_overview.rotate.isEmpty(); }
    QStringList duplicateLabels() const { return m_overview.duplicateLabels; }
    QString rotating() const;
    void setRotating(const QString &id);
    SecurityTipModel *tips() const { return m_tips; }

    // A press on a row: the key becomes the router's selection, then the vault tab opens.
    Q_INVOKABLE void openSecret(const QString &id);
    // The row's "Rotate": the sheet for that key; the router is left alone.
    Q_INVOKABLE void rotate(const QString &id) { setRotating(id); }
    // Derives everything again from the store.
    Q_INVOKABLE void refresh();

    // What the UI test host reports: the hero, the key names per section, the all-clear
    // bubble, the duplicate labels and the key of the open rotate sheet.
    Q_INVOKABLE QVariantMap testState() const;

Q_SIGNALS:
    void changed();
    void rotatingChanged();

private:
    QVariantList rows(const QList<Row> &rows) const;

    Services m_services;
    SecurityTipModel *m_tips;
    Overview m_overview;
    QUuid m_rotating;
};
