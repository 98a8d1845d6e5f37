/*
 * Feeds the scan history sheet and the detail of one scan with ready-worded values. The history
 * model copies the scanner's records in refresh(), which runs when a scanner is set, when that
 * scanner changes and when the language switches; the rows are then built from that copy at each
 * read. Opening a record hands a copy of it to a detail model that the history model owns,
 * together with a callback for the Home folder. The detail keeps no derived text either, so
 * announcing a change is enough to have everything worded again.
 */
#include "Screens/Safety/ScanHistoryModel.h"

#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Platform/FileManager/FileManager.h"
#include "Screens/Safety/LeakScanPanelScanner.h"
#include "Screens/Safety/ScanFindings.h"
#include "Support/Async.h"
#include "Support/Localization.h"
#include "Support/Paths.h"

#include <QJSEngine>

namespace {

// The one test of "exposed" in these models; the mood, the findings rows and the kind text all go
// through it, so they cannot disagree.
bool exposedFinding(const ScanRecord::Finding &finding) { return finding.kind == ScanRecord::Finding::Kind::exposed; }

// The rows publish this form without braces and openRecord() compares against it, so both sides
// must keep using the same function.
QString idText(const QUuid &id) { return id.toString(QUuid::WithoutBraces); }

QString kindText(const ScanRecord::Finding &finding)
{
    return exposedFinding(finding) ? QStringLiteral("exposed") : QStringLiteral("unsaved");
}

} // namespace

// -- the detail -------------------------------------------------------------------------------

ScanRecordDetailModel::ScanRecordDetailModel(ScanRecord record, Services services, QObject *parent)
    : QObject(parent)
    , m_record(std::move(record))
    , m_services(std::move(services))
{
    // One signal is wired straight to the other: the getters build their texts at each call, so
    // QML reading them again is all a language switch needs.
    if (m_services.language)
        connect(m_services.language, &LanguageSwitcher::languageChanged, this, &ScanRecordDetailModel::changed);
}

QString ScanRecordDetailModel::title() const
{
    return Tr::text("Lần quét %@", DateText::abbreviatedWithTime(m_record.date, m_services.locale, m_services.zone));
}

QString ScanRecordDetailModel::subtitle() const
{
    return ScanFindings::modeText(m_record.manual) + QStringLiteral(" · ") + ScanFindings::recordLine(m_record);
}

QString ScanRecordDetailModel::mood() const
{
    // A record with unsaved findings alone still counts as "proud". The result is a fixed word
    // that depends on the unchanging record, which is why the property can be constant while the
    // texts are not.
    return std::any_of(m_record.findings.cbegin(), m_record.findings.cend(), exposedFinding) ? QStringLiteral("worried")
                                                                                             : QStringLiteral("proud");
}

QString ScanRecordDetailModel::findingsTitle() const
{
    return Tr::text("Phát hiện (%lld)", qint64(m_record.findings.size()));
}

QVariant ScanRecordDetailModel::findings() const
{
    QVariantList out;
    const auto &list = m_record.findings;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ScanRecord::Finding &f = list.at(i);
        const bool exposed = exposedFinding(f);
        // "host" gives a row its model, and "index" is the position reveal() expects. The cast
        // drops const because the variant carries a plain object pointer that QML can call.
        out.append(QVariantMap{
            {QStringLiteral("host"), QVariant::fromValue(const_cast<ScanRecordDetailModel *>(this))},
            {QStringLiteral("index"), int(i)},
            {QStringLiteral("id"), idText(f.id)},
            {QStringLiteral("exposed"), exposed},
            {QStringLiteral("title"), f.title},
            {QStringLiteral("masked"), f.masked},
            {QStringLiteral("line"), exposed ? Tr::text("Key trong kho bị lộ · %@", f.source)
                                             : Tr::text("Key chưa lưu · %@", f.source)},
            {QStringLiteral("location"), f.location},
            {QStringLiteral("last"), i == list.size() - 1},
        });
    }
    return out;
}

QVariant ScanRecordDetailModel::sources() const
{
    QVariantList out;
    const auto &list = m_record.sources;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ScanRecord::SourceResult &s = list.at(i);
        const ScanFindings::Status status = ScanFindings::sourceStatus(s);
        out.append(QVariantMap{
            {QStringLiteral("id"), s.id},
            {QStringLiteral("name"), s.name},
            {QStringLiteral("status"), status.text},
            {QStringLiteral("symbol"), status.symbol},
            {QStringLiteral("tone"), status.tone},
            {QStringLiteral("last"), i == list.size() - 1},
        });
    }
    return out;
}

