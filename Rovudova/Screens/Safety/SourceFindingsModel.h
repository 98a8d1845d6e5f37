#pragma once

#include "Model/Exposure.h"
#include "Model/Secret.h"
#include "Scanner/ScanSource.h"
#include "Vault/SecretSuggestion.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <utility>

class AppRouter;
class LanguageSwitcher;
class VaultStore;
struct AppServices;

// The findings sheet of one history source: the stored keys whose current value was seen
// there (with their kept exposures) and the pending suggestions the scanner made from it,
// derived afresh from the vault store at every change (and of the language). A recorded
// source belongs to the sheet by its name or its short name, exactly.
//
// Saving an unknown key asks for the sheet to close at once (`closeRequested`) and hands the
// request to the router, which sets it 0.35 s later on a timer of its own: the editor opens
// even when the sheet and the Safety tab are gone by then.
class SourceFindingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("testStateName", "safety.findings")
    // The source's id; "" or an unknown id shows nothing.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    // The source's name, unchanged.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // "worried" when something was found, else "proud".
    Q_PROPERTY(QString mood READ mood NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // { host, index, id, name, kind, service, locations (the first three), more ("+<k> chỗ
    // khác" or ""), last }.
    Q_PROPERTY(QVariant exposedRows READ exposedRows NOTIFY changed)
    // { host, index, id (fingerprint), title, masked, location, symbol, last }. Never the value.
    Q_PROPERTY(QVariant unknownRows READ unknownRows NOTIFY changed)
    // The key whose rotate sheet is open; "" for none.
    Q_PROPERTY(QString rotating READ rotating WRITE setRotating NOTIFY rotatingChanged)
public:
    // How long the sheet has to close before the editor opens.
    static constexpr std::chrono::milliseconds saveDelay{350};
    // Exposure lines shown per key.
    static constexpr int shownLocations = 3;

    struct Services {
        VaultStore &store;
        AppRouter &router;
        // The texts are made again at its switches; none: they are not.
        LanguageSwitcher *language = nullptr;
    };

    using Exposed = std::pair<Secret, QList<Exposure>>;
    using Unknown = std::pair<SecretSuggestion, QString>;

    explicit SourceFindingsModel(QObject *parent = nullptr);
    SourceFindingsModel(AppServices &services, QObject *parent = nullptr);
    SourceFindingsModel(Services services, QObject *parent = nullptr);

    static QList<Exposed> exposedHere(const ScanSource &source, const QList<Secret> &items);
    static QList<Unknown> unknownHere(const ScanSource &source, const QList<SecretSuggestion> &suggestions);

    QString source() const { return m_source.id; }
    void setSource(const QString &id);
    QString title() const { return m_source.name; }
    QString subtitle() const;
    QString mood() const;
    bool empty() const { return m_exposed.isEmpty() && m_unknown.isEmpty(); }
    QString emptyText() const;
    QVariant exposedRows() const;
    QVariant unknownRows() const;
    const QList<Exposed> &exposed() const { return m_exposed; }
    const QList<Unknown> &unknown() const { return m_unknown; }
    QString rotating() const { return m_rotating; }
    void setRotating(const QString &id);

    Q_INVOKABLE void rotate(const QString &secretId) { setRotating(secretId); }
    // The unknown row at `index` as last derived.
    Q_INVOKABLE void saveUnknown(int index);
    Q_INVOKABLE void dismissUnknown(int index);

    // Title, subtitle, mood, the exposed keys by name with their locations and the unknown
    // keys by fingerprint with their location.
    Q_INVOKABLE QVariantMap testState() const;

Q_SIGNALS:
    void changed();
    void rotatingChanged();
    // The sheet is to close now.
    void closeRequested();

private:
    void refresh();

    Services m_services;
    ScanSource m_source;
    QList<Exposed> m_exposed;
    QList<Unknown> m_unknown;
    QString m_rotating;
};
