/*
 * Puts a real panel model over a scripted scanner and lets tests steer both through invokable
 * methods. make() builds the pair, set() edits the scanner's state, and calls() reads back what
 * the panel asked of the scanner. make() has to come before set(), which writes to the scanner
 * make() created. Store and clock come from the app fixture, so they stay the same from one make()
 * to the next.
 */
#include "AppQuickTestSetup.h"
#include "Screens/Safety/LeakScanPanelModel.h"
#include "ScriptedScanPanelScanner.h"

#include <QtQuickTest>

// The leak-scan panel's tests drive a scripted scanner: each make() gives a new panel model
// over a new scanner in the state set().
class ScanPanelDriver : public QObject {
    Q_OBJECT
public:
    explicit ScanPanelDriver(AppFixture &f)
        : m_f(f)
    {
    }

    Q_INVOKABLE LeakScanPanelModel *make()
    {
        // The old model goes before the scanner it was given as a raw pointer; replacing the
        // scanner first would leave that model pointing at a destroyed object.
        m_model.reset();
        m_scanner = std::make_unique<ScriptedScanPanelScanner>();
        m_model = std::make_unique<LeakScanPanelModel>(
            LeakScanPanelModel::Services{m_scanner.get(), m_f.store(), m_f.vault.clock});
        // An object without a parent that an invokable returns would otherwise belong to the QML
        // engine, which could collect it while the unique_ptr still owns it.
        QQmlEngine::setObjectOwnership(m_model.get(), QQmlEngine::CppOwnership);
        return m_model.get();
    }

    // Fields of the scanner's state by name; "sourceStates" maps a source id to a state's
    // name, "foundSources" lists ids, "history" is a number of records.
    Q_INVOKABLE void set(const QVariantMap &fields)
    {
        // The whole map goes into one edit of the state. Fields not in the map keep their values,
        // and a key that matches no branch is ignored without an error, so a misspelt name changes
        // nothing.
        m_scanner->set([&fields](LeakScanPanelScanner::State &s) {
            for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
                const QString &key = it.key();
                const QVariant &value = it.value();
                if (key == QLatin1String("hasAccess"))
                    s.hasAccess = value.toBool();
                else if (key == QLatin1String("isScanning"))
                    s.isScanning = value.toBool();
                else if (key == QLatin1String("isManualScan"))
                    s.isManualScan = value.toBool();
                else if (key == QLatin1String("showResult"))
                    s.showResult = value.toBool();
                else if (key == QLatin1String("progress"))
                    s.progress = value.toDouble();
                else if (key == QLatin1String("lastFoundTotal"))
                    s.lastFoundTotal = value.toLongLong();
                else if (key == QLatin1String("currentSourceID"))
                    s.currentSourceID = value.toString();
                else if (key == QLatin1String("currentFile"))
                    s.currentFile = value.toString();
                else if (key == QLatin1String("foundSources"))
                    s.foundSources = QSet<QString>(value.toStringList().cbegin(), value.toStringList().cend());
                else if (key == QLatin1String("history"))
                    s.history = QList<ScanRecord>(value.toInt());
                else if (key == QLatin1String("sourceStates")) {
                    // The given table replaces the old one instead of merging with it; a source
                    // whose state name is unknown gets no entry.
                    s.sourceStates.clear();
                    const QVariantMap states = value.toMap();
                    for (auto state = states.cbegin(); state != states.cend(); ++state) {
                        if (const auto named = LeakScan::SourceState::fromName(state.value().toString()))
                            s.sourceStates.insert(state.key(), *named);
                    }
                }
            }
        });
    }

    // The scanner's requests in order ("scan manual", "stop", "skip ID", …).
    Q_INVOKABLE QStringList calls() const { return m_scanner ? m_scanner->calls : QStringList(); }

private:
    AppFixture &m_f;
    std::unique_ptr<LeakScanPanelModel> m_model;
    std::unique_ptr<ScriptedScanPanelScanner> m_scanner;
};

struct Setup : AppQuickTestSetup<ScanPanelDriver> {
    Setup() : AppQuickTestSetup("ScanPanelTest", Start::Unlocked) {}
};

QUICK_TEST_MAIN_WITH_SETUP(tst_leakscanpanel_qml, Setup)

#include "tst_leakscanpanel_qml.moc"
