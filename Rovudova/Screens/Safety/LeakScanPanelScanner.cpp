/*
 * Presents the application's LeakScanner to the panel through the narrower LeakScanPanelScanner
 * interface. The constructor merges the scanner's separate change signals into one changed(), and
 * state() then reads the whole picture afresh, so nothing is cached here. Requests go straight to
 * the scanner, which is held by reference and has to outlive this object.
 */
#include "Screens/Safety/LeakScanPanelScanner.h"

#include "Scanner/LeakScanner.h"

LeakScannerPanelScanner::LeakScannerPanelScanner(LeakScanner &scanner, QObject *parent)
    : LeakScanPanelScanner(parent)
    , m_scanner(scanner)
{
    // Takes no arguments, so one lambda can serve every signal in the list. Several fields
    // changing together send changed() several times.
    const auto relay = [this] { Q_EMIT changed(); };
    for (auto signal : {&LeakScanner::isScanningChanged, &LeakScanner::isManualScanChanged, &LeakScanner::hasAccessChanged,
                        &LeakScanner::lastScanChanged, &LeakScanner::sourceStatesChanged,
                        &LeakScanner::foundSourcesChanged, &LeakScanner::currentSourceIDChanged,
                        &LeakScanner::currentFileChanged, &LeakScanner::liveFilesChanged, &LeakScanner::liveBytesChanged,
                        &LeakScanner::liveFoundChanged, &LeakScanner::progressChanged, &LeakScanner::showResultChanged,
                        &LeakScanner::lastFoundTotalChanged, &LeakScanner::historyChanged})
        connect(&m_scanner, signal, this, relay);
}

LeakScanPanelScanner::State LeakScannerPanelScanner::state() const
{
    // A new State field needs a line here and its signal in the constructor's list: without the
    // first it keeps its default, without the second the panel is not told of it.
    State s;
    s.isScanning = m_scanner.isScanning();
    s.isManualScan = m_scanner.isManualScan();
    s.hasAccess = m_scanner.hasAccess();
    s.lastScan = m_scanner.lastScan();
    s.sourceStates = m_scanner.sourceStates();
    s.foundSources = m_scanner.foundSources();
    s.currentSourceID = m_scanner.currentSourceID();
    s.currentFile = m_scanner.currentFile();
    s.liveFiles = m_scanner.liveFiles();
    s.liveBytes = m_scanner.liveBytes();
    s.liveFound = m_scanner.liveFound();
    s.progress = m_scanner.progress();
    s.showResult = m_scanner.showResult();
    s.lastFoundTotal = m_scanner.lastFoundTotal();
    s.history = m_scanner.history();
    return s;
}

QCoro::Task<> LeakScannerPanelScanner::scan(bool manual) { return m_scanner.scan(manual); }

void LeakScannerPanelScanner::skip(const QString &id) { m_scanner.skip(id); }

void LeakScannerPanelScanner::stop() { m_scanner.stop(); }

void LeakScannerPanelScanner::chooseHome() { m_scanner.chooseHome(); }

void LeakScannerPanelScanner::forgetHome() { m_scanner.forgetHome(); }

void LeakScannerPanelScanner::clearHistory() { m_scanner.clearHistory(); }

std::optional<QString> LeakScannerPanelScanner::home() const { return m_scanner.resolveHome(); }
