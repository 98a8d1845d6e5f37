#pragma once

#include "Scanner/ScanTypes.h"
#include "Support/DateText.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class FileManager;
class LanguageSwitcher;
class LeakScanPanelScanner;
struct AppServices;

// The detail of one scan: the record it was made with (it follows no later change of the
// history), its findings and how each source fared. A finding's file is shown through the
// file manager, its "~" written out as the Home folder the scanner wrote it against.
class ScanRecordDetailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the scan history")
    // "Lần quét <date>".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "<mode> · <files> tệp · <size> · <duration>".
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // "worried" with an exposed finding, else "proud".
    Q_PROPERTY(QString mood READ mood CONSTANT)
    // "Phát hiện (<n>)".
    Q_PROPERTY(QString findingsTitle READ findingsTitle NOTIFY changed)
    // { host, index, id, exposed, title, masked, line, location, last }.
    Q_PROPERTY(QVariant findings READ findings NOTIFY changed)
    // { id, name, status, symbol, tone, last }.
    Q_PROPERTY(QVariant sources READ sources NOTIFY changed)
public:
    struct Services {
        // Not owned; none: nothing is shown.
        FileManager *fileManager;
        // The folder a leading "~" stands for, asked at each reveal.
        std::function<QString()> home;
        // Empty: the interface's, read at each refresh.
        QString locale;
        QTimeZone zone = QTimeZone::systemTimeZone();
        // The texts are worded again at its switches; none: they are not.
        LanguageSwitcher *language = nullptr;
    };

    ScanRecordDetailModel(ScanRecord record, Services services, QObject *parent = nullptr);

    const ScanRecord &record() const { return m_record; }
    QString title() const;
    QString subtitle() const;
    QString mood() const;
    QString findingsTitle() const;
    QVariant findings() const;
    QVariant sources() const;

    // Shows the file of the finding at `index`; a missing file reports nothing.
    Q_INVOKABLE void reveal(int index);
    // The path reveal() hands to the file manager.
    QString revealPath(int index) const;

    // Title, mood, findings (title, kind, source, location) and sources (name, status).
    Q_INVOKABLE QVariantMap testState() const;

Q_SIGNALS:
    void changed();

private:
    ScanRecord m_record;
    Services m_services;
};

// The scan history sheet: one row per record of the scanner's history, newest first, derived
// afresh at every change of the scanner (a run that ends while the sheet shows adds its row
// on top), the record whose detail is open and the clearing of the whole history.
class ScanHistoryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("testStateName", "safety.history")
    // The panel's scanner (a LeakScanPanelScanner); by default the program's.
    Q_PROPERTY(QObject *scanner READ scannerObject WRITE setScannerObject NOTIFY scannerChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // { host, id, index, date, manual, modeSymbol, modeText, line, badge, badgeTone, last }.
    Q_PROPERTY(QVariant rows READ rows NOTIFY changed)
    // The open record's detail; null while none is open.
    Q_PROPERTY(ScanRecordDetailModel *detail READ detail NOTIFY detailChanged)
public:
    struct Services {
        // Not owned; none: no history.
        LeakScanPanelScanner *scanner;
        // Not owned; none: nothing is shown.
        FileManager *fileManager;
        // Where "~" points when the scanner has no Home folder.
        QString realHome;
        // Empty: the interface's, read at each refresh.
        QString locale;
        QTimeZone zone = QTimeZone::systemTimeZone();
        // The rows and the open record are worded again at its switches; none: they are not.
        LanguageSwitcher *language = nullptr;
    };

    explicit ScanHistoryModel(QObject *parent = nullptr);
    ScanHistoryModel(AppServices &services, QObject *parent = nullptr);
    ScanHistoryModel(Services services, QObject *parent = nullptr);
    ~ScanHistoryModel() override;

    QObject *scannerObject() const;
    void setScannerObject(QObject *scanner);
    void setScanner(LeakScanPanelScanner *scanner);
    const QList<ScanRecord> &history() const { return m_history; }
    QString subtitle() const;
    bool empty() const { return m_history.isEmpty(); }
    QVariant rows() const;
    ScanRecordDetailModel *detail() const { return m_detail.get(); }

    // Opens the detail of the record with this id (as listed now).
    Q_INVOKABLE void openRecord(const QString &id);
    Q_INVOKABLE void closeDetail();
    // Empties the history, writes it and asks the sheet to close; nothing is asked first.
    Q_INVOKABLE void clearHistory();

    // The count, the badges in order, and the open detail.
    Q_INVOKABLE QVariantMap testState() const;

Q_SIGNALS:
    void changed();
    void scannerChanged();
    void detailChanged();
    void closeRequested();

private:
    void refresh();
    QString home() const;

    Services m_services;
    std::unique_ptr<LeakScanPanelScanner> m_ownScanner;
    QPointer<LeakScanPanelScanner> m_scanner;
    QList<ScanRecord> m_history;
    std::unique_ptr<ScanRecordDetailModel> m_detail;
};