QString ScanRecordDetailModel::revealPath(int index) const
{
    // The index arrives from QML, so it is checked here; the empty path returned for a bad one
    // makes reveal() do nothing.
    if (index < 0 || index >= m_record.findings.size())
        return {};
    return ScanFindings::revealPath(m_record.findings.at(index).location, m_services.home ? m_services.home() : QString());
}

void ScanRecordDetailModel::reveal(int index)
{
    const QString path = revealPath(index);
    // The coroutine below takes its path by value and captures nothing: its frame then owns the
    // text after this function has returned, whereas a capture would die with the temporary
    // lambda.
    if (path.isEmpty() || !m_services.fileManager)
        return;
    // What the file manager answers is not shown: a file gone since the scan reports nothing.
    Async::start([](FileManager &files, QString path) -> QCoro::Task<> { co_await files.reveal(std::move(path)); }(
        *m_services.fileManager, path));
}

QVariantMap ScanRecordDetailModel::testState() const
{
    QVariantList findings;
    for (const ScanRecord::Finding &f : m_record.findings)
        findings.append(QVariantMap{{QStringLiteral("title"), f.title},
                                    {QStringLiteral("kind"), kindText(f)},
                                    {QStringLiteral("source"), f.source},
                                    {QStringLiteral("location"), f.location}});
    QVariantList sources;
    for (const ScanRecord::SourceResult &s : m_record.sources)
        sources.append(QVariantMap{{QStringLiteral("name"), s.name}, {QStringLiteral("status"), ScanFindings::sourceStatus(s).text}});
    return {{QStringLiteral("title"), title()},
            {QStringLiteral("subtitle"), subtitle()},
            {QStringLiteral("mood"), mood()},
            {QStringLiteral("findings"), findings},
            {QStringLiteral("sources"), sources}};
}

// -- the history --------------------------------------------------------------------------------

ScanHistoryModel::ScanHistoryModel(QObject *parent)
    : ScanHistoryModel(AppServices::current(), parent)
{
}

// Delegates with no scanner, because the adapter is kept in a member that exists only once the
// other constructor has run. The history is therefore empty at first and is filled by setScanner()
// in the body, if the program has a scanner.
ScanHistoryModel::ScanHistoryModel(AppServices &services, QObject *parent)
    : ScanHistoryModel(Services{nullptr, services.fileManager, Paths::realHome(), {}, QTimeZone::systemTimeZone(),
                                &services.language},
                       parent)
{
    if (services.scanner) {
        m_ownScanner = std::make_unique<LeakScannerPanelScanner>(*services.scanner);
        setScanner(m_ownScanner.get());
    }
}

ScanHistoryModel::ScanHistoryModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // A language switch goes through refresh(), whose changed signal makes QML read the rows and
    // the subtitle again.
    if (m_services.language)
        connect(m_services.language, &LanguageSwitcher::languageChanged, this, &ScanHistoryModel::refresh);
    setScanner(m_services.scanner);
}

// Defined here, not in the header, because the owning pointer to the scanner needs the complete
// class to delete it and the header merely declares its name.
ScanHistoryModel::~ScanHistoryModel() = default;

QObject *ScanHistoryModel::scannerObject() const { return m_scanner.data(); }

// An object of another class casts to null, which removes the current scanner and empties the
// history.
void ScanHistoryModel::setScannerObject(QObject *scanner) { setScanner(qobject_cast<LeakScanPanelScanner *>(scanner)); }

void ScanHistoryModel::setScanner(LeakScanPanelScanner *scanner)
{
    // Null is not treated as "unchanged": the constructor passes null and still needs the refresh
    // below, and so does a scanner that was destroyed, which the guarded pointer already shows as
    // null.
    if (m_scanner && m_scanner == scanner)
        return;
    // Without this the former scanner would go on triggering refreshes. It is not deleted here; an
    // adapter made by the model stays in m_ownScanner until the model goes.
    if (m_scanner)
        disconnect(m_scanner, nullptr, this, nullptr);
    m_scanner = scanner;
    if (m_scanner)
        connect(m_scanner, &LeakScanPanelScanner::changed, this, &ScanHistoryModel::refresh);
    // Refreshed before the scanner change is announced, so whoever reacts to it already reads the
    // new scanner's records.
    refresh();
    Q_EMIT scannerChanged();
}

