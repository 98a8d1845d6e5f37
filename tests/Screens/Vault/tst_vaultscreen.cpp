/*
 * Checks the vault screen's model in its wide and narrow layouts, and at the end the QML view that
 * follows it. The layouts use the router's selected key differently. In the wide one it is a
 * lasting selection that the detail shows; in the narrow one a new value is a request, which
 * becomes the only page on the path and is then cleared from the router. Tests build their own
 * fixture, so no selection or path carries over.
 */
#include "AppFixture.h"
#include "DesignSystem/CYLayout.h"
#include "DesignSystem/DesignSystem.h"
#include "Screens/Vault/VaultListModel.h"
#include "Screens/Vault/VaultScreenModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The form without braces is the one the model's ids are compared in.
QString idText(const QUuid &id) { return id.toString(QUuid::WithoutBraces); }

// The window's services over a loaded vault of three keys, the last one a favourite (the
// store puts it first).
struct ScreenFixture {
    AppFixture app;
    QList<Secret> keys;

    // Without seeding the vault is unlocked but holds no key.
    explicit ScreenFixture(bool seeded = true)
    {
        app.unlock();
        if (!seeded)
            return;
        for (const QString &name : {u"Alpha"_s, u"Beta"_s, u"Gamma"_s}) {
            Secret s = makeSecret(name, u"value-of-"_s + name + u"-0123456789"_s);
            // The favourite is added last but listed first, so a test can tell the store's first
            // key from the first one added.
            s.isFavorite = name == u"Gamma"_s;
            app.vault.clock.advanceSeconds(60);
            // Keeps what the store returned, so the ids compared later are the store's own.
            keys.append(*app.store().add(s));
        }
    }

    AppRouter &router() { return app.router; }
    std::optional<QUuid> selected() { return app.router.selectedSecret(); }
    QUuid id(const QString &name) const
    {
        for (const Secret &s : keys) {
            if (s.name == name)
                return s.id;
        }
        // An unknown name gives a null id, which matches no seeded key.
        return {};
    }
    // The layout is set before `appear`, because appearing acts on it: wide selects the first key
    // if none is selected, narrow opens a waiting request.
    std::unique_ptr<VaultScreenModel> screen(bool wide)
    {
        auto model = std::make_unique<VaultScreenModel>(app.services);
        model->setLayoutWidth(wide ? 1100 : 700);
        model->setWide(wide);
        model->appear();
        return model;
    }
};

} // namespace

class TestVaultScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnWidth_data();
    void columnWidth();
    void wideOnAnEmptyVault();
    void wideSelectsTheFirstKeyWhenNothingIsSelected();
    void wideKeepsASelection();
    void wideBeforeTheVaultIsRead();
    void staleSelectionShowsTheEmptyDetail();
    void deletingTheShownKeyInWide();
    void narrowTapPushes();
    void narrowRouterChangeOpensOneKey();
    void narrowOpensARequestMadeBeforeIt();
    void deletingInNarrowReturnsToTheList();
    void layoutSwitchKeepsPathAndRouter();
    void viewFollowsTheLayout();
};

// The expected column is 0.42 of the layout, at most 440, and gives way where the detail needs the
// room. At 790 the share would be 331.8, but 328 is expected; at 800 the share of 336 fits; at
// 1048 it is 440.16, just over the cap.
void TestVaultScreen::columnWidth_data()
{
    QTest::addColumn<qreal>("layoutWidth");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<qreal>("column");
    // The 0 in the narrow rows is a filler: no column is compared there.
    QTest::newRow("700") << 700.0 << false << 0.0;
    QTest::newRow("781") << 781.0 << false << 0.0;
    QTest::newRow("782: the narrowest column") << 782.0 << true << 320.0;
    QTest::newRow("790: the detail keeps 430") << 790.0 << true << 328.0;
    QTest::newRow("800") << 800.0 << true << 336.0;
    QTest::newRow("819: a 1040 window's tab") << 819.0 << true << 0.42 * 819;
    QTest::newRow("1000") << 1000.0 << true << 420.0;
    QTest::newRow("1048") << 1048.0 << true << 440.0;
    QTest::newRow("1400") << 1400.0 << true << 440.0;
}

