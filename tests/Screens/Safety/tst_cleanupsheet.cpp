// The cleanup sheet's model over a fake cleaner (content states, header, confirmation, the
// item cards' rows), and over the real disk cleaner for a move that outlives its sheet.

#include "Core/AppLanguage.h"
#include "Core/Toaster.h"
#include "DesignSystem/BeChot.h"
#include "Platform/Dialogs/FakeFolderDialog.h"
#include "Platform/FileManager/FakeFileManager.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Safety/CleanupSheetModel.h"
#include "Screens/Safety/DiskCleanupService.h"
#include "Screens/Safety/FakeCleanupService.h"
#include "Suggestions/SuggestionCards.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/FolderBookmark.h"
#include "VaultStoreFixture.h"
#include "Watchers/DiskCleaner.h"
#include "Watchers/DiskMonitor.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime modified(QDate(2026, 10, 2), QTime(9, 30), Qt::UTC);

CleanupItem item(const QString &id, int files, bool recommended = false)
{
    CleanupItem i;
    i.id = id;
    i.title = u"Title of "_s + id;
    i.detail = u"~/."_s + id;
    i.why = u"Why "_s + id;
    i.icon = u"sparkles"_s;
    i.root = u"."_s + id;
    i.recommended = recommended;
    for (int n = 0; n < files; ++n) {
        const qint64 bytes = 1'000'000 * (files - n);
        i.files.append(CleanupFile{QUrl::fromLocalFile(u"/home/dev/."_s + id + u"/f"_s + QString::number(n)), bytes, modified});
        i.bytes += bytes;
    }
    return i;
}

QVariantMap rowOf(const CleanupSheetModel &model, const QString &id) { return model.rows().toMap().value(id).toMap(); }

} // namespace

// A sheet over a fake cleaner and a monitor of a fixed reading.
struct SheetFixture {
    VaultStoreFixture vault;
    FakeSystemSounds sounds;
    SuggestionPanel panel{{*vault.defaults, sounds}, std::make_unique<FakeOneShotTimer>()};
    FakeOneShotTimer timer;
    DiskSpace space{400'000'000'000, 1'000'000'000'000};
    DiskMonitor monitor{{*vault.defaults, vault.clock, timer, panel, [this] { return std::optional<DiskSpace>(space); }}};
    FakeCleanupService cleaner;
    LanguageSwitcher language;

    SheetFixture() { monitor.refresh(); }

    std::unique_ptr<CleanupSheetModel> sheet(const QString &locale = u"vi_VN"_s)
    {
        return std::make_unique<CleanupSheetModel>(
            CleanupSheetModel::Services{cleaner, &monitor, u"/home/dev"_s, locale, QTimeZone::utc(), &language});
    }
};

class TestCleanupSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:

    // What the sheet shows follows the cleaner alone, in the order of the rules.
    void contentStates_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("measuring");
        QTest::addColumn<bool>("items");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("spinner");

