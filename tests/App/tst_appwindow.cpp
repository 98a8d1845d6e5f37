#include "AgentTabServices.h"
#include "AppFixture.h"
#include "../PostedCalls.h"

#include "App/MainWindow.h"
#include "Core/AppLanguage.h"
#include "DesignSystem/DesignSystem.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

// The main window as the application builds it, under the offscreen platform: what it shows
// locked and unlocked, its rebuilds, its keys and its life.
class TestAppWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<AppFixture>();
        agent = std::make_unique<AgentTabServices>(QDir(f->vault.dir.path()), f->defaults(), f->vault.clock, f->lock,
                                                   f->store(), f->toaster, f->clipboard);
        f->services.teams = &agent->teams;
        f->services.teamSheet = &agent->teamSheet;
        // A user who has read the quick guide: its sheet would take the keys and clicks.
        f->defaults().setValue(u"quickGuideSeen"_s, true);
        f->services.startup = [this]() -> QCoro::Task<> {
            ++startups;
            co_return;
        };
        startups = 0;
        engine = std::make_unique<QQmlEngine>();
        DesignSystem::setUpEngine(*engine);
        window = std::make_unique<MainWindow>(*engine);
    }

    void cleanup()
    {
        window.reset();
        engine.reset();
        agent.reset();
        f.reset();
    }

    void locksAndUnlocks()
    {
        f->authenticator.setAnswer(false);
        open();
        QCOMPARE(screen(), u"lock"_s);
        QCOMPARE(f->authenticator.reasons().size(), 1); // the automatic attempt
        QVERIFY(!rootView());

        // Unlocking shows the root view in the next frame: no fade of the lock screen first.
        f->lock.setLocked(false);
        QVERIFY(rootView());
        QCOMPARE(screen(), u"root"_s);
        QVERIFY(!findItem(u"lockLayer"_s)->property("item").value<QObject *>());
        QTRY_VERIFY(f->store().isLoaded());

        // A new root view after every unlock: back on the launch tab.
        QMetaObject::invokeMethod(rootModel(), "select", Q_ARG(QString, u"teams"_s));
        QCOMPARE(tab(), u"teams"_s);
        f->lock.setLocked(true);
        QCOMPARE(screen(), u"lock"_s);
        QVERIFY(!f->store().isLoaded());
        QTRY_VERIFY(!rootView());
        f->lock.setLocked(false);
        QTRY_VERIFY(rootView());
        QCOMPARE(tab(), u"vault"_s);
    }

    // Behind the lock screen the content is built ahead, hidden and empty: no key's name or
    // value anywhere in the window's tree, nothing of it drawn, enabled or focused, no sheet
    // even for a request that carries a value. The unlock shows that very view with the list
    // filled; the lock empties it at once and builds the next one empty again.
    void contentIsBuiltBehindTheLockWithoutTheVault()
    {
        const QString name = u"Stripe live"_s;
        const QString value = u"sk_live_51HxQmPrebuildProbe0000000000"_s;
        f->unlock();
        const std::optional<Secret> stored = f->store().add(makeSecret(name, value));
        QVERIFY(stored);
        f->lock.setLocked(true);
        // A route to the key and a quick save of its value while locked: neither may show.
        f->router.setSelectedSecret(stored->id);
        f->router.setQuickSave(QuickSaveRequest::withText(value));

        f->authenticator.setAnswer(false);
        open();
        QCOMPARE(screen(), u"lock"_s);
        QQuickItem *layer = findItem(u"mainLayer"_s);
        QVERIFY(layer);
        QTRY_COMPARE(layer->property("status").toInt(), 1); // Loader.Ready
        auto *prebuilt = layer->property("item").value<QQuickItem *>();
        QVERIFY(prebuilt);
        QVERIFY(!rootView());
        QVERIFY(!layer->isVisible());
        QVERIFY(!prebuilt->isEnabled());
        QCOMPARE(prebuilt->property("sheet").toString(), QString());
        QVERIFY(!prebuilt->isAncestorOf(window->window()->activeFocusItem()));
        QCOMPARE(treeHolding({name, value}), QStringList());
        // Assistive technologies are shown the lock screen; what the accessibility tree holds of
        // the content behind it (Qt keeps hidden items there) is marked invisible.
        QList<QAccessibleInterface *> exposed = accessibleNodes();
        QVERIFY(std::any_of(exposed.cbegin(), exposed.cend(), [this](QAccessibleInterface *node) {
            return node->object() == findItem(u"unlockButton"_s) && !node->state().invisible;
        }));
        for (QAccessibleInterface *node : std::as_const(exposed)) {
            auto *item = qobject_cast<QQuickItem *>(node->object());
            if (item && prebuilt->isAncestorOf(item))
                QVERIFY2(node->state().invisible, qPrintable(node->text(QAccessible::Name) + u" "_s + item->metaObject()->className()));
        }

        // The unlock shows it, the list filled from the vault and the quick save presented.
        f->lock.setLocked(false);
        QCOMPARE(rootView(), static_cast<QObject *>(prebuilt));
        QVERIFY(layer->isVisible() && prebuilt->isEnabled());
        QCOMPARE(prebuilt->property("sheet").toString(), u"quickSave"_s);
        QTRY_VERIFY(texts().contains(name));
        exposed = accessibleNodes();
        QVERIFY(std::any_of(exposed.cbegin(), exposed.cend(), [prebuilt](QAccessibleInterface *node) {
            auto *item = qobject_cast<QQuickItem *>(node->object());
            return item && prebuilt->isAncestorOf(item) && !node->state().invisible;
        }));
        f->router.setQuickSave(std::nullopt);
        QQuickItem *list = findItem(u"vaultListView"_s);
        QVERIFY(list);
        auto *rows = qobject_cast<QAbstractItemModel *>(list->property("model").value<QObject *>());
        QVERIFY(rows);
        QCOMPARE(rows->rowCount(), 1);

        // Locked again: its list emptied at once while the lock screen fades in over it, then
        // the view replaced by a new one, as empty.
        const QPointer<QQuickItem> shown = prebuilt;
        f->lock.setLocked(true);
        QVERIFY(shown);
        QCOMPARE(rows->rowCount(), 0);
        QTRY_VERIFY(!shown);
        QTRY_COMPARE(layer->property("status").toInt(), 1);
        QVERIFY(layer->property("item").value<QQuickItem *>());
        QVERIFY(!layer->isVisible());
        QCOMPARE(treeHolding({name, value}), QStringList());
    }

    // What can follow an unlock (a sync pass) waits for the frame that draws the opened vault:
    // it runs once, after a frame synchronised with the root view built at the unlock, never
    // in the unlock's own turn; with the window gone it runs all the same, with its context
    // gone never.
    void workAfterTheUnlockFollowsItsFrame()
    {
        f->authenticator.setAnswer(false);
        open();
        f->lock.setLocked(false);
        QVERIFY(rootView());
        // The window's frames, counted where the render loop swaps them.
        std::atomic<int> frames{0};
        const QMetaObject::Connection counting =
            connect(window->window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        int ran = 0;
        int framesBefore = -1;
        window->afterNextFrame(this, [&] {
            ++ran;
            framesBefore = frames;
        });
        QCOMPARE(ran, 0);
        QTRY_COMPARE(ran, 1);
        QVERIFY(framesBefore >= 1);
        // Later frames run nothing more.
        const int now = frames;
        window->window()->update();
        QTRY_VERIFY(frames > now);
        QVERIFY(postedCallsRan());
        QCOMPARE(ran, 1);
        disconnect(counting);

        // Asked and then the window closed before it drew: run, once.
        window->afterNextFrame(this, [&ran] { ++ran; });
        QVERIFY(window->window()->close());
        QVERIFY(!window->isOpen());
        QTRY_COMPARE(ran, 2);
        // No window: in a later turn of the event loop.
        window->afterNextFrame(this, [&ran] { ++ran; });
        QCOMPARE(ran, 2);
        QTRY_COMPARE(ran, 3);

        // A context gone before the frame: nothing, two frames later.
        open();
        std::atomic<int> later{0};
        connect(window->window(), &QQuickWindow::frameSwapped, this, [&later] { ++later; }, Qt::DirectConnection);
        auto context = std::make_unique<QObject>();
        window->afterNextFrame(context.get(), [&ran] { ++ran; });
        context.reset();
        QTRY_VERIFY(later >= 1);
        window->window()->update();
        QTRY_VERIFY(later >= 2);
        QVERIFY(postedCallsRan());
        QCOMPARE(ran, 3);
    }

    // "Khoá ngay" with locking switched off keeps the window on its tab and still drops the
    // decrypted vault.
    void lockNowWithoutRequiredUnlock()
    {
        f->defaults().setValue(u"requireUnlock"_s, false);
        f->unlock();
        open();
        QMetaObject::invokeMethod(rootModel(), "select", Q_ARG(QString, u"agent"_s));
        QObject *before = rootView();
        click(findItem(u"lockNowButton"_s));
        QVERIFY(!f->store().isLoaded());
        QCOMPARE(screen(), u"root"_s);
        QCOMPARE(rootView(), before);
        QCOMPARE(tab(), u"agent"_s);
    }

    // Ctrl+1 … Ctrl+5 choose the tabs in the sidebar's order and the pill follows.
    void digitsChooseTabs()
    {
        f->unlock();
        open();
        const QStringList order{u"vault"_s, u"teams"_s, u"safety"_s, u"agent"_s, u"settings"_s};
        QQuickItem *pill = findItem(u"selectionPill"_s);
        for (const int i : {2, 4, 0, 3, 1}) {
            QTest::keyClick(window->window(), Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
            QCOMPARE(tab(), order.at(i));
            const qreal rowY = i * (40 + 6);
            QTRY_COMPARE(pill->y(), rowY);
        }
    }

    // A language switch rebuilds the content at once: every text in the new language, a new
    // root view on the tab the user switched on (not the launch tab).
    void languageSwitchRebuilds()
    {
        f->unlock();
        open();
        QMetaObject::invokeMethod(rootModel(), "select", Q_ARG(QString, u"settings"_s));
        QObject *before = rootView();
        const QStringList vietnamese{u"Kho khoá"_s, u"Nhóm"_s, u"An toàn"_s, u"Cài đặt"_s, u"Khoá ngay"_s,
                                     u"Chỉ trên máy này"_s, u"0 khoá"_s};
        const QStringList english{u"Vault"_s, u"Teams"_s, u"Safety"_s, u"Settings"_s, u"Lock now"_s,
                                  u"Only on this computer"_s, u"0 keys"_s};
        QStringList shown = texts();
        for (const QString &text : vietnamese)
            QVERIFY2(shown.contains(text), qPrintable(text));

        f->language.apply(AppLanguage::En, f->defaults());
        QVERIFY(rootView());
        QVERIFY(rootView() != before);
        QCOMPARE(tab(), u"settings"_s);
        shown = texts();
        for (const QString &text : english)
            QVERIFY2(shown.contains(text), qPrintable(text + u" in: "_s + shown.join(u", "_s)));
        for (const QString &text : vietnamese)
            QVERIFY2(!shown.contains(text), qPrintable(text));
        QCOMPARE(window->window()->title(), u"Rovudova"_s);
    }

    // Closing destroys the window with its content; opening again builds a new one whose
    // root view runs its launch task again.
    void closeAndReopen()
    {
        f->unlock();
        open();
        QCOMPARE(startups, 1);
        QSignalSpy closed(window.get(), &MainWindow::closed);
        QPointer<QQuickWindow> first = window->window();
        first->close();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window->isOpen());
        QTRY_VERIFY(first.isNull());
        open();
        QVERIFY(window->window() != nullptr);
        QTRY_COMPARE(startups, 2);
        QCOMPARE(screen(), u"root"_s);
    }

private:
    void open()
    {
        QSignalSpy frame(window.get(), &MainWindow::firstFrame);
        QVERIFY(window->open());
        QVERIFY(frame.count() == 1 || frame.wait());
        QVERIFY(QTest::qWaitForWindowActive(window->window()));
        QCOMPARE(window->window()->objectName(), u"main"_s);
        QCOMPARE(window->window()->minimumSize(), QSize(1040, 640));
    }

    QString screen() const { return window->root()->property("screen").toString(); }
    QObject *rootView() const { return window->root()->property("rootView").value<QObject *>(); }
    QObject *rootModel() const { return rootView()->property("model").value<QObject *>(); }
    QString tab() const { return rootView()->property("tab").toString(); }

    // Every item of the window's visual tree, the menu bar's included.
    QList<QQuickItem *> items() const
    {
        QList<QQuickItem *> all{window->window()->contentItem()};
        for (qsizetype i = 0; i < all.size(); ++i)
            all.append(all.at(i)->childItems());
        return all;
    }

    QQuickItem *findItem(const QString &name) const
    {
        for (QQuickItem *item : items()) {
            if (item->objectName() == name)
                return item;
        }
        qWarning() << "no item" << name;
        return nullptr;
    }

    void click(QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window->window(), Qt::LeftButton, {}, centre.toPoint());
    }

    // The texts of every visible text item of the window, the menu bar's titles included.
    QStringList texts() const
    {
        QStringList found;
        for (QQuickItem *item : items()) {
            if (!item->isVisible() || !item->inherits("QQuickText"))
                continue;
            found.append(item->property("text").toString());
        }
        return found;
    }

    // The window's accessibility tree, walked from the window down.
    QList<QAccessibleInterface *> accessibleNodes() const
    {
        QList<QAccessibleInterface *> found;
        QList<QAccessibleInterface *> open{QAccessible::queryAccessibleInterface(window->window())};
        while (!open.isEmpty()) {
            QAccessibleInterface *node = open.takeLast();
            if (!node)
                continue;
            found.append(node);
            for (int i = 0; i < node->childCount(); ++i)
                open.append(node->child(i));
        }
        return found;
    }

    // The items anywhere in the window's tree, shown or not, whose text holds one of `needles`:
    // "type: text" each.
    QStringList treeHolding(const QStringList &needles) const
    {
        QStringList found;
        for (QQuickItem *item : items()) {
            for (const char *property : {"text", "placeholderText", "displayText"}) {
                const QString text = item->property(property).toString();
                for (const QString &needle : needles) {
                    if (text.contains(needle))
                        found.append(QString::fromLatin1(item->metaObject()->className()) + u": "_s + text);
                }
            }
        }
        return found;
    }

    std::unique_ptr<AppFixture> f;
    std::unique_ptr<AgentTabServices> agent;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<MainWindow> window;
    int startups = 0;
};

QTEST_MAIN(TestAppWindow)

#include "tst_appwindow.moc"
