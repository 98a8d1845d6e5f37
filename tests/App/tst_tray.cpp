// The tray: the level rule and the menu's entries fed directly, the status picture probed
// pixel by pixel, and the tray icon's menu over a router with test doubles.

#include "App/AppRouter.h"
#include "App/FakeMainWindowHost.h"
#include "App/StatusIcon.h"
#include "App/TrayIcon.h"
#include "App/TrayMenu.h"
#include "App/TrayStatus.h"
#include "Core/AppLanguage.h"
#include "Core/Toaster.h"
#include "FakeAuthenticator.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Vault/AppLock.h"
#include "VaultStoreFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// QTest keeps the cells of a data table by metatype, so these types must be declared before they
// can be columns or be fetched.
Q_DECLARE_METATYPE(TrayState)
Q_DECLARE_METATYPE(StatusLevel)
Q_DECLARE_METATYPE(TrayAction)

namespace {

// The shown entries, one per line: "---" for a separator, "(off)" after a disabled entry.
QString shownMenu(const QList<TrayEntry> &entries)
{
    // Hidden entries are left out altogether, so an expected text also proves that nothing else is
    // shown.
    QStringList lines;
    for (const TrayEntry &entry : entries) {
        if (!entry.visible)
            continue;
        if (entry.separator)
            lines.append(u"---"_s);
        else
            lines.append(entry.text + (entry.enabled ? QString() : u" (off)"_s));
    }
    return lines.join(u'\n');
}

// Writes the real menu's actions in the same form as the entry list above, so both can be compared
// with the same kind of text. A change to the marks for separators or disabled entries has to be
// made in both.
QString shownMenu(const QMenu &menu)
{
    QStringList lines;
    for (const QAction *action : menu.actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator())
            lines.append(u"---"_s);
        else
            lines.append(action->text() + (action->isEnabled() ? QString() : u" (off)"_s));
    }
    return lines.join(u'\n');
}

// A state with nothing to report. Rows that start from it do not inherit the fields set for the
// row before.
TrayState fine() { return TrayState{}; }

// Compares channel by channel, so a tolerance of 8 around white accepts 247 to 255 in each. The
// alpha must be above 200 as well: a transparent pixel fails even when its colour fits.
bool near(QRgb pixel, const QColor &expected, int tolerance = 40)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance && qAbs(qGreen(pixel) - expected.green()) <= tolerance
           && qAbs(qBlue(pixel) - expected.blue()) <= tolerance && qAlpha(pixel) > 200;
}

// Everything the tray needs, wired together. The members are built in the order they stand and
// destroyed in reverse, and later ones take references to earlier ones, so the order must be kept:
// the tray comes last because it uses the status, the router and the language.
struct TrayFixture {
    VaultStoreFixture vault;
    FakeAuthenticator authenticator;
    AppLock lock{*vault.defaults, vault.clock, authenticator};
    // An hour's lifetime keeps a toast from ending in the middle of a test.
    Toaster toaster{1h};
    Clipboard clipboard{*QGuiApplication::clipboard(), *vault.defaults, vault.clock, std::make_unique<FakeOneShotTimer>()};
    FakeMainWindowHost windows;
    LanguageSwitcher language;
    // The router gets its timers from this factory, so they too are fakes and move only when a
    // test advances them.
    AppRouter router{AppRouter::Services{toaster, clipboard, lock, *vault.store, windows, language,
                                         [] { return std::unique_ptr<OneShotTimer>(std::make_unique<FakeOneShotTimer>()); },
                                         {u"rovudova"_s}}};
    TrayStatus status{*vault.store, lock};
    TrayIcon tray{status, router, language};
};

} // namespace