        QTest::newRow("no access at all") << false << false << false << false << u"prompt"_s << false;
        QTest::newRow("no access, items from before") << false << false << true << true << u"prompt"_s << true;
        QTest::newRow("scanner's read access, measuring") << false << true << true << false << u"measuring"_s << false;
        QTest::newRow("write access, measuring") << true << false << true << false << u"measuring"_s << false;
        QTest::newRow("measuring again over a list") << true << true << true << true << u"list"_s << true;
        QTest::newRow("read access, list") << false << true << false << true << u"list"_s << false;
        QTest::newRow("nothing to clean") << true << false << false << false << u"empty"_s << false;
    }
    void contentStates()
    {
        QFETCH(bool, write);
        QFETCH(bool, read);
        QFETCH(bool, measuring);
        QFETCH(bool, items);
        QFETCH(QString, content);
        QFETCH(bool, spinner);
        SheetFixture f;
        f.cleaner.setWriteAccess(write);
        f.cleaner.setReadAccess(read);
        f.cleaner.setMeasuring(measuring);
        if (items)
            f.cleaner.setItems({item(u"claude-old"_s, 2)});
        const auto sheet = f.sheet();
        QCOMPARE(sheet->content(), content);
        QCOMPARE(sheet->showsSpinner(), spinner);

        // And it follows the cleaner: a measurement that ends with nothing leaves the empty
        // view (or the prompt).
        QSignalSpy changed(sheet.get(), &CleanupSheetModel::changed);
        f.cleaner.setMeasuring(false);
        f.cleaner.setItems({});
        QCOMPARE(sheet->content(), write || read ? u"empty"_s : u"prompt"_s);
        QVERIFY(!sheet->showsSpinner());
    }

    // The prompt's button: a cancelled dialog changes nothing and measures nothing; a granted
    // one measures once.
    void grantAccess()
    {
        SheetFixture f;
        const auto sheet = f.sheet();
        sheet->grantAccess();
        QTRY_COMPARE(f.cleaner.chooseCalls, 1);
        QCOMPARE(f.cleaner.measureCalls, 0);
        QCOMPARE(sheet->content(), u"prompt"_s);

        f.cleaner.chooseAnswer = true;
        sheet->grantAccess();
        QTRY_COMPARE(f.cleaner.measureCalls, 1);
        QCOMPARE(f.cleaner.chooseCalls, 2);
        QCOMPARE(sheet->content(), u"empty"_s);
    }

    // The subtitle counts what was freed from the first byte on, also in a sheet opened later
    // (the total is the cleaner's); the mascot is worried whenever the disk is low.
    void header()
    {
        SheetFixture f;
        auto sheet = f.sheet();
        const QString free = SuggestionCards::byteCount(400'000'000'000);
        QCOMPARE(sheet->subtitle(), u"Còn trống "_s + free + u" · tệp vào Thùng rác, khôi phục được"_s);
        QCOMPARE(sheet->mood(), int(BeChot::Mood::Happy));

        f.cleaner.setFreedTotal(1);
        QCOMPARE(sheet->subtitle(), u"Còn trống "_s + free + u" · đã dọn "_s + SuggestionCards::byteCount(1));
        f.cleaner.setFreedTotal(2'500'000'000);
        sheet.reset();
        sheet = f.sheet();
        QCOMPARE(sheet->subtitle(), u"Còn trống "_s + free + u" · đã dọn "_s + SuggestionCards::byteCount(2'500'000'000));

        // Low while the list is empty, and while it holds items.
        f.space = {14'000'000'000, 1'000'000'000'000};
        f.monitor.refresh();
        QCOMPARE(sheet->mood(), int(BeChot::Mood::Worried));
        QVERIFY(sheet->subtitle().startsWith(u"Còn trống "_s + SuggestionCards::byteCount(14'000'000'000)));
        f.cleaner.setWriteAccess(true);
        f.cleaner.setItems({item(u"leaks"_s, 1)});
        QCOMPARE(sheet->mood(), int(BeChot::Mood::Worried));
        QCOMPARE(sheet->testState().value(u"mood"_s).toString(), u"worried"_s);
    }

    // The confirmation names the files and size and says why; confirming moves the files as
    // listed when it opened, with the item's id as busy key; cancelling moves nothing.
    void confirmation()
    {
        SheetFixture f;
        f.cleaner.setWriteAccess(true);
        f.cleaner.setItems({item(u"claude-old"_s, 3, true), item(u"leaks"_s, 1)});
        const auto sheet = f.sheet();
        QSignalSpy confirmChanged(sheet.get(), &CleanupSheetModel::confirmChanged);

        sheet->askTrash(u"claude-old"_s);
        QCOMPARE(sheet->confirmItem(), u"claude-old"_s);
        QCOMPARE(sheet->confirmTitle(), u"Chuyển 3 tệp ("_s + SuggestionCards::byteCount(6'000'000) + u") vào Thùng rác?"_s);
        QCOMPARE(sheet->confirmMessage(), u"Transcript các phiên đã xong. Xoá thì không `claude --resume` lại được phiên đó. "
                                           "Thường chứa key từng dán vào chat."_s);
        QVERIFY(f.cleaner.trashCalls.isEmpty());

        sheet->cancelTrash();
        QCOMPARE(sheet->confirmItem(), QString());
        QVERIFY(f.cleaner.trashCalls.isEmpty());

        sheet->askTrash(u"claude-old"_s);
        // A file leaves the item (a single move) while the confirmation shows.
        CleanupItem shrunk = item(u"claude-old"_s, 3, true);
        shrunk.files.removeLast();
        f.cleaner.setItems({shrunk, item(u"leaks"_s, 1)});
        sheet->confirmTrash();
        QCOMPARE(sheet->confirmItem(), QString());
        QTRY_COMPARE(f.cleaner.trashCalls.size(), 1);
        QCOMPARE(f.cleaner.trashCalls.first().key, u"claude-old"_s);
        QCOMPARE(f.cleaner.trashCalls.first().paths,
                 (QStringList{u"/home/dev/.claude-old/f0"_s, u"/home/dev/.claude-old/f1"_s, u"/home/dev/.claude-old/f2"_s}));
        QCOMPARE(confirmChanged.count(), 4);

        // Confirming twice, or with nothing asked, moves nothing more.
        sheet->confirmTrash();
        QCOMPARE(f.cleaner.trashCalls.size(), 1);
    }

    // A language switch words again what the model writes: a card's title, reason and count
    // line, and an open confirmation's reason, from the catalogue of the new language (the
    // cleaner wrote them when it measured); an item the catalogue does not know keeps its own
    // texts. File dates stay in the system's locale, as every date does.
    void languageSwitch()
    {
        SheetFixture f;
        f.cleaner.setWriteAccess(true);
        f.cleaner.setItems({item(u"leaks"_s, 1), item(u"elsewhere"_s, 1)});
        const auto sheet = f.sheet();
        sheet->setExpanded(u"leaks"_s, true);
        sheet->askTrash(u"leaks"_s);
        QCOMPARE(rowOf(*sheet, u"leaks"_s).value(u"title"_s).toString(), u"Tệp còn chứa key bị lộ"_s);
        const QString date = rowOf(*sheet, u"leaks"_s).value(u"files"_s).toList().first().toMap().value(u"date"_s).toString();
        QSignalSpy confirmChanged(sheet.get(), &CleanupSheetModel::confirmChanged);

        f.language.activate(u"en"_s);
        QCOMPARE(confirmChanged.count(), 1);
        QCOMPARE(sheet->confirmMessage(), u"Removes traces of keys from agent histories. You still have to rotate the keys — "
                                          u"deleting files does not take back a leaked key."_s);
        const QVariantMap leaks = rowOf(*sheet, u"leaks"_s);
        QCOMPARE(leaks.value(u"title"_s).toString(), u"Files that still hold leaked keys"_s);
        QCOMPARE(leaks.value(u"why"_s).toString(), sheet->confirmMessage());
        QVERIFY(!leaks.value(u"countLine"_s).toString().contains(u"tệp"_s));
        QCOMPARE(leaks.value(u"files"_s).toList().first().toMap().value(u"date"_s).toString(), date);
        QCOMPARE(rowOf(*sheet, u"elsewhere"_s).value(u"why"_s).toString(), u"Why elsewhere"_s);
    }

    // An open card lists at most 12 files and counts the rest; a closed one lists none.
    void fileRows_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("more");
        QTest::newRow("1 file") << 1 << 1 << QString();
        QTest::newRow("12 files") << 12 << 12 << QString();
        QTest::newRow("13 files") << 13 << 12 << u"+ 1 tệp nhỏ hơn"_s;
        QTest::newRow("40 files") << 40 << 12 << u"+ 28 tệp nhỏ hơn"_s;
    }
    void fileRows()
    {
        QFETCH(int, files);
        QFETCH(int, rows);
        QFETCH(QString, more);
        SheetFixture f;
        f.cleaner.setWriteAccess(true);
        f.cleaner.setItems({item(u"codex-old"_s, files)});
        const auto sheet = f.sheet();
        QCOMPARE(rowOf(*sheet, u"codex-old"_s).value(u"files"_s).toList().size(), 0);
        sheet->toggleExpanded(u"codex-old"_s);
        const QVariantMap row = rowOf(*sheet, u"codex-old"_s);
        QVERIFY(row.value(u"expanded"_s).toBool());
        const QVariantList listed = row.value(u"files"_s).toList();
        QCOMPARE(listed.size(), rows);
        // Largest first, as the cleaner keeps them.
        QCOMPARE(listed.first().toMap().value(u"path"_s).toString(), u"/home/dev/.codex-old/f0"_s);
        QCOMPARE(row.value(u"moreText"_s).toString(), more);
        QCOMPARE(row.value(u"countLine"_s).toString(), QString::number(files) + u" tệp · ~/.codex/sessions"_s);
        sheet->toggleExpanded(u"codex-old"_s);
        QCOMPARE(rowOf(*sheet, u"codex-old"_s).value(u"files"_s).toList().size(), 0);
    }

    // The looks of a card: the leaked-key group apart from the others, the recommended pill,
    // the busy item and the busy file, which leaves its card's trash button usable.
    void cardRows()
    {
        SheetFixture f;
        f.cleaner.setWriteAccess(true);
        f.cleaner.setItems({item(u"claude-old"_s, 2, true), item(u"leaks"_s, 2)});
        const auto sheet = f.sheet(u"en_US"_s);
        sheet->setExpanded(u"leaks"_s, true);
        QVariantMap leaks = rowOf(*sheet, u"leaks"_s);
        QVariantMap old = rowOf(*sheet, u"claude-old"_s);
        QVERIFY(leaks.value(u"leaks"_s).toBool());
        QVERIFY(!old.value(u"leaks"_s).toBool());
        QVERIFY(old.value(u"recommended"_s).toBool());
        QVERIFY(!leaks.value(u"recommended"_s).toBool());
        QCOMPARE(old.value(u"trashLabel"_s).toString(), u"Dọn "_s + SuggestionCards::byteCount(3'000'000));
        QCOMPARE(old.value(u"sizeText"_s).toString(), SuggestionCards::byteCount(3'000'000));

        const QVariantMap file = leaks.value(u"files"_s).toList().at(1).toMap();
        QCOMPARE(file.value(u"name"_s).toString(), u"f1"_s);
        QCOMPARE(file.value(u"folder"_s).toString(), u"~/.leaks"_s);
        QCOMPARE(file.value(u"date"_s).toString(), u"Oct 2, 2026"_s);
        QCOMPARE(file.value(u"sizeText"_s).toString(), SuggestionCards::byteCount(1'000'000));

        // One file moving: only that row is busy.
        f.cleaner.setBusy({u"/home/dev/.leaks/f1"_s});
        leaks = rowOf(*sheet, u"leaks"_s);
        QVERIFY(!leaks.value(u"busy"_s).toBool());
        QVERIFY(leaks.value(u"files"_s).toList().at(1).toMap().value(u"busy"_s).toBool());
        QVERIFY(!leaks.value(u"files"_s).toList().at(0).toMap().value(u"busy"_s).toBool());
        // The whole item moving: the card is busy, its open list stays.
        f.cleaner.setBusy({u"leaks"_s});
        leaks = rowOf(*sheet, u"leaks"_s);
        QVERIFY(leaks.value(u"busy"_s).toBool());
        QVERIFY(leaks.value(u"expanded"_s).toBool());
        QVERIFY(!rowOf(*sheet, u"claude-old"_s).value(u"busy"_s).toBool());
    }

    // A single file moves alone, at once, its path as busy key; reveals go to the cleaner.
    void singleFileAndReveals()
    {
        SheetFixture f;
        f.cleaner.setWriteAccess(true);
        f.cleaner.setItems({item(u"leaks"_s, 3)});
        const auto sheet = f.sheet();
        sheet->trashFile(u"/home/dev/.leaks/f2"_s);
        QTRY_COMPARE(f.cleaner.trashCalls.size(), 1);
        QCOMPARE(f.cleaner.trashCalls.first().paths, QStringList{u"/home/dev/.leaks/f2"_s});
        QCOMPARE(f.cleaner.trashCalls.first().key, u"/home/dev/.leaks/f2"_s);
        sheet->trashFile(u"/home/dev/not-listed"_s);
        QCOMPARE(f.cleaner.trashCalls.size(), 1);

        sheet->revealItem(u"leaks"_s);
        sheet->revealFile(u"/home/dev/.leaks/f0"_s);
        QCOMPARE(f.cleaner.revealed, QStringList{u"leaks"_s});
        QCOMPARE(f.cleaner.revealedFiles, QStringList{u"/home/dev/.leaks/f0"_s});
    }

    // Over the real cleaner: a confirmed move goes on after the sheet is gone, and its toast
    // shows; the subtitle of the next sheet counts what it freed.
    void moveOutlivesTheSheet()
    {
        SheetFixture f;
        QTemporaryDir home(QDir::homePath() + u"/granted-XXXXXX"_s);
        const QString file = home.filePath(u".claude/projects/p/old.jsonl"_s);
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(out.write(QByteArray(64 * 1024, 'x')) > 0);
        }
        f.vault.load();
        f.vault.defaults->setValue(QLatin1String(DiskCleaner::writeBookmarkKey), *FolderBookmark::make(home.path()));
        FakeFolderDialog dialog;
        FakeFileManager fileManager;
        Toaster toaster;
        DiskCleaner cleaner({*f.vault.defaults, f.vault.clock, f.vault.store->queries(), dialog, fileManager, toaster, f.monitor, home.path()});
        DiskCleanupService service(cleaner, fileManager, *f.vault.defaults, nullptr);
        // The transcript is old by the time of the cleaner's clock.
        f.vault.clock.setNow(QDateTime::currentDateTimeUtc().addDays(60));

        auto sheet = std::make_unique<CleanupSheetModel>(CleanupSheetModel::Services{service, &f.monitor, home.path()});
        QVERIFY(sheet->content() != u"prompt"_s);
        QCoro::waitFor(cleaner.measure());
        const QList<CleanupItem> found = cleaner.items();
        QCOMPARE(found.size(), 1);
        sheet->askTrash(found.first().id);
        sheet->confirmTrash();
        sheet.reset();

        QTRY_VERIFY(!QFile::exists(file));
        QTRY_VERIFY(toaster.current().text.startsWith(u"Đã chuyển "_s));
        QVERIFY(cleaner.freedTotal() > 0);
        const auto later = std::make_unique<CleanupSheetModel>(CleanupSheetModel::Services{service, &f.monitor, home.path()});
        QVERIFY(later->subtitle().contains(u"đã dọn "_s + SuggestionCards::byteCount(cleaner.freedTotal())));
        QCOMPARE(later->content(), u"empty"_s);
        QVERIFY(fileManager.revealed.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCleanupSheet)

#include "tst_cleanupsheet.moc"