void TestVaultScreen::columnWidth()
{
    QFETCH(qreal, layoutWidth);
    QFETCH(bool, wide);
    QFETCH(qreal, column);
    // The layout is wide where the window tells its screens so: where the narrowest column,
    // its gap and the detail fit.
    QCOMPARE(layoutWidth >= CYLayoutAttached::wideFrom, wide);
    if (wide) {
        QCOMPARE(VaultScreenModel::columnWidthFor(layoutWidth), column);
        // Holds apart from the table's numbers: whatever the column takes, the detail keeps its
        // minimum beside the gap.
        QVERIFY(layoutWidth - column - VaultScreenModel::columnGap >= VaultScreenModel::minDetailWidth);
    }
}

void TestVaultScreen::wideOnAnEmptyVault()
{
    ScreenFixture f(false);
    const auto screen = f.screen(true);
    QCOMPARE(f.selected(), std::nullopt);
    QCOMPARE(screen->detailId(), QString());
    // A key saved afterwards is the quick save's to select, not the screen's.
    f.app.store().add(makeSecret(u"Later"_s, u"value-later-0123456789"_s));
    QCOMPARE(f.selected(), std::nullopt);
    QCOMPARE(screen->detailId(), QString());
}

void TestVaultScreen::wideSelectsTheFirstKeyWhenNothingIsSelected()
{
    ScreenFixture f;
    const auto screen = f.screen(true);
    // The favourite stands first in the store.
    QCOMPARE(f.selected(), f.id(u"Gamma"_s));
    QCOMPARE(screen->detailId(), idText(f.id(u"Gamma"_s)));
    QCOMPARE(screen->listSelection(), idText(f.id(u"Gamma"_s)));
    // A tap selects through the router.
    screen->choose(idText(f.id(u"Alpha"_s)));
    QCOMPARE(f.selected(), f.id(u"Alpha"_s));
    QCOMPARE(screen->detailId(), idText(f.id(u"Alpha"_s)));
    // Choosing in the wide layout leaves the path alone; pages belong to the narrow one.
    QVERIFY(screen->path().isEmpty());
}

// Beta is not the store's first key, so a screen that replaced the selection on appearing would be
// noticed here.
void TestVaultScreen::wideKeepsASelection()
{
    ScreenFixture f;
    f.router().setSelectedSecret(f.id(u"Beta"_s));
    const auto screen = f.screen(true);
    QCOMPARE(f.selected(), f.id(u"Beta"_s));
    QCOMPARE(screen->detailId(), idText(f.id(u"Beta"_s)));
}

void TestVaultScreen::wideBeforeTheVaultIsRead()
{
    // The window comes before the vault has been read: the first key once it has.
    AppFixture app;
    VaultFile document;
    document.items = {makeSecret(u"One"_s, u"value-one-0123456789"_s), makeSecret(u"Two"_s, u"value-two-0123456789"_s)};
    document.teams = QList<Team>();
    app.vault.writeVault(document);
    app.lock.setLocked(false);
    VaultScreenModel screen(app.services);
    screen.setWide(true);
    screen.appear();
    // Nothing can be selected before the load, and appearing early must not use up the choice of a
    // first key.
    QCOMPARE(app.router.selectedSecret(), std::nullopt);
    app.vault.load();
    QVERIFY(app.store().isLoaded());
    // Compared with the store's first key, not the document's, since the order shown is the
    // store's.
    QCOMPARE(app.router.selectedSecret(), app.store().queries().items().first().id);
    QCOMPARE(screen.detailId(), idText(app.store().queries().items().first().id));
}

// An id without a key behind it empties the detail but stays in the router; the screen does not
// fall back to the first key.
void TestVaultScreen::staleSelectionShowsTheEmptyDetail()
{
    ScreenFixture f;
    const QUuid gone = QUuid::createUuid();
    f.router().setSelectedSecret(gone);
    const auto screen = f.screen(true);
    QCOMPARE(screen->detailId(), QString());
    QCOMPARE(f.selected(), gone);
    // A key removed elsewhere while shown: the same.
    screen->choose(idText(f.id(u"Beta"_s)));
    // Made after the choice of Beta, so it counts only what the deletion causes.
    QSignalSpy detail(screen.get(), &VaultScreenModel::detailIdChanged);
    QVERIFY(f.app.store().deleteSecret(f.id(u"Beta"_s)));
    QCOMPARE(detail.count(), 1);
    QCOMPARE(screen->detailId(), QString());
    QCOMPARE(f.selected(), f.id(u"Beta"_s));
}

