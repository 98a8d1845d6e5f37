#pragma once

#include "Scanner/ScanTypes.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class LeakScanner;

// What the leak-scan panel reads of the leak scanner and asks of it, and nothing more: the
// observed fields, one change signal for all of them, the operations and the stop request.
// Over the application's scanner (LeakScannerPanelScanner); tests and the gallery drive a
// scripted one.
class LeakScanPanelScanner : public QObject {
    Q_OBJECT
public:
    using SourceState = LeakScan::SourceState;

    struct State {
        bool isScanning = false;
        bool isManualScan = false;
        bool hasAccess = false;
        std::optional<QDateTime> lastScan;
        QHash<QString, SourceState> sourceStates;
        QSet<QString> foundSources;
        std::optional<QString> currentSourceID;
        std::optional<QString> currentFile;
        qint64 liveFiles = 0;
        qint64 liveBytes = 0;
        qint64 liveFound = 0;
        double progress = 0;
        bool showResult = false;
        qint64 lastFoundTotal = 0;
        // Newest first.
        QList<ScanRecord> history;
    };

    explicit LeakScanPanelScanner(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    virtual State state() const = 0;
    // A run; manual runs drive the live fields.
    virtual QCoro::Task<> scan(bool manual) = 0;
    virtual void skip(const QString &id) = 0;
    // The stop request: every source not finished is skipped, the one being read ends at
    // once. Nothing while no run goes.
    virtual void stop() = 0;
    virtual void chooseHome() = 0;
    virtual void forgetHome() = 0;
    // Empties the history and writes the empty list to the history file.
    virtual void clearHistory() = 0;
    // The Home folder the scanner writes "~" for: the granted folder while it exists.
    virtual std::optional<QString> home() const = 0;

Q_SIGNALS:
    // Any observed field changed.
    void changed();
};

// The panel's scanner over the application's LeakScanner.
class LeakScannerPanelScanner final : public LeakScanPanelScanner {
    Q_OBJECT
public:
    explicit LeakScannerPanelScanner(LeakScanner &scanner, QObject *parent = nullptr);

    State state() const override;
    QCoro::Task<> scan(bool manual) override;
    void skip(const QString &id) override;
    void stop() override;
    void chooseHome() override;
    void forgetHome() override;
    void clearHistory() override;
    std::optional<QString> home() const override;

private:
    LeakScanner &m_scanner;
};
