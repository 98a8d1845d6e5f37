#pragma once

#include "Scanner/ScanSource.h"
#include "Screens/Safety/LeakScanPanelScanner.h"
#include "Support/DateText.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Clock;
class LanguageSwitcher;
class MinuteTick;
class VaultStore;
struct AppServices;

// The leak-scan panel's logic: everything the card shows, derived afresh from the scanner's
// fields and the vault store at every change of either (and of the language), and the
// panel's own two requests, the source whose findings are open and the scan history.
//
// The five faces (`state`): "noAccess" without Home access, "manualScan" while a manual run
// goes, "autoScan" while an automatic one goes (it keeps the face it came from), "result"
// while a finished manual run is shown, else "idle".
class LeakScanPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The panel's entry inside the Safety screen's state in the UI test host.
    Q_CLASSINFO("testStateName", "safety.scanPanel")
    // A scanner runs in this program; without one the panel is not shown.
    Q_PROPERTY(bool available READ available CONSTANT)
    // The scanner it reads (a LeakScanPanelScanner), for the history sheet; null without one.
    Q_PROPERTY(QObject *scanner READ scannerObject CONSTANT)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool hasAccess READ hasAccess NOTIFY changed)
    Q_PROPERTY(bool isManualScan READ isManualScan NOTIFY changed)
    // The badge "Đang kiểm tra": an automatic run goes.
    Q_PROPERTY(bool autoScanBadge READ autoScanBadge NOTIFY changed)
    Q_PROPERTY(bool alert READ alert NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(bool headlineDanger READ headlineDanger NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    // The status line shows a file path (monospaced).
    Q_PROPERTY(bool statusMono READ statusMono NOTIFY changed)
    Q_PROPERTY(QString filesText READ filesText NOTIFY changed)
    Q_PROPERTY(QString bytesText READ bytesText NOTIFY changed)
    Q_PROPERTY(QString foundText READ foundText NOTIFY changed)
    Q_PROPERTY(bool foundHighlighted READ foundHighlighted NOTIFY changed)
    Q_PROPERTY(bool radarScanning READ radarScanning NOTIFY changed)
    Q_PROPERTY(double radarProgress READ radarProgress NOTIFY changed)
    Q_PROPERTY(bool radarAlert READ radarAlert NOTIFY changed)
    // "mint", "danger" or "none".
    Q_PROPERTY(QString border READ border NOTIFY changed)
    Q_PROPERTY(QString scanLabel READ scanLabel NOTIFY changed)
    Q_PROPERTY(QString scanSymbol READ scanSymbol NOTIFY changed)
    // The outline kind (a manual run goes), else the accent kind.
    Q_PROPERTY(bool scanOutline READ scanOutline NOTIFY changed)
    Q_PROPERTY(bool scanEnabled READ scanEnabled NOTIFY changed)
    Q_PROPERTY(bool historyEnabled READ historyEnabled NOTIFY changed)
    // The chips of the sources found, in table order: { host (this model), id, name,
    // shortName, icon, state ("clean", …), count, helpText }. Plain arrays for scripts;
    // told only when a chip changed, so the chips are not made again at every report.
    Q_PROPERTY(QVariant chips READ chips NOTIFY chipsChanged)
    // "+<n> nguồn chưa cài", empty when no source is missing; its tool tip.
    Q_PROPERTY(QString missingText READ missingText NOTIFY changed)
    Q_PROPERTY(QString missingToolTip READ missingToolTip NOTIFY changed)
    // The source whose findings sheet is asked for ("" for none), and the history sheet.
    Q_PROPERTY(QString openSource READ openSource WRITE setOpenSource NOTIFY openSourceChanged)
    Q_PROPERTY(bool showHistory READ showHistory WRITE setShowHistory NOTIFY showHistoryChanged)
public:
    using SourceState = LeakScan::SourceState;

    struct Services {
        // Not owned; none: no scanner runs here.
        LeakScanPanelScanner *scanner;
        VaultStore &store;
        // "now" of the relative time of the last scan.
        const Clock &clock;
        // Empty: the interface's, read at each refresh.
        QString locale;
        // The last scan's "2 minutes ago" moves on with it; none: it does not.
        MinuteTick *minutes = nullptr;
        // The texts are made again at its switches; none: they are not.
        LanguageSwitcher *language = nullptr;
    };

    struct Chip {
        ScanSource source;
        SourceState state;
        QString helpText;
        bool operator==(const Chip &) const = default;
    };

    // What one derivation gives.
    struct Face {
        QString state;
        bool alert = false;
        QString headline;
        bool headlineDanger = false;
        QString statusLine;
        bool statusMono = false;
        qint64 files = 0;
        qint64 bytes = 0;
        qint64 found = 0;
        bool foundHighlighted = false;
        bool radarScanning = false;
        double radarProgress = 0;
        bool radarAlert = false;
        QString border;
        QString scanLabel;
        QString scanSymbol;
        bool scanOutline = false;
        bool scanEnabled = true;
        bool historyEnabled = false;
        bool autoScanBadge = false;
        // The installed sources, then the short names of the missing ones, in table order.
        QList<Chip> chips;
        QStringList missing;
    };

    explicit LeakScanPanelModel(QObject *parent = nullptr);
    LeakScanPanelModel(AppServices &services, QObject *parent = nullptr);
    LeakScanPanelModel(Services services, QObject *parent = nullptr);
    ~LeakScanPanelModel() override;

    // Findings per source name: the active exposures of the stored keys, then the pending
    // agent-history suggestions.
    static QHash<QString, qint64> exposureCounts(const VaultStore &store);
    // A source's count: under its name or its short name, as its findings sheet lists them.
    static qint64 sourceCount(const ScanSource &source, const QHash<QString, qint64> &counts);
    // The state a chip shows.
    static SourceState chipState(const ScanSource &source, const LeakScanPanelScanner::State &scanner, qint64 count);
    static Face derive(const LeakScanPanelScanner::State &scanner, int alertCount, const QHash<QString, qint64> &counts,
                       const QDateTime &now, const QString &locale);

    const Face &face() const { return m_face; }
    bool available() const { return m_scanner != nullptr; }
    QObject *scannerObject() const { return m_scanner; }
    QString state() const { return m_face.state; }
    bool hasAccess() const { return m_scannerState.hasAccess; }
    bool isManualScan() const { return m_scannerState.isManualScan; }
    bool autoScanBadge() const { return m_face.autoScanBadge; }
    bool alert() const { return m_face.alert; }
    QString headline() const { return m_face.headline; }
    bool headlineDanger() const { return m_face.headlineDanger; }
    QString statusLine() const { return m_face.statusLine; }
    bool statusMono() const { return m_face.statusMono; }
    QString filesText() const;
    QString bytesText() const;
    QString foundText() const;
    bool foundHighlighted() const { return m_face.foundHighlighted; }
    bool radarScanning() const { return m_face.radarScanning; }
    double radarProgress() const { return m_face.radarProgress; }
    bool radarAlert() const { return m_face.radarAlert; }
    QString border() const { return m_face.border; }
    QString scanLabel() const { return m_face.scanLabel; }
    QString scanSymbol() const { return m_face.scanSymbol; }
    bool scanOutline() const { return m_face.scanOutline; }
    bool scanEnabled() const { return m_face.scanEnabled; }
    bool historyEnabled() const { return m_face.historyEnabled; }
    QVariant chips() const;
    QString missingText() const;
    QString missingToolTip() const;
    QString openSource() const { return m_openSource; }
    void setOpenSource(const QString &id);
    bool showHistory() const { return m_showHistory; }
    void setShowHistory(bool show);

    // The scan button: during a manual run the stop request (only while the run goes),
    // otherwise a manual run. The same for tests that await the run.
    Q_INVOKABLE void scanOrStop();
    QCoro::Task<> scanOrStopTask();
    // A chip's skip button and a tap on a chip.
    Q_INVOKABLE void skip(const QString &id);
    Q_INVOKABLE void open(const QString &id);
    // The grant button.
    Q_INVOKABLE void chooseHome();
    // The menu item: a going run is asked to stop first, so no history file is read after the
    // user withdrew the access, then the access is forgotten.
    Q_INVOKABLE void revokeHome();
    // "Thu hồi quyền đọc thư mục Home".
    Q_INVOKABLE QString revokeTitle() const;
    // Derives everything again.
    Q_INVOKABLE void refresh();

    // What the UI test host reports: the face, the chips (id → { state, count }), the
    // missing sources and the two sheet requests.
    Q_INVOKABLE QVariantMap testState() const;

Q_SIGNALS:
    void changed();
    void chipsChanged();
    void openSourceChanged();
    void showHistoryChanged();

private:
    void storeChanged();

    Services m_services;
    std::unique_ptr<LeakScanPanelScanner> m_ownScanner;
    LeakScanPanelScanner *m_scanner = nullptr;
    LeakScanPanelScanner::State m_scannerState;
    QHash<QString, qint64> m_counts;
    Face m_face;
    QString m_openSource;
    bool m_showHistory = false;
};

// The source chip's rules: its tool tip, its trailing mark and what a tap does.
namespace SourceChipRules {

// "<name>: sạch · 3 tệp mới", "<name>: 2 phát hiện", … with the source's table name.
QString helpText(const QString &name, const LeakScan::SourceState &state);
// "skip" (the skip button), "check", "badge", "dotted", "spinner", "skipped" or "none".
QString mark(const LeakScan::SourceState::Kind &kind, bool hover);
// A tap opens the findings unless it falls beside the skip button.
bool tapOpens(const LeakScan::SourceState::Kind &kind, bool hover);

} // namespace SourceChipRules

// The chip's rules for QML, by the state's name ("clean", "pending", …).
class SourceChipLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString mark(const QString &state, bool hover) const;
    Q_INVOKABLE bool tapOpens(const QString &state, bool hover) const;
};