// Deleting from the detail differs from a removal elsewhere: `detailDeleted` also clears the
// router. The first key is not selected in its place.
void TestVaultScreen::deletingTheShownKeyInWide()
{
    ScreenFixture f;
    const auto screen = f.screen(true);
    screen->choose(idText(f.id(u"Beta"_s)));
    QVERIFY(f.app.store().deleteSecret(f.id(u"Beta"_s)));
    screen->detailDeleted();
    QCOMPARE(f.selected(), std::nullopt);
    QCOMPARE(screen->detailId(), QString());
}

// Narrow taps stack pages on the path and never touch the router, so going back from Beta shows
// Alpha again.
void TestVaultScreen::narrowTapPushes()
{
    ScreenFixture f;
    const auto screen = f.screen(false);
    QCOMPARE(f.selected(), std::nullopt);
    QCOMPARE(screen->listSelection(), QString());
    screen->choose(idText(f.id(u"Alpha"_s)));
    QCOMPARE(screen->pathTexts(), QStringList{idText(f.id(u"Alpha"_s))});
    QCOMPARE(f.selected(), std::nullopt);
    screen->choose(idText(f.id(u"Beta"_s)));
    QCOMPARE(screen->path().size(), 2);
    screen->popDetail();
    QCOMPARE(screen->pathTexts(), QStringList{idText(f.id(u"Alpha"_s))});
    screen->popDetail();
    // One pop more than there are pages: an empty path stays empty.
    screen->popDetail();
    QVERIFY(screen->path().isEmpty());
}

// A request replaces the whole path instead of adding to it: Alpha and Beta are open, and only
// Gamma is left.
void TestVaultScreen::narrowRouterChangeOpensOneKey()
{
    ScreenFixture f;
    const auto screen = f.screen(false);
    screen->choose(idText(f.id(u"Alpha"_s)));
    screen->choose(idText(f.id(u"Beta"_s)));
    f.router().setSelectedSecret(f.id(u"Gamma"_s));
    QCOMPARE(screen->pathTexts(), QStringList{idText(f.id(u"Gamma"_s))});
    // The request is used up at once. Were the id left in the router, asking for Gamma again below
    // would set the value it already holds.
    QCOMPARE(f.selected(), std::nullopt);
    // The same key asked again is a change again.
    screen->popToList();
    f.router().setSelectedSecret(f.id(u"Gamma"_s));
    QCOMPARE(screen->pathTexts(), QStringList{idText(f.id(u"Gamma"_s))});
    QCOMPARE(f.selected(), std::nullopt);
}

void TestVaultScreen::narrowOpensARequestMadeBeforeIt()
{
    // The Safety screen (or the end of a quick save) sets the key, then the tab switch makes
    // the screen.
    ScreenFixture f;
    // The second round asks a new screen for the same key, which works only if the first screen
    // cleared the router.
    for (int round = 0; round < 2; ++round) {
        f.router().setSelectedSecret(f.id(u"Beta"_s));
        const auto screen = f.screen(false);
        QCOMPARE(screen->pathTexts(), QStringList{idText(f.id(u"Beta"_s))});
        QCOMPARE(f.selected(), std::nullopt);
    }
}

void TestVaultScreen::deletingInNarrowReturnsToTheList()
{
    ScreenFixture f;
    const auto screen = f.screen(false);
    screen->choose(idText(f.id(u"Alpha"_s)));
    screen->choose(idText(f.id(u"Beta"_s)));
    QVERIFY(f.app.store().deleteSecret(f.id(u"Beta"_s)));
    screen->detailDeleted();
    // The whole path goes, not just the deleted page: Alpha lay under Beta and is dropped too.
    QVERIFY(screen->path().isEmpty());
    QCOMPARE(f.selected(), std::nullopt);
}

void TestVaultScreen::layoutSwitchKeepsPathAndRouter()
{
    ScreenFixture f;
    const auto screen = f.screen(false);
    screen->choose(idText(f.id(u"Alpha"_s)));
    // Wide: the path stays; the wide layout's appearance selects the first key.
    screen->setWide(true);
    QCOMPARE(screen->pathTexts(), QStringList{idText(f.id(u"Alpha"_s))});
    // Switching to wide selects the first key by itself, without another `appear`; the open page,
    // Alpha, is not taken over as the selection.
    QCOMPARE(f.selected(), f.id(u"Gamma"_s));
    screen->choose(idText(f.id(u"Beta"_s)));
    // Narrow again: the router's value was a selection, not a request; both stay.
    screen->setWide(false);
    QCOMPARE(screen->pathTexts(), QStringList{idText(f.id(u"Alpha"_s))});
    QCOMPARE(f.selected(), f.id(u"Beta"_s));
    // The router still holds Beta, but the narrow list marks no row.
    QCOMPARE(screen->listSelection(), QString());
    // A request while narrow is one.
    f.router().setSelectedSecret(f.id(u"Gamma"_s));
    QCOMPARE(screen->pathTexts(), QStringList{idText(f.id(u"Gamma"_s))});
    QCOMPARE(f.selected(), std::nullopt);
}

