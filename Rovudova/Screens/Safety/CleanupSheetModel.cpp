/*
 * Turns the disk cleaner's state into the maps and texts a sheet's QML reads, and starts the
 * cleaner's tasks from the sheet's presses. refresh() is the centre: it runs at construction, at
 * cleaner, disk and language signals and when a card opens or closes, rebuilds the rows whole, and
 * announces new cards only when the list of ids differs. Subtitle, mood and content are computed
 * at each read, and changed() asks for that read. The sheet's own state is the set of open ids and
 * a copy of the item awaiting confirmation.
 */
#include "Screens/Safety/CleanupSheetModel.h"

#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "DesignSystem/BeChot.h"
#include "Screens/Safety/CleanupService.h"
#include "Suggestions/SuggestionCards.h"
#include "Support/Async.h"
#include "Support/Localization.h"
#include "Support/Paths.h"
#include "Watchers/CleanupCatalogue.h"
#include "Watchers/DiskMonitor.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// The cleaner of a program that runs none: no access, nothing found, nothing done.
class NoCleanup final : public CleanupService {
public:
    QList<CleanupItem> items() const override { return {}; }
    bool isMeasuring() const override { return false; }
    QSet<QString> busy() const override { return {}; }
    qint64 freedTotal() const override { return 0; }
    bool hasWriteAccess() const override { return false; }
    bool hasReadAccess() const override { return false; }
    // With no grant the sheet's content is "prompt", and this refusal makes the prompt's button
    // end without a measurement.
    QCoro::Task<bool> chooseHome() override { co_return false; }
    QCoro::Task<> measure() override { co_return; }
    QCoro::Task<> trash(QList<CleanupFile>, QString) override { co_return; }
    void reveal(const CleanupItem &) override {}
    void revealFile(const QString &) override {}
};

CleanupService &cleanupOf(AppServices &services)
{
    // Sheets keep a reference to their cleaner, so the fallback has to live as long as the
    // program; it holds no state, so all of them can share it.
    static NoCleanup none;
    return services.cleanup ? *services.cleanup : none;
}

// Runs on after the sheet is gone: it only needs the cleaner, which outlives every sheet.
QCoro::Task<> grantThenMeasure(QPointer<CleanupService> cleanup)
{
    // The dialog can stay open for long, so the pointer is tested again after the wait. A refusal
    // ends the task here.
    const bool granted = co_await cleanup->chooseHome();
    if (cleanup && granted)
        co_await cleanup->measure();
}

QString bytes(qint64 count) { return SuggestionCards::byteCount(count); }

// The item with the catalogue's texts in the language of the moment: the cleaner wrote them in
// the language of its measurement. An item the catalogue does not know keeps its own.
CleanupItem inLanguage(CleanupItem item, const QList<CleanupItem> &catalogue)
{
    // Only the three texts are replaced, on a copy: size, files, icon and recommendation stay as
    // measured. The catalogue is passed in so that a caller with many items builds it once.
    for (const CleanupItem &texts : catalogue) {
        if (texts.id == item.id) {
            item.title = texts.title;
            item.detail = texts.detail;
            item.why = texts.why;
            break;
        }
    }
    return item;
}

} // namespace

CleanupSheetModel::CleanupSheetModel(QObject *parent)
    : CleanupSheetModel(AppServices::current(), parent)
{
}

CleanupSheetModel::CleanupSheetModel(AppServices &services, QObject *parent)
    : CleanupSheetModel(Services{cleanupOf(services), services.diskMonitor, Paths::realHome(), {},
                                         QTimeZone::systemTimeZone(), &services.language},
                        parent)
{
}

CleanupSheetModel::CleanupSheetModel(Services services, QObject *parent)
    : QObject(parent)
    , m_cleanup(services.cleanup)
    , m_monitor(services.monitor)
    , m_home(services.home)
    , m_locale(services.locale)
    , m_zone(services.zone)
    , m_dates(std::make_unique<DateText::Writer>(m_locale, m_zone))
{
    connect(&m_cleanup, &CleanupService::changed, this, &CleanupSheetModel::refresh);
    if (m_monitor) {
        // The disk readings alter no row; they go through refresh() because it sends changed(),
        // which subtitle and mood are notified by.
        connect(m_monitor, &DiskMonitor::availableChanged, this, &CleanupSheetModel::refresh);
        connect(m_monitor, &DiskMonitor::totalChanged, this, &CleanupSheetModel::refresh);
    }
    if (services.language) {
        connect(services.language, &LanguageSwitcher::languageChanged, this, [this] {
            // Replaced before refresh(), which words the file dates with it.
            m_dates = std::make_unique<DateText::Writer>(m_locale, m_zone);
            refresh();
            // The title and message are worded at each read, so the signal alone brings them into
            // the new language.
            Q_EMIT confirmChanged();
        });
    }
    // Shows what the cleaner already holds; otherwise the rows would stay empty until its next
    // signal.
    refresh();
}

int CleanupSheetModel::mood() const
{
    // Without a monitor, or once it has been deleted, the mood is Happy.
    return int(m_monitor && m_monitor->isLow() ? BeChot::Mood::Worried : BeChot::Mood::Happy);
}

