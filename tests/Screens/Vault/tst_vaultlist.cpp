#include "AppFixture.h"
#include "Core/MinuteTick.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Detection/Detection.h"
#include "Screens/Vault/VaultListModel.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 day = 24 * 3600;

// The window's services over a loaded vault, and a list model over them whose every change
// is checked for consistency as a view would see it.
struct ListFixture {
    AppFixture app;
    std::unique_ptr<VaultListModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    ListFixture()
    {
        app.unlock();
        reset();
    }

    void reset()
    {
        tester.reset();
        model = std::make_unique<VaultListModel>(app.services);
        tester = std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    VaultStore &store() { return app.store(); }

    Secret add(Secret secret)
    {
        app.vault.clock.advanceSeconds(60);
        return *store().add(std::move(secret));
    }

    // The keys named, in the store's order: what the rows must be.
    QStringList inStoreOrder(const QStringList &names) const
    {
        QStringList out;
        for (const Secret &secret : app.vault.store->queries().items()) {
            if (names.contains(secret.name))
                out.append(secret.name);
        }
        return out;
    }
};

Secret key(const QString &name, SecretKind kind, const QString &service, const QString &envName = {},
           const QString &note = {}, std::optional<QString> team = std::nullopt)
{
    Secret s = makeSecret(name, u"v-"_s + name.toUtf8().toHex() + u"-0123456789"_s, std::move(team));
    s.kind = kind;
    s.service = service;
    s.envName = envName;
    s.note = note;
    return s;
}

// Two teams, a key of a team this computer no longer knows, providers, notes with composed
// and decomposed accents, and one key at each health level.
void seed(ListFixture &f)
{
    QVERIFY(f.store().upsertTeam(makeTeam(u"zone-a"_s, u"Nhóm Backend"_s, true)));
    QVERIFY(f.store().upsertTeam(makeTeam(u"zone-b"_s, u"Nhóm Web"_s, true)));
    const QDateTime later = f.app.vault.clock.now().addSecs(40 * day);

    f.add(key(u"OpenAI prod"_s, SecretKind::apiKey, u"openai"_s, u"OPENAI_API_KEY"_s));
    f.add(key(u"Khoá thanh toán"_s, SecretKind::apiKey, u"stripe"_s, u"STRIPE_SECRET_KEY"_s, u"Hoá đơn tháng"_s,
              u"owner/zone-a"_s));
    Secret deploy = key(u"Deploy"_s, SecretKind::token, u"github"_s, {}, {}, u"owner/zone-b"_s);
    deploy.value = u"ghp_secretvalue0123456789"_s;
    f.add(deploy);
    f.add(key(u"Máy chủ"_s, SecretKind::sshKey, u"ssh"_s, {}, u"café sáng"_s));
    f.add(key(u"Nội bộ"_s, SecretKind::password, u"Acme"_s, {}, {}, u"owner/zone-gone"_s));
    Secret wifi = key(u"Wifi"_s, SecretKind::other, {}, {}, u"cafe\u0301 tầng 2"_s);
    wifi.isFavorite = true;
    f.add(wifi);
    const Secret exposed = f.add(key(u"Đã lộ"_s, SecretKind::apiKey, u"google"_s));
    QVERIFY(f.store().recordExposure(exposed.id, u"Shell"_s, u"~/.zsh_history"_s, exposed.fingerprint()));
    Secret expired = key(u"Hết hạn"_s, SecretKind::token, {});
    expired.expiresAt = later.addSecs(-day);
    f.add(expired);
    Secret soon = key(u"Sắp hết"_s, SecretKind::password, {});
    soon.expiresAt = later.addSecs(2 * day);
    f.add(soon);
    Secret due = key(u"Đến hạn"_s, SecretKind::apiKey, {});
    due.rotateEveryDays = 30;
    f.add(due);
    f.app.vault.clock.setNow(later);
    QCOMPARE(f.store().queries().items().size(), 10);
}

} // namespace

class TestVaultList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void searchAndFilter_data();
    void searchAndFilter();
    void rowsKeepTheStoreOrder();
    void content();
    void rowsFollowTheStoreInPlace();
    void rowsMatchAFreshListAfterAnyChange();
    void oneChangeTouchesOnlyItsRow_data();
    void oneChangeTouchesOnlyItsRow();
    void attentionBanner();
    void timePassingReachesTheRows();
    void suggestionBanner();
    void suggestionTitle_data();
    void suggestionTitle();
    void saveAndDismissSuggestion();
    void quickSaveAndFilters();
};