// Drives the real view through one change of layout and checks that list, detail and pages follow
// the model. Only the root's width is changed; the rest must come from the bindings.
void TestVaultScreen::viewFollowsTheLayout()
{
    ScreenFixture f;
    QQmlEngine engine;
    // Done before the component is compiled, as its imports are resolved through this engine.
    DesignSystem::setUpEngine(engine);
    QQuickWindow window;
    window.resize(1100, 800);
    QQmlComponent component(&engine);
    // The wrapper works out the layout from its own width, so setting the width to 700 further
    // down is enough to make the view narrow.
    component.setData("import QtQuick\nimport Rovudova.Design\nimport Rovudova.Screens.Vault\n"
                      "Item { property alias view: view; CYLayout.isWide: width >= 780; CYLayout.layoutWidth: width\n"
                      "  VaultView { id: view; anchors.fill: parent } }\n",
                      QUrl());
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // Declared after the engine and the window, so the root item is destroyed before either of
    // them.
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{u"parent"_s, QVariant::fromValue(window.contentItem())}, {u"width"_s, 1100}, {u"height"_s, 800}})));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *view = root->property("view").value<QQuickItem *>();
    auto *screen = view->property("screen").value<VaultScreenModel *>();
    QVERIFY(screen->wide());
    // 0.42 of 1100 would be 462, so the cap of 440 applies.
    QCOMPARE(screen->columnWidth(), 440.0);
    QCOMPARE(f.selected(), f.id(u"Gamma"_s));
    // Looks the list up at each call, because a change of layout brings a new list and a kept
    // pointer would belong to the old one.
    const auto listModel = [view] {
        auto *list = view->property("list").value<QQuickItem *>();
        return list ? list->property("model").value<VaultListModel *>() : nullptr;
    };
    auto *detail = view->property("detail").value<QQuickItem *>();
    QVERIFY(detail);
    QCOMPARE(detail->property("secretId").toString(), idText(f.id(u"Gamma"_s)));

    // Another key: a fresh page.
    screen->choose(idText(f.id(u"Alpha"_s)));
    // Compares the items and not their ids: a page that merely took the new `secretId` would not
    // pass. The exchange may need the event loop, hence the retry.
    QTRY_VERIFY(view->property("detail").value<QQuickItem *>() != detail);
    QCOMPARE(view->property("detail").value<QQuickItem *>()->property("secretId").toString(), idText(f.id(u"Alpha"_s)));

    // The list's search and filter start afresh in the other layout.
    QVERIFY(listModel());
    // Both are set away from their defaults, so finding the defaults after the switch shows that
    // nothing was carried over.
    listModel()->setQuery(u"al"_s);
    listModel()->setFilterName(u"favorites"_s);
    root->setWidth(700);
    QVERIFY(!screen->wide());
    QCOMPARE(listModel()->query(), QString());
    QCOMPARE(listModel()->filterName(), u"all"_s);
    QCOMPARE(view->property("layout").toString(), u"narrow"_s);
    QCOMPARE(f.selected(), f.id(u"Alpha"_s));
    // Alpha stays in the router as the old selection, but no page opens for it: the path is empty.
    QCOMPARE(view->property("detail").value<QQuickItem *>(), nullptr);

    // A tap pushes a page; the back action pops it.
    screen->choose(idText(f.id(u"Beta"_s)));
    // Pages come and go through the event loop, so both the push and the pop are waited for.
    QTRY_VERIFY(view->property("detail").value<QQuickItem *>());
    QCOMPARE(view->property("detail").value<QQuickItem *>()->property("secretId").toString(), idText(f.id(u"Beta"_s)));
    screen->popDetail();
    QTRY_COMPARE(view->property("detail").value<QQuickItem *>(), nullptr);
}

QTEST_MAIN(TestVaultScreen)

#include "tst_vaultscreen.moc"