QString CleanupSheetModel::subtitle() const
{
    const QString free = bytes(m_monitor ? m_monitor->available() : 0);
    const qint64 freed = m_cleanup.freedTotal();
    // From the first freed byte on, the total takes the place of the note that files can be
    // restored.
    if (freed < 1)
        return Tr::text("Còn trống %@ · tệp vào Thùng rác, khôi phục được", free);
    return Tr::text("Còn trống %@ · đã dọn %@", free, bytes(freed));
}

bool CleanupSheetModel::showsSpinner() const { return m_cleanup.isMeasuring() && !m_cleanup.items().isEmpty(); }

QString CleanupSheetModel::content() const
{
    // Tested first, so items still held by the cleaner are not listed once both grants are gone.
    // Either grant alone is enough to pass.
    if (!m_cleanup.hasWriteAccess() && !m_cleanup.hasReadAccess())
        return QStringLiteral("prompt");
    const bool empty = m_cleanup.items().isEmpty();
    // Without items, a running measurement gives "measuring" and an idle cleaner "empty"; with
    // items it is "list" either way, and showsSpinner() tells of the measurement.
    if (m_cleanup.isMeasuring() && empty)
        return QStringLiteral("measuring");
    return empty ? QStringLiteral("empty") : QStringLiteral("list");
}

QString CleanupSheetModel::confirmTitle() const
{
    if (!m_confirm)
        return {};
    // Counted from the stored copy, not the current list, so the numbers match what confirmTrash()
    // will move. Three files of size text S read "Chuyển 3 tệp (S) vào Thùng rác?".
    return Tr::count("Chuyển %n tệp (%@) vào Thùng rác?", nullptr, qint64(m_confirm->files.size()), bytes(m_confirm->bytes));
}

QString CleanupSheetModel::confirmMessage() const
{
    // The stored copy has the texts of its measurement's language, so the catalogue's are looked
    // up at each read.
    return m_confirm ? inLanguage(*m_confirm, CleanupCatalogue::emptyItems()).why : QString();
}


// -- actions ------------------------------------------------------------------------------------

void CleanupSheetModel::measure() { Async::start(m_cleanup.measure()); }

void CleanupSheetModel::grantAccess() { Async::start(grantThenMeasure(&m_cleanup)); }

void CleanupSheetModel::toggleExpanded(const QString &id) { setExpanded(id, !m_expanded.contains(id)); }

void CleanupSheetModel::setExpanded(const QString &id, bool open)
{
    if (m_expanded.contains(id) == open)
        return;
    if (open)
        m_expanded.insert(id);
    else
        m_expanded.remove(id);
    // File maps exist only for open cards, so the rows have to be built again to add or drop them.
    refresh();
}

void CleanupSheetModel::askTrash(const QString &id)
{
    // Copies the item with its files, so a later measurement does not change what is being
    // confirmed. An id no longer listed gives none, which also closes a confirmation already open.
    m_confirm = itemWithID(id);
    Q_EMIT confirmChanged();
}

void CleanupSheetModel::confirmTrash()
{
    if (!m_confirm)
        return;
    // The files as listed when the confirmation opened: what the user agreed to.
    const CleanupItem item = *std::exchange(m_confirm, std::nullopt);
    // The confirmation is already empty here, so QML sees it closed before the move starts, and a
    // second press finds nothing to confirm.
    Q_EMIT confirmChanged();
    Async::start(m_cleanup.trash(item.files, item.id));
}

void CleanupSheetModel::cancelTrash()
{
    // After confirmTrash() there is nothing left to cancel, so a dialog that also cancels as it
    // closes changes nothing and sends no signal.
    if (!m_confirm)
        return;
    m_confirm.reset();
    Q_EMIT confirmChanged();
}

void CleanupSheetModel::revealItem(const QString &id)
{
    if (const std::optional<CleanupItem> item = itemWithID(id))
        m_cleanup.reveal(*item);
}

void CleanupSheetModel::revealFile(const QString &path) { m_cleanup.revealFile(path); }

void CleanupSheetModel::trashFile(const QString &path)
{
    // Searches the cleaner's whole list, not only the files shown, for the entry that trash()
    // needs. The return after the first match starts one move even if two items list the path; an
    // unknown path does nothing.
    for (const CleanupItem &item : m_cleanup.items()) {
        for (const CleanupFile &file : item.files) {
            if (file.path() == path) {
                Async::start(m_cleanup.trash({file}, path));
                return;
            }
        }
    }
}