class TestTray : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void levelRule_data()
    {
        QTest::addColumn<TrayState>("state");
        QTest::addColumn<StatusLevel>("level");
        QTest::addColumn<QString>("label");
        const QString alert = u"Rovudova: có key bị lộ"_s;
        const QString warn = u"Rovudova: cần chú ý"_s;
        const QString ok = u"Rovudova: an toàn"_s;
        TrayState state;
        // Both counts are set, and the exposed keys decide: 2 exposed and 5 due give alert, not
        // warn.
        state.alertCount = 2;
        state.warnCount = 5;
        QTest::newRow("exposed keys beat keys due") << state << StatusLevel::alert << alert;
        state = fine();
        state.warnCount = 1;
        QTest::newRow("a key due") << state << StatusLevel::warn << warn;
        state = fine();
        state.suggestionCount = 3;
        QTest::newRow("an unsaved key") << state << StatusLevel::warn << warn;
        state = fine();
        state.disk = TrayDisk{true, 4'000'000'000};
        QTest::newRow("only a low disk") << state << StatusLevel::warn << warn;
        // Only the disk is replaced; the other fields are still those of fine(). The first value
        // says whether space is low, the second how many bytes are free.
        state.disk = TrayDisk{false, 400'000'000'000};
        QTest::newRow("a disk with room") << state << StatusLevel::ok << ok;
        state = fine();
        // Being locked does not raise the level.
        state.locked = true;
        QTest::newRow("all fine, locked") << state << StatusLevel::ok << ok;
    }

    void levelRule()
    {
        QFETCH(TrayState, state);
        QFETCH(StatusLevel, level);
        QFETCH(QString, label);
        QCOMPARE(TrayMenu::level(state), level);
        QCOMPARE(TrayMenu::label(level), label);
    }

    void entries_data()
    {
        QTest::addColumn<TrayState>("state");
        QTest::addColumn<QString>("menu");
        // The parts that stay the same around the middle section. The top ends with a line break
        // and the bottom begins with one, so a row adds its counters, each with its own line
        // break, and then the scan entry without one.
        const QString top = u"Lưu nhanh từ clipboard  Ctrl+Alt+K\nTạo mật khẩu mạnh\nMở Rovudova\n---\n"_s;
        const QString bottom = u"\n---\nKhoá ngay\nThoát Rovudova"_s;
        const QString scan = u"Quét lịch sử AI agent"_s;

        TrayState state;
        state.alertCount = 2;
        state.warnCount = 5;
        state.scan = TrayScan{false, true};
        QTest::newRow("exposed") << state << top + u"⚠︎ 2 key bị lộ — cần rotate\n"_s + scan + bottom;
        state = fine();
        state.disk = TrayDisk{true, 4'200'000'000};
        // The first flag says that a scan is running, the second that one can be started. The
        // entry is enabled only for false and true, as the rows below show.
        state.scan = TrayScan{false, true};
        QTest::newRow("only a low disk") << state << top + u"💾 Ổ đĩa sắp đầy — còn 4,2 GB\n"_s + scan + bottom;
        state = fine();
        state.scan = TrayScan{false, true};
        QTest::newRow("all fine: the scan entry alone") << state << top + scan + bottom;
        // Goes on from the state of the row above, so the scan entry stays enabled here.
        state.alertCount = 1;
        state.suggestionCount = 4;
        // Sizes count in thousands: 900,000,000 bytes read 900,0 MB, while the 4,200,000,000 above
        // read 4,2 GB.
        state.disk = TrayDisk{true, 900'000'000};
        QTest::newRow("everything at once")
            << state << top + u"⚠︎ 1 key bị lộ — cần rotate\n💡 4 key chưa lưu\n💾 Ổ đĩa sắp đầy — còn 900,0 MB\n"_s + scan + bottom;
        state = fine();
        state.scan = TrayScan{true, true};
        QTest::newRow("scanning") << state << top + u"Đang quét… (off)"_s + bottom;
        state.scan = TrayScan{false, false};
        QTest::newRow("no access to the home folder") << state << top + scan + u" (off)"_s + bottom;
        state.scan.reset();
        QTest::newRow("no leak scanner") << state << top + scan + u" (off)"_s + bottom;
        // The scan is still unset from the row above, which is why its entry is off here. The
        // locked menu differs in the lock entry, so it is written out instead of using the common
        // bottom.
        state.locked = true;
        QTest::newRow("locked") << state << top + scan + u" (off)\n---\nĐang khoá (off)\nThoát Rovudova"_s;
    }

    void entries()
    {
        QFETCH(TrayState, state);
        QFETCH(QString, menu);
        // The locale is passed in and gives the decimal comma in "4,2 GB", whatever the locale of
        // the machine.
        const QList<TrayEntry> entries = TrayMenu::entries(state, QLocale(u"vi_VN"_s));
        // The text covers only the visible entries, so the full list is counted separately: three
        // actions, a separator, three counters, the scan, a separator, lock and quit make 11.
        QCOMPARE(shownMenu(entries), menu);
        // Every entry is always there, hidden or not, and only quitting names a key.
        QCOMPARE(entries.size(), 11);
        // The "Ctrl+Alt+K" of the quick save is part of its text, not a shortcut of the entry, so
        // its shortcut is expected to be empty.
        for (const TrayEntry &entry : entries)
            QCOMPARE(entry.shortcut, entry.action == TrayAction::Quit ? u"Ctrl+Q"_s : QString());
    }

    void englishAfterASwitch()
    {
        TrayState state;
        state.alertCount = 2;
        state.suggestionCount = 1;
        state.disk = TrayDisk{true, 4'200'000'000};
        LanguageSwitcher language;
        // The switch must come before entries() and label() are called, as they give their texts
        // in the language active at that moment. The number format comes from the locale argument
        // instead: en_US gives "4.2 GB" with a point.
        language.activate(u"en"_s);
        QCOMPARE(shownMenu(TrayMenu::entries(state, QLocale(u"en_US"_s))),
                 u"Quick save from the clipboard  Ctrl+Alt+K\nGenerate a strong password\nOpen Rovudova\n---\n"
                 "⚠︎ Exposed keys: 2 — rotate now\n💡 Unsaved keys: 1\n💾 Disk almost full — 4.2 GB left\n"
                 "Scan AI agent history (off)\n---\nLock now\nQuit Rovudova"_s);
        QCOMPARE(TrayMenu::label(StatusLevel::alert), u"Rovudova: a key is exposed"_s);
    }

    // The dot's colour at its centre, the white ring around it, the ink body and the mint
    // shackle line, at the doubled tray size; the pictures land beside the window shots.
    void statusPicture_data()
    {
        QTest::addColumn<StatusLevel>("level");
        QTest::newRow("ok") << StatusLevel::ok;
        QTest::newRow("warn") << StatusLevel::warn;
        QTest::newRow("alert") << StatusLevel::alert;
    }

    void statusPicture()
    {
        QFETCH(StatusLevel, level);
        // Saving does not create folders, so the target has to exist first.
        QVERIFY(QDir().mkpath(QStringLiteral(UISHOTS_DIR)));
        for (const int side : {22, 44}) {
            const QImage picture = StatusIcon::image(level, side);
            QCOMPARE(picture.size(), QSize(side, side));
            QVERIFY(picture.save(QStringLiteral(UISHOTS_DIR "/status-%1-%2.png").arg(QTest::currentDataTag()).arg(side)));
        }
        // 44 px: two pixels a unit, the 22 × 18 drawing two pixels below the top.
        const QImage picture = StatusIcon::image(level, 44).convertToFormat(QImage::Format_ARGB32);
        // Turns drawing units into pixels: 18 units take 36 of the 44 pixels in height, which
        // leaves 4 above and 4 below. The dot's centre at (17.75, 13.75) becomes (35.5, 31.5) and
        // is cut down to pixel (35, 31). If the drawing moves or is scaled, this mapping and the
        // points below must follow.
        const auto at = [&](qreal x, qreal y) { return picture.pixel(int(x * 2), int(y * 2 + 4)); };
        QVERIFY(near(at(17.75, 13.75), StatusIcon::dotColor(level), 8));
        // Lands on pixel row 23, eight rows above the dot's centre.
        QVERIFY(near(at(17.75, 9.9), Qt::white, 8));          // the ring above the dot
        QVERIFY(near(at(2.0, 12.4), QColor(14, 42, 43)));     // the body's left edge
        QVERIFY(near(at(6.6, 11.5), QColor(14, 42, 43)));     // an eye
        QVERIFY(near(at(5.64, 6.0), QColor(79, 209, 165)));   // the shackle's left leg
        QVERIFY(near(at(9.0, 1.84), QColor(79, 209, 165)));   // its top
        QVERIFY(near(at(9.0, 9.0), Qt::white));               // the body's face
        // The corner lies outside the drawing and must stay fully transparent, so that the panel
        // shows through.
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
        // Each level is drawn once.
        QCOMPARE(StatusIcon::icon(level).cacheKey(), StatusIcon::icon(level).cacheKey());
    }

    void trayFollowsTheServices()
    {
        TrayFixture f;
        // The tooltip is right from construction on, before any service has reported a change.
        QCOMPARE(f.tray.trayIcon().toolTip(), u"Rovudova: an toàn"_s);
        // The fixture starts locked, and the lock entry is enabled only while unlocked.
        f.lock.setLocked(false);
        QVERIFY(f.tray.action(TrayAction::Lock)->isEnabled());
        QVERIFY(!f.tray.action(TrayAction::Scan)->isEnabled());
        QVERIFY(!f.tray.action(TrayAction::LowDisk)->isVisible());

        // The change goes from the status to the tooltip and the menu within this call: the checks
        // below run without a turn of the event loop.
        f.status.setDisk(TrayDisk{true, 4'200'000'000});
        QCOMPARE(f.tray.trayIcon().toolTip(), u"Rovudova: cần chú ý"_s);
        QCOMPARE(shownMenu(*f.tray.menu()), u"Lưu nhanh từ clipboard  Ctrl+Alt+K\nTạo mật khẩu mạnh\nMở Rovudova\n---\n"
                                            "💾 Ổ đĩa sắp đầy — còn 4,2 GB\nQuét lịch sử AI agent (off)\n---\n"
                                            "Khoá ngay\nThoát Rovudova"_s);
        QCOMPARE(f.tray.action(TrayAction::Quit)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

        f.status.setScan(TrayScan{true, true});
        QCOMPARE(f.tray.action(TrayAction::Scan)->text(), u"Đang quét…"_s);
        QVERIFY(!f.tray.action(TrayAction::Scan)->isEnabled());

        // Choosing "Khoá ngay" locks; the entry then reads "Đang khoá".
        f.tray.action(TrayAction::Lock)->trigger();
        // Triggering the action reaches the lock itself, and the lock's change comes back to the
        // same entry as a new text and the disabled state.
        QVERIFY(f.lock.isLocked());
        QCOMPARE(f.tray.action(TrayAction::Lock)->text(), u"Đang khoá"_s);
        QVERIFY(!f.tray.action(TrayAction::Lock)->isEnabled());
    }

    // The counts the store restored at launch decide the level while the vault is locked.
    void countsOfTheLastVaultWhileLocked()
    {
        TrayFixture f;
        // Written before the store is opened again, because the counts are restored at opening.
        f.vault.defaults->setValue(QString::fromLatin1(VaultStore::alertCountKey), 2);
        f.vault.defaults->setValue(QString::fromLatin1(VaultStore::warnCountKey), 5);
        VaultStore &store = f.vault.reopen();
        // A status over the reopened store; the fixture's own was built on the store before it.
        TrayStatus status(store, f.lock);
        QVERIFY(f.lock.isLocked());
        QCOMPARE(status.level(), StatusLevel::alert);
        QCOMPARE(status.state().alertCount, 2);
        QCOMPARE(status.state().warnCount, 5);
    }

    void countersOpenTheSafetyTab_data()
    {
        QTest::addColumn<TrayAction>("action");
        QTest::newRow("exposed") << TrayAction::Exposed;
        QTest::newRow("unsaved") << TrayAction::Unsaved;
        QTest::newRow("low disk") << TrayAction::LowDisk;
    }

    void countersOpenTheSafetyTab()
    {
        QFETCH(TrayAction, action);
        TrayFixture f;
        // With a window present, the router brings it to the front instead of opening another.
        f.windows.hasWindow = true;
        // Goes to the tray directly: the fixture has no counts and no low disk, so these entries
        // are hidden from the menu.
        f.tray.trigger(action);
        QCOMPARE(f.windows.log, QStringList({u"activate"_s, u"raise"_s}));
        QCOMPARE(f.router.openTab(), std::optional<CYTab>(CYTab::safety));
    }

    void quickActionsGoThroughTheRouter()
    {
        TrayFixture f;
        // No window left: "Mở Rovudova" opens a new one.
        int opened = 0;
        // The fake host reports no window throughout this test, so each of the three actions below
        // calls the opener once more.
        f.router.setMainWindowOpener([&opened] { ++opened; });
        f.tray.action(TrayAction::OpenMainWindow)->trigger();
        QCOMPARE(opened, 1);

        // The same system clipboard that the fixture's Clipboard was built on, so the text comes
        // in the way a user's copy would.
        QGuiApplication::clipboard()->setText(u"from the clipboard"_s);
        f.tray.action(TrayAction::QuickSaveFromClipboard)->trigger();
        QCOMPARE(opened, 2);
        // Checked before it is dereferenced; a failed check leaves the test here.
        QVERIFY(f.router.quickSave());
        QCOMPARE(f.router.quickSave()->text, std::optional<QString>(u"from the clipboard"_s));

        f.tray.action(TrayAction::GeneratePassword)->trigger();
        QCOMPARE(opened, 3);
        // The clipboard text had 18 characters, so a length of 20 also shows that the generated
        // password took its place.
        QCOMPARE(f.router.quickSave()->text->size(), 20);

        // Without a leak scanner nothing starts; with one, the entry starts it.
        int scans = 0;
        f.tray.setScanAction([&scans] { ++scans; });
        // Calls the tray directly, past the disabled menu entry: the tray itself must refuse while
        // no scan state is set, even though a scan action is there.
        f.tray.trigger(TrayAction::Scan);
        QCOMPARE(scans, 0);
        f.status.setScan(TrayScan{false, true});
        f.tray.action(TrayAction::Scan)->trigger();
        QCOMPARE(scans, 1);
    }

    void menuIsRebuiltOnALanguageSwitch()
    {
        TrayFixture f;
        f.lock.setLocked(false);
        // Kept only to compare addresses. It must not be dereferenced after the switch, as the
        // menu is replaced.
        const QMenu *before = f.tray.menu();
        f.language.activate(u"en"_s);
        QVERIFY(f.tray.menu() != before);
        // The icon must be handed the new menu as well, or it would go on offering the old one.
        QCOMPARE(f.tray.trayIcon().contextMenu(), f.tray.menu());
        QCOMPARE(shownMenu(*f.tray.menu()), u"Quick save from the clipboard  Ctrl+Alt+K\nGenerate a strong password\nOpen Rovudova\n"
                                            "---\nScan AI agent history (off)\n---\nLock now\nQuit Rovudova"_s);
        QCOMPARE(f.tray.trayIcon().toolTip(), u"Rovudova: all safe"_s);
    }
};

// Menus, the tray icon and the clipboard need a QApplication, which this macro creates; the
// guiless one would not do.
QTEST_MAIN(TestTray)

#include "tst_tray.moc"