void TestVaultList::searchAndFilter_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QVariant>("scope");
    QTest::addColumn<QStringList>("expected");

    const QVariant every = QVariant::fromValue(nullptr);
    const QStringList all{u"OpenAI prod"_s, u"Khoá thanh toán"_s, u"Deploy"_s, u"Máy chủ"_s, u"Nội bộ"_s,
                          u"Wifi"_s, u"Đã lộ"_s, u"Hết hạn"_s, u"Sắp hết"_s, u"Đến hạn"_s};
    const QStringList personal{u"OpenAI prod"_s, u"Máy chủ"_s, u"Wifi"_s, u"Đã lộ"_s,
                               u"Hết hạn"_s, u"Sắp hết"_s, u"Đến hạn"_s};

    QTest::newRow("nothing set") << QString() << u"all"_s << every << all;
    QTest::newRow("part of an environment name, any case") << u"Secret_K"_s << u"all"_s << every << QStringList{u"Khoá thanh toán"_s};
    QTest::newRow("a provider's name finds by service alone") << u"github"_s << u"all"_s << every << QStringList{u"Deploy"_s};
    QTest::newRow("a free-text service is not searched") << u"acme"_s << u"all"_s << every << QStringList{};
    QTest::newRow("a value's part finds nothing") << u"secretvalue"_s << u"all"_s << every << QStringList{};
    QTest::newRow("a team's name") << u"backend"_s << u"all"_s << every << QStringList{u"Khoá thanh toán"_s};
    QTest::newRow("team names of known teams only") << u"nhóm"_s << u"all"_s << every << QStringList{u"Khoá thanh toán"_s, u"Deploy"_s};
    QTest::newRow("a note") << u"HOÁ ĐƠN"_s << u"all"_s << every << QStringList{u"Khoá thanh toán"_s};
    QTest::newRow("no diacritic folding") << u"cafe"_s << u"all"_s << every << QStringList{};
    QTest::newRow("no folding in a name") << u"may"_s << u"all"_s << every << QStringList{};
    QTest::newRow("composed matches decomposed") << u"café"_s << u"all"_s << every << QStringList{u"Máy chủ"_s, u"Wifi"_s};
    QTest::newRow("decomposed matches composed") << u"cafe\u0301"_s << u"all"_s << every << QStringList{u"Máy chủ"_s, u"Wifi"_s};
    QTest::newRow("spaces only: no search") << u"   "_s << u"all"_s << every << all;
    QTest::newRow("spaces and tabs trimmed") << u" \t stripe_ \t"_s << u"all"_s << every << QStringList{u"Khoá thanh toán"_s};
    QTest::newRow("a line break is searched") << u"stripe\n"_s << u"all"_s << every << QStringList{};
    QTest::newRow("favorites") << QString() << u"favorites"_s << every << QStringList{u"Wifi"_s};
    QTest::newRow("attention: levels 2 to 4, not 1") << QString() << u"attention"_s << every
                                                      << QStringList{u"Đã lộ"_s, u"Hết hạn"_s, u"Đến hạn"_s};
    QTest::newRow("apiKey") << QString() << u"apiKey"_s << every
                            << QStringList{u"OpenAI prod"_s, u"Khoá thanh toán"_s, u"Đã lộ"_s, u"Đến hạn"_s};
    QTest::newRow("token") << QString() << u"token"_s << every << QStringList{u"Deploy"_s, u"Hết hạn"_s};
    QTest::newRow("password") << QString() << u"password"_s << every << QStringList{u"Nội bộ"_s, u"Sắp hết"_s};
    QTest::newRow("sshKey") << QString() << u"sshKey"_s << every << QStringList{u"Máy chủ"_s};
    QTest::newRow("a team scope") << QString() << u"all"_s << QVariant(u"owner/zone-a"_s) << QStringList{u"Khoá thanh toán"_s};
    QTest::newRow("a team scope whatever the filter") << QString() << u"token"_s << QVariant(u"owner/zone-a"_s) << QStringList{};
    QTest::newRow("a team scope and a filter") << QString() << u"token"_s << QVariant(u"owner/zone-b"_s) << QStringList{u"Deploy"_s};
    QTest::newRow("\"\": the personal keys exactly") << QString() << u"all"_s << QVariant(QString(u""_s)) << personal;
    QTest::newRow("a stale team scope still filters") << QString() << u"all"_s << QVariant(u"owner/zone-gone"_s) << QStringList{u"Nội bộ"_s};
    QTest::newRow("search within a scope") << u"nhóm"_s << u"all"_s << QVariant(QString(u""_s)) << QStringList{};
}