std::optional<CleanupItem> CleanupSheetModel::itemWithID(const QString &id) const
{
    // items() returns its list by value, so the match is handed back as a copy, not as a pointer
    // into a list about to go.
    for (const CleanupItem &item : m_cleanup.items()) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

// -- derivation ---------------------------------------------------------------------------------

void CleanupSheetModel::refresh()
{
    // One set holds both item ids and file paths, so the cards and the file lines below are looked
    // up in the same snapshot.
    const QSet<QString> busy = m_cleanup.busy();
    // Looked up once per derivation rather than once per row.
    const QString trashFormat = Tr::tr("Dọn %@");
    QVariantMap rows;
    QStringList ids;
    const QList<CleanupItem> catalogue = CleanupCatalogue::emptyItems();
    const QList<CleanupItem> measured = m_cleanup.items();
    for (const CleanupItem &found : measured) {
        const CleanupItem item = inLanguage(found, catalogue);
        // An id stays in the set when its item leaves the list, so an item that comes back is open
        // again.
        const bool open = m_expanded.contains(item.id);
        QVariantList files;
        // Only an open card shows its files: the others are not worded.
        const qsizetype listed = open ? std::min<qsizetype>(item.files.size(), listedFiles) : 0;
        for (qsizetype i = 0; i < listed; ++i) {
            const CleanupFile &file = item.files.at(i);
            const QString path = file.path();
            // Only splits the path's text for the name and folder, so a file that has already been
            // moved still gets both.
            const QFileInfo info(path);
            files.append(QVariantMap{
                {QStringLiteral("host"), QVariant::fromValue<QObject *>(this)},
                {QStringLiteral("itemId"), item.id},
                {QStringLiteral("index"), int(i)},
                {QStringLiteral("path"), path},
                {QStringLiteral("name"), info.fileName()},
                {QStringLiteral("folder"), Paths::withTilde(info.path(), m_home)},
                {QStringLiteral("date"), m_dates->abbreviated(file.modified)},
                {QStringLiteral("sizeText"), bytes(file.bytes)},
                {QStringLiteral("busy"), busy.contains(path)},
            });
        }
        // Measured against the limit, not against what is listed now, so a closed card has the
        // count too: 40 files give 28, while 12 give 0 and 5 give -7, both without a text.
        const qsizetype more = item.files.size() - listedFiles;
        // The rows map sorts by id, so the cleaner's order is kept in this list, from which the
        // cards are made.
        ids.append(item.id);
        rows.insert(item.id, QVariantMap{
            {QStringLiteral("id"), item.id},
            {QStringLiteral("title"), item.title},
            {QStringLiteral("why"), item.why},
            {QStringLiteral("countLine"), Tr::count("%n tệp · %@", nullptr, qint64(item.files.size()), item.detail)},
            {QStringLiteral("icon"), item.icon},
            {QStringLiteral("sizeText"), bytes(item.bytes)},
            {QStringLiteral("recommended"), item.recommended},
            {QStringLiteral("leaks"), item.id == QLatin1String("leaks")},
            {QStringLiteral("busy"), busy.contains(item.id)},
            {QStringLiteral("expanded"), open},
            {QStringLiteral("trashLabel"), L10n::fill(trashFormat, {bytes(item.bytes)})},
            {QStringLiteral("moreText"), more > 0 ? Tr::count("+ %n tệp nhỏ hơn", nullptr, qint64(more)) : QString()},
            {QStringLiteral("files"), files},
        });
    }
    // Stored before either signal, so a card created at cardsChanged finds its row.
    m_rows = rows;
    // Order counts: a, b turning into b, a makes new cards, while a new size or busy state leaves
    // them alone.
    if (ids != m_cardIDs) {
        m_cardIDs = ids;
        QVariantList cards;
        for (const QString &id : std::as_const(ids))
            cards.append(QVariantMap{{QStringLiteral("host"), QVariant::fromValue<QObject *>(this)}, {QStringLiteral("id"), id}});
        m_cards = cards;
        Q_EMIT cardsChanged();
    }
    // Sent even when the rows came out equal, since the subtitle, mood, spinner or content may
    // differ.
    Q_EMIT changed();
}

QVariantMap CleanupSheetModel::testState() const
{
    // Read from the cleaner rather than from the rows, so busy files are reported for closed cards
    // and beyond the listed twelve as well.
    const QSet<QString> busy = m_cleanup.busy();
    QVariantList items;
    for (const CleanupItem &item : m_cleanup.items()) {
        QStringList busyFiles;
        for (const CleanupFile &file : item.files) {
            if (busy.contains(file.path()))
                busyFiles.append(file.path());
        }
        items.append(QVariantMap{{QStringLiteral("id"), item.id},
                                 {QStringLiteral("fileCount"), qint64(item.files.size())},
                                 {QStringLiteral("bytes"), item.bytes},
                                 {QStringLiteral("busy"), busy.contains(item.id)},
                                 {QStringLiteral("busyFiles"), busyFiles},
                                 {QStringLiteral("expanded"), m_expanded.contains(item.id)}});
    }
    return {{QStringLiteral("content"), content()},
            {QStringLiteral("subtitle"), subtitle()},
            {QStringLiteral("mood"), mood() == int(BeChot::Mood::Worried) ? QStringLiteral("worried") : QStringLiteral("happy")},
            {QStringLiteral("spinner"), showsSpinner()},
            {QStringLiteral("confirmItem"), m_confirm ? QVariant(m_confirm->id) : QVariant()},
            {QStringLiteral("items"), items}};
}
