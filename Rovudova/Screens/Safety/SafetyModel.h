#pragma once

#include "Model/Secret.h"
#include "Screens/Safety/SecurityTipModel.h"
#include "Support/DateText.h"

#include <QDateTime>
#include <QHash>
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
#include <optional>

class AppRouter;
class LanguageSwitcher;
class MinuteTick;
class VaultStore;
struct AppServices;

// The Safety tab's overview, derived from the vault store's items at every change of the
// store, of the language and of the minute: the keys exposed, the keys due for rotation or
// expired followed by those that expire within the week (never sorted together), the safe
// count, the status hero and the groups of keys that share one value. Every list keeps the
// store's order; "now" is the store's clock.
//
// What each key gives is kept between two derivations with the key it was derived from, and
// worked out again only for a key that is not stored the same any more, whose health may have
// moved with the clock since (its next expiry or due date passed) or whose line counts from
// now ("expires in 2 days"): one change costs a comparison of each key with the one kept, not
// a derivation of every key. `changed` is sent only when what the screen shows is different.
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
        // The rows and tips are worded again at its switches; none: they are not.
        LanguageSwitcher *language = nullptr;
    };

    struct Row {
        QUuid id;
        QString name;
        QString kind;
        QString service;
        QString subtitle;
        int health = 0;
        friend bool operator==(const Row &, const Row &) = default;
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
        friend bool operator==(const Overview &, const Overview &) = default;
    };

    // What one key gives a derivation, kept until the key changes or the clock passes `until`.
    struct KeyState {
        // The key as it was derived (its texts shared with the store's copy, not copied).
        Secret secret;
        int health = 0;
        // For a key that is not safe.
        Row row;
        // The value as keys sharing one are grouped by.
        QString canonicalValue;
        // The derivation's now, and the first moment after it at which the health could move
        // (an expiry or a due date); none: it cannot while the key stays as it is.
        QDateTime from;
        std::optional<QDateTime> until;
        // Its line counts from now: it is worded again at each derivation.
        bool timeWorded = false;
        // The derivation that last read it; 0: none yet.
        quint64 walk = 0;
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
    // Derives everything again from the store, nothing kept.
    Q_INVOKABLE void refresh();

    // What the UI test host reports: the hero, the key names per section, the all-clear
    // bubble, the duplicate labels and the key of the open rotate sheet.
    Q_INVOKABLE QVariantMap testState() const;

Q_SIGNALS:
    void changed();
    void rotatingChanged();

private:
    QVariantList rows(const QList<Row> &rows) const;
    // The overview from the kept states, each key's made again where it cannot be reused;
    // `changed` when it differs, or anyway.
    void rederive(bool notify = false);

    Services m_services;
    SecurityTipModel *m_tips;
    Overview m_overview;
    // Each stored key's state as the last derivation had it; a key no longer stored is
    // dropped by the derivation that misses it.
    QHash<QUuid, KeyState> m_keys;
    quint64 m_walk = 0;
    QUuid m_rotating;
};