void TestVaultList::searchAndFilter()
{
    QFETCH(QString, query);
    QFETCH(QString, filter);
    QFETCH(QVariant, scope);
    QFETCH(QStringList, expected);
    ListFixture f;
    seed(f);
    // The same answer whether the list starts with the settings or changes to them.
    f.reset();
    f.model->setQuery(query);
    f.model->setFilterName(filter);
    f.model->setProperty("scope", scope);

    QCOMPARE(f.model->rowNames(), f.inStoreOrder(expected));
    QCOMPARE(f.model->query(), query);
    QCOMPARE(f.model->hasActiveFilter(), filter != u"all"_s || !scope.isNull());
    QCOMPARE(f.model->content(), expected.isEmpty() ? u"noMatch"_s : u"rows"_s);
    // Every key counts in the header, whatever is shown.
    QCOMPARE(f.model->countText(), u"10 khoá"_s);
}

void TestVaultList::rowsKeepTheStoreOrder()
{
    ListFixture f;
    seed(f);
    QStringList stored;
    for (const Secret &secret : f.store().queries().items())
        stored.append(secret.name);
    // The favourite first, then the newest.
    QCOMPARE(stored.first(), u"Wifi"_s);
    QCOMPARE(stored.at(1), u"Đến hạn"_s);
    QCOMPARE(f.model->rowNames(), stored);
    f.model->setFilterName(u"apiKey"_s);
    QCOMPARE(f.model->rowNames(), (QStringList{u"Đến hạn"_s, u"Đã lộ"_s, u"Khoá thanh toán"_s, u"OpenAI prod"_s}));
}

void TestVaultList::content()
{
    ListFixture f;
    QCOMPARE(f.model->content(), u"firstKey"_s);
    QCOMPARE(f.model->countText(), u"0 khoá"_s);
    // An empty vault keeps its first-key card while a search is typed.
    f.model->setQuery(u"xyz"_s);
    QCOMPARE(f.model->content(), u"firstKey"_s);
    f.model->clearQuery();
    QCOMPARE(f.model->query(), QString());

    f.add(key(u"OpenAI prod"_s, SecretKind::apiKey, u"openai"_s));
    QCOMPARE(f.model->content(), u"rows"_s);
    f.model->setFilterName(u"token"_s);
    QCOMPARE(f.model->content(), u"noMatch"_s);
    QCOMPARE(f.model->rowCount(), 0);
    QCOMPARE(f.model->countText(), u"1 khoá"_s);
}