void ScanHistoryModel::refresh()
{
    // An open detail is not touched, since it holds its own copy of the record.
    m_history = m_scanner ? m_scanner->state().history : QList<ScanRecord>{};
    Q_EMIT changed();
}

QString ScanHistoryModel::subtitle() const { return Tr::count("%n lần quét", nullptr, qint64(m_history.size())); }

QVariant ScanHistoryModel::rows() const
{
    QVariantList out;
    DateText::Writer dates(m_services.locale, m_services.zone);
    for (qsizetype i = 0; i < m_history.size(); ++i) {
        const ScanRecord &r = m_history.at(i);
        const ScanFindings::Badge badge = ScanFindings::recordBadge(r);
        // "index" is the place in the list as it stands now and may shift when a run is added;
        // "id" is what openRecord() takes.
        out.append(QVariantMap{
            {QStringLiteral("host"), QVariant::fromValue(const_cast<ScanHistoryModel *>(this))},
            {QStringLiteral("id"), idText(r.id)},
            {QStringLiteral("index"), int(i)},
            {QStringLiteral("date"), DateText::abbreviatedWithTime(r.date, m_services.locale, m_services.zone)},
            {QStringLiteral("manual"), r.manual},
            {QStringLiteral("modeSymbol"),
             r.manual ? QStringLiteral("dot.radiowaves.left.and.right") : QStringLiteral("clock.arrow.circlepath")},
            {QStringLiteral("modeText"), ScanFindings::modeText(r.manual)},
            {QStringLiteral("line"), ScanFindings::recordLine(r)},
            {QStringLiteral("badge"), badge.text},
            {QStringLiteral("badgeTone"), badge.tone},
            {QStringLiteral("last"), i == m_history.size() - 1},
        });
    }
    return out;
}

QString ScanHistoryModel::home() const
{
    // The scanner's own folder comes first, because the "~" in a finding was written against it;
    // the real home is the fallback when there is no scanner or it names none.
    if (m_scanner) {
        if (const std::optional<QString> granted = m_scanner->home())
            return *granted;
    }
    return m_services.realHome;
}

void ScanHistoryModel::openRecord(const QString &id)
{
    // An id that is no longer listed matches nothing: no signal is sent, and a detail already open
    // stays open.
    for (const ScanRecord &r : std::as_const(m_history)) {
        if (idText(r.id) != id)
            continue;
        // The home is passed as a callback, so a scanner set later is respected at the next
        // reveal. It holds a guarded pointer because a closed detail is deleted later and could
        // outlive this model.
        m_detail = std::make_unique<ScanRecordDetailModel>(
            r,
            ScanRecordDetailModel::Services{m_services.fileManager, [self = QPointer<ScanHistoryModel>(this)] {
                                                return self ? self->home() : Paths::realHome();
                                            },
                                            m_services.locale, m_services.zone, m_services.language});
        // The detail has no parent and belongs to m_detail; this keeps the QML engine's garbage
        // collector from deleting it a second time. It is set before the signal that lets QML see
        // the object.
        QJSEngine::setObjectOwnership(m_detail.get(), QJSEngine::CppOwnership);
        Q_EMIT detailChanged();
        return;
    }
}

void ScanHistoryModel::closeDetail()
{
    if (!m_detail)
        return;
    // QML may still read the old detail while the sheet closes.
    m_detail.release()->deleteLater();
    // release() has already emptied m_detail, so a reader of this signal gets null, while the old
    // object lives on until the event loop deletes it.
    Q_EMIT detailChanged();
}

void ScanHistoryModel::clearHistory()
{
    // The local copy is not emptied here; it follows through refresh() when the scanner reports
    // its change. The sheet is asked to close even without a scanner.
    if (m_scanner)
        m_scanner->clearHistory();
    Q_EMIT closeRequested();
}

QVariantMap ScanHistoryModel::testState() const
{
    QStringList badges;
    for (const ScanRecord &r : m_history)
        badges.append(ScanFindings::recordBadge(r).text);
    QVariantMap state{{QStringLiteral("count"), int(m_history.size())},
                      {QStringLiteral("subtitle"), subtitle()},
                      {QStringLiteral("badges"), badges}};
    // The key is left out altogether when no detail is open.
    if (m_detail)
        state.insert(QStringLiteral("detail"), m_detail->testState());
    return state;
}