void TestVaultList::rowsFollowTheStoreInPlace()
{
    ListFixture f;
    seed(f);
    QSignalSpy resets(f.model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy moves(f.model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(f.model.get(), &QAbstractItemModel::dataChanged);

    // A favourite goes first: one move, the others stay where they are.
    std::optional<Secret> openai = f.store().queries().findSecret(u"OpenAI prod"_s);
    QVERIFY(openai);
    openai->isFavorite = true;
    QVERIFY(f.store().update(*openai));
    QCOMPARE(moves.count(), 1);
    QCOMPARE(f.model->rowNames().first(), u"OpenAI prod"_s);
    QCOMPARE(f.model->rowNames().at(1), u"Wifi"_s);
    QVERIFY(changes.count() >= 1);
    const QVariantMap row = f.model->data(f.model->index(0), VaultListModel::SecretRole).toMap();
    QCOMPARE(row.value(u"favorite"_s).toBool(), true);

    // A deleted key leaves, a new one that matches comes in at its place.
    QVERIFY(f.store().deleteSecret(openai->id));
    QVERIFY(!f.model->rowNames().contains(u"OpenAI prod"_s));
    f.add(key(u"Mới toanh"_s, SecretKind::token, {}));
    QCOMPARE(f.model->rowNames().at(1), u"Mới toanh"_s);
    QCOMPARE(resets.count(), 0);

    // A renamed team changes what is found and what its chips say.
    QVERIFY(f.store().upsertTeam(makeTeam(u"zone-b"_s, u"Nhóm Frontend"_s, true)));
    f.model->setQuery(u"frontend"_s);
    QCOMPARE(f.model->rowNames(), QStringList{u"Deploy"_s});
    QCOMPARE(f.model->data(f.model->index(0), VaultListModel::SecretRole).toMap().value(u"team"_s).toString(),
             u"Nhóm Frontend"_s);
}

void TestVaultList::rowsMatchAFreshListAfterAnyChange()
{
    ListFixture f;
    seed(f);
    QRandomGenerator random(7);
    const QStringList queries{QString(), u"o"_s, u"n"_s, u"nh"_s, u"khoá"_s, u" "_s, u"h"_s};
    const QStringList filters{u"all"_s, u"favorites"_s, u"attention"_s, u"token"_s, u"apiKey"_s};
    const QList<QVariant> scopes{QVariant::fromValue(nullptr), QVariant(QString(u""_s)), QVariant(u"owner/zone-a"_s)};
    for (int step = 0; step < 300; ++step) {
        const QList<Secret> &items = f.store().queries().items();
        switch (random.bounded(7)) {
        case 0:
            f.model->setQuery(queries.at(random.bounded(int(queries.size()))));
            break;
        case 1:
            f.model->setFilterName(filters.at(random.bounded(int(filters.size()))));
            break;
        case 2:
            f.model->setProperty("scope", scopes.at(random.bounded(int(scopes.size()))));
            break;
        case 3:
            f.add(key(u"Khoá %1 nhanh"_s.arg(step), SecretKinds::allCases().at(random.bounded(5)), {}, {}, {},
                      random.bounded(2) ? std::optional<QString>(u"owner/zone-a"_s) : std::nullopt));
            break;
        case 4:
            if (!items.isEmpty())
                QVERIFY(f.store().deleteSecret(items.at(random.bounded(int(items.size()))).id));
            break;
        case 5:
            if (!items.isEmpty()) {
                Secret s = items.at(random.bounded(int(items.size())));
                s.isFavorite = !s.isFavorite;
                QVERIFY(f.store().update(s));
            }
            break;
        case 6:
            if (!items.isEmpty()) {
                f.app.vault.clock.advanceSeconds(1);
                QVERIFY(f.store().markCopied(items.at(random.bounded(int(items.size()))).id));
                // Copy dates do not re-sort; the next change that sorts does.
            }
            break;
        }
        VaultListModel fresh(f.app.services);
        fresh.setQuery(f.model->query());
        fresh.setFilterName(f.model->property("filter").toString());
        fresh.setProperty("scope", f.model->property("scope"));
        QCOMPARE(f.model->rowIDs(), fresh.rowIDs());
    }
}

void TestVaultList::oneChangeTouchesOnlyItsRow_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("target");
    // What the list tells a view: rows said to have changed (by name), rows in, out, moved.
    QTest::addColumn<QStringList>("changedRows");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("moved");

    // "Đến hạn" is the newest key after the favourite: an edit keeps it where it is.
    QTest::newRow("edit in place") << u"all"_s << u"note"_s << u"Đến hạn"_s << QStringList{u"Đến hạn"_s} << 0 << 0 << 0;
    // An edit makes the oldest key the newest: it moves up, and only it is said to change.
    QTest::newRow("rename moves it up") << u"all"_s << u"rename"_s << u"OpenAI prod"_s << QStringList{u"OpenAI dev"_s} << 0
                                        << 0 << 1;
    QTest::newRow("add") << u"all"_s << u"add"_s << QString() << QStringList{} << 1 << 0 << 0;
    QTest::newRow("delete") << u"all"_s << u"delete"_s << u"Máy chủ"_s << QStringList{} << 0 << 1 << 0;
    QTest::newRow("a filter hides the changed key") << u"apiKey"_s << u"kindToken"_s << u"Đến hạn"_s << QStringList{} << 0
                                                    << 1 << 0;
    QTest::newRow("a filter shows the changed key") << u"token"_s << u"kindToken"_s << u"OpenAI prod"_s << QStringList{} << 1
                                                    << 0 << 0;
    QTest::newRow("a key the filter hides") << u"token"_s << u"note"_s << u"Máy chủ"_s << QStringList{} << 0 << 0 << 0;
}

// One change of the store: the rows follow it in place, say only the changed key's row has
// changed, never reset, end as a fresh list's, and leave the selection alone.
void TestVaultList::oneChangeTouchesOnlyItsRow()
{
    QFETCH(QString, filter);
    QFETCH(QString, change);
    QFETCH(QString, target);
    QFETCH(QStringList, changedRows);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, moved);
    ListFixture f;
    seed(f);
    f.model->setFilterName(filter);
    const std::optional<Secret> selected = f.store().queries().findSecret(u"Hết hạn"_s);
    QVERIFY(selected);
    const QString selection = selected->id.toString(QUuid::WithoutBraces);
    f.model->setSelection(selection);

    QSignalSpy resets(f.model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(f.model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(f.model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(f.model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy selectionChanges(f.model.get(), &VaultListModel::selectionChanged);
    QStringList told;
    connect(f.model.get(), &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from, const QModelIndex &to) {
        for (int row = from.row(); row <= to.row(); ++row)
            told.append(f.model->data(f.model->index(row), VaultListModel::NameRole).toString());
    });

    std::optional<Secret> secret = target.isEmpty() ? std::nullopt : f.store().queries().findSecret(target);
    QVERIFY(target.isEmpty() || secret);
    if (change == u"note"_s) {
        secret->note = u"đã đổi"_s;
        QVERIFY(f.store().update(*secret));
    } else if (change == u"rename"_s) {
        secret->name = u"OpenAI dev"_s;
        QVERIFY(f.store().update(*secret));
    } else if (change == u"kindToken"_s) {
        secret->kind = secret->kind == SecretKind::token ? SecretKind::apiKey : SecretKind::token;
        QVERIFY(f.store().update(*secret));
    } else if (change == u"add"_s) {
        f.add(key(u"Mới toanh"_s, SecretKind::token, {}));
    } else if (change == u"delete"_s) {
        QVERIFY(f.store().deleteSecret(secret->id));
    }

    QCOMPARE(resets.count(), 0);
    told.sort();
    QCOMPARE(told, changedRows);
    QCOMPARE(inserts.count(), inserted);
    QCOMPARE(removes.count(), removed);
    QCOMPARE(moves.count(), moved);
    VaultListModel fresh(f.app.services);
    fresh.setFilterName(filter);
    QCOMPARE(f.model->rowIDs(), fresh.rowIDs());
    QCOMPARE(f.model->selection(), selection);
    QCOMPARE(selectionChanges.count(), 0);
    // What the changed row shows is the key as stored now.
    if (!changedRows.isEmpty()) {
        const int row = int(f.model->rowNames().indexOf(changedRows.first()));
        QVERIFY(row >= 0);
        QCOMPARE(f.model->data(f.model->index(row), VaultListModel::SecretRole).toMap().value(u"name"_s).toString(),
                 changedRows.first());
    }
}

void TestVaultList::attentionBanner()
{
    ListFixture f;
    QCOMPARE(f.model->dueBanner(), QString());
    const Secret exposed = f.add(key(u"Đã lộ"_s, SecretKind::apiKey, {}));
    for (const QString &name : {u"Một"_s, u"Hai"_s}) {
        Secret due = key(name, SecretKind::token, {});
        due.rotateEveryDays = 30;
        f.add(due);
    }
    QCOMPARE(f.model->dueBanner(), QString());
    f.app.vault.clock.advanceSeconds(40 * day);
    QVERIFY(f.store().recordExposure(exposed.id, u"Shell"_s, u"~/.zsh_history"_s, exposed.fingerprint()));
    QCOMPARE(f.model->dueBanner(), u"1 key bị lộ — rotate ngay"_s);

    // The exposure dismissed: the two keys due are left.
    QVERIFY(f.store().dismissExposures(exposed.id));
    QCOMPARE(f.model->dueBanner(), u"2 key đến hạn rotate"_s);
    for (const Secret &secret : QList<Secret>(f.store().queries().items()))
        QVERIFY(f.store().deleteSecret(secret.id));
    QCOMPARE(f.model->dueBanner(), QString());
}

// An expiry passing while the list shows: the row, the attention filter and the banner follow at
// the next minute's tick, with no change to any key.
void TestVaultList::timePassingReachesTheRows()
{
    ListFixture f;
    auto *timer = new FakeOneShotTimer;
    MinuteTick minutes{std::unique_ptr<OneShotTimer>(timer)};
    f.app.services.minuteTick = &minutes;
    f.reset();
    Secret soon = key(u"Sắp hết"_s, SecretKind::token, {});
    soon.expiresAt = f.app.vault.clock.now().addSecs(3600);
    f.add(soon);
    f.add(key(u"Khác"_s, SecretKind::apiKey, {}));
    f.model->setFilter(VaultFilter::attention);
    QCOMPARE(f.model->rowCount(), 0);
    f.model->setFilter(VaultFilter::all);
    const auto health = [&f] {
        return f.model->data(f.model->index(1), VaultListModel::SecretRole).toMap().value(u"health"_s).toInt();
    };
    QCOMPARE(f.model->data(f.model->index(1), VaultListModel::NameRole).toString(), u"Sắp hết"_s);
    const int before = health();

    QSignalSpy changed(f.model.get(), &QAbstractItemModel::dataChanged);
    f.app.vault.clock.advanceSeconds(2 * 3600);
    QCOMPARE(changed.count(), 0);
    timer->advance(std::chrono::minutes(1));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.constFirst().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.constFirst().at(1).toModelIndex().row(), 1);
    QVERIFY(health() > before);
    QCOMPARE(f.model->dueBanner(), u"1 key đến hạn rotate"_s);
    f.model->setFilter(VaultFilter::attention);
    QCOMPARE(f.model->rowCount(), 1);
    f.model->setFilter(VaultFilter::all);
    QSignalSpy reset(f.model.get(), &QAbstractItemModel::modelReset);
    timer->advance(std::chrono::minutes(1));
    QCOMPARE(reset.count(), 0);
    f.app.services.minuteTick = nullptr;
}

void TestVaultList::suggestionBanner()
{
    ListFixture f;
    QVERIFY(!f.model->hasSuggestion());
    const QString first = u"ghp_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"_s;
    const QString second = u"sk_live_bbbbbbbbbbbbbbbbbbbbbbbb"_s;
    const QString third = u"sk-ant-api03-cccccccccccccccccccccccccccccccc"_s;
    f.store().suggest(Detection::detect(first), SecretSuggestion::Clipboard{});
    QVERIFY(f.model->hasSuggestion());
    // One suggestion: no count.
    QCOMPARE(f.model->suggestionPreview(), u"ghp_••••••aaaa"_s);
    f.store().suggest(Detection::detect(second), SecretSuggestion::Clipboard{});
    f.store().suggest(Detection::detect(third), SecretSuggestion::Clipboard{});

    // The newest first, with the others counted.
    QCOMPARE(f.model->suggestionTitle(), u"Vừa copy Anthropic — lưu lại nhé?"_s);
    QCOMPARE(f.model->suggestionPreview(), u"sk-a••••••cccc · +2"_s);
    f.model->dismissSuggestion();
    QCOMPARE(f.model->suggestionTitle(), u"Vừa copy Stripe — lưu lại nhé?"_s);
    QCOMPARE(f.model->suggestionPreview(), u"sk_l••••••bbbb · +1"_s);
    f.model->dismissSuggestion();
    QCOMPARE(f.model->suggestionPreview(), u"ghp_••••••aaaa"_s);
    f.model->dismissSuggestion();
    QVERIFY(!f.model->hasSuggestion());
    QCOMPARE(f.model->suggestionTitle(), QString());
}

void TestVaultList::suggestionTitle_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("envName");
    QTest::addColumn<int>("origin");
    QTest::addColumn<QString>("expected");

    // A detection's own name first, then its provider, then its environment name in words,
    // then its kind.
    QTest::newRow("agent history, own name") << u"ghp_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"_s << u"Deploy bot"_s << QString() << 0
                                             << u"Deploy bot chưa lưu, nằm trong Claude Code"_s;
    QTest::newRow("downloaded file, provider") << u"ghp_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"_s << QString() << QString() << 1
                                               << u"GitHub trong tệp tải về creds.json"_s;
    QTest::newRow("agent, environment name") << u"zq8Xw2Lp0Vn5Rt7Ys1Ku4Hm6"_s << QString() << u"STRIPE_SECRET__KEY"_s << 2
                                             << u"claude đề nghị lưu Stripe Secret  Key"_s;
    QTest::newRow("clipboard, kind") << u"zq8Xw2Lp0Vn5Rt7Ys1Ku4Hm6"_s << QString() << QString() << 3
                                     << u"Vừa copy Mật khẩu — lưu lại nhé?"_s;
}

void TestVaultList::suggestionTitle()
{
    QFETCH(QString, value);
    QFETCH(QString, name);
    QFETCH(QString, envName);
    QFETCH(int, origin);
    QFETCH(QString, expected);
    Detection detection = Detection::detect(value);
    if (!name.isEmpty())
        detection.name = name;
    detection.envName = envName.isEmpty() ? std::nullopt : std::optional<QString>(envName);
    if (!envName.isEmpty() || name.isEmpty())
        detection.kind = SecretKind::password;
    const QList<SecretSuggestion::Origin> origins{
        SecretSuggestion::AgentHistory{u"Claude Code"_s, u"~/.claude/projects/a.jsonl"_s},
        SecretSuggestion::DownloadedFile{u"/home/u/Downloads/creds.json"_s},
        SecretSuggestion::Agent{u"claude"_s},
        SecretSuggestion::Clipboard{},
    };
    QCOMPARE(VaultListModel::suggestionTitle(SecretSuggestion{detection, origins.at(origin)}), expected);
}

void TestVaultList::saveAndDismissSuggestion()
{
    ListFixture f;
    const QString value = u"sk_live_bbbbbbbbbbbbbbbbbbbbbbbb"_s;
    f.store().suggest(Detection::detect(value), SecretSuggestion::Agent{u"claude"_s});

    f.model->saveSuggestion();
    const std::optional<QuickSaveRequest> request = f.app.router.quickSave();
    QVERIFY(request);
    QCOMPARE(request->text, std::optional<QString>(value));
    QVERIFY(request->suggestion);
    QCOMPARE(*request->suggestion, f.store().queries().suggestions().first());
    // Only the editor's save takes it away.
    QCOMPARE(f.store().queries().suggestions().size(), 1);

    f.model->dismissSuggestion();
    QVERIFY(f.store().queries().suggestions().isEmpty());
    f.store().suggest(Detection::detect(value), SecretSuggestion::Clipboard{});
    QVERIFY(f.store().queries().suggestions().isEmpty());
    QVERIFY(!f.model->hasSuggestion());
}

void TestVaultList::quickSaveAndFilters()
{
    ListFixture f;
    f.model->startQuickSave();
    const std::optional<QuickSaveRequest> first = f.app.router.quickSave();
    QVERIFY(first);
    QVERIFY(!first->text);
    QVERIFY(!first->suggestion);
    f.model->startQuickSave();
    QVERIFY(f.app.router.quickSave()->id != first->id);

    QStringList values;
    QStringList titles;
    for (const QVariant &entry : f.model->filters()) {
        values.append(entry.toMap().value(u"value"_s).toString());
        titles.append(entry.toMap().value(u"title"_s).toString());
    }
    QCOMPARE(values, (QStringList{u"all"_s, u"favorites"_s, u"attention"_s, u"apiKey"_s, u"token"_s, u"password"_s, u"sshKey"_s}));
    QCOMPARE(titles, (QStringList{u"Tất cả"_s, u"Yêu thích"_s, u"Cần xử lý"_s, u"API key"_s, u"Token"_s, u"Mật khẩu"_s, u"SSH"_s}));

    QSignalSpy active(f.model.get(), &VaultListModel::activeFilterChanged);
    f.model->setFilterName(u"favorites"_s);
    f.model->setProperty("scope", QVariant(u"owner/zone-a"_s));
    f.model->setFilterName(u"all"_s);
    QCOMPARE(active.count(), 1);
    QVERIFY(f.model->hasActiveFilter());
    f.model->setProperty("scope", QVariant::fromValue(nullptr));
    QCOMPARE(active.count(), 2);
    QVERIFY(!f.model->hasActiveFilter());
    QVERIFY(f.model->property("scope").isNull());
    // An unknown raw value changes nothing.
    f.model->setFilterName(u"other"_s);
    QCOMPARE(f.model->property("filter").toString(), u"all"_s);
}

QTEST_MAIN(TestVaultList)

#include "tst_vaultlist.moc"
