#include "AppFixture.h"
#include "Screens/Vault/VaultListModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A loaded vault with a personal key and a key in each of two teams, and a list over it.
struct FilterFixture {
    AppFixture app;
    std::unique_ptr<VaultListModel> model;

    explicit FilterFixture(bool teams = true)
    {
        app.unlock();
        if (teams) {
            store().upsertTeam(makeTeam(u"zone-a"_s, u"Nhóm Backend"_s, true));
            store().upsertTeam(makeTeam(u"zone-b"_s, u"Nhóm Web"_s, false));
        }
        for (const auto &[name, team] : {std::pair{u"Mine"_s, std::optional<QString>()},
                                         std::pair{u"Backend key"_s, std::optional<QString>(u"owner/zone-a"_s)},
                                         std::pair{u"Web key"_s, std::optional<QString>(u"owner/zone-b"_s)}}) {
            Secret s = makeSecret(name, u"value-of-"_s + name + u"-0123456789"_s, team);
            s.isFavorite = name == u"Mine"_s;
            app.vault.clock.advanceSeconds(60);
            store().add(s);
        }
        model = std::make_unique<VaultListModel>(app.services);
    }

    VaultStore &store() { return app.store(); }

    // "title" of each row, with "*" after the selected one.
    static QStringList titles(const QVariantList &rows)
    {
        QStringList out;
        for (const QVariant &row : rows) {
            const QVariantMap map = row.toMap();
            out.append(map.value(u"title"_s).toString() + (map.value(u"selected"_s).toBool() ? u"*"_s : QString()));
        }
        return out;
    }
    QStringList kinds() const { return titles(model->kindRows()); }
    QStringList vaults() const { return titles(model->vaultRows()); }
    QStringList chipTitles() const
    {
        QStringList out;
        for (const QVariant &chip : model->chips())
            out.append(chip.toMap().value(u"title"_s).toString());
        return out;
    }
    QVariantMap chip(int i) const { return model->chips().value(i).toMap(); }
    QVariantMap vaultRow(const QString &title) const
    {
        for (const QVariant &row : model->vaultRows()) {
            if (row.toMap().value(u"title"_s) == title)
                return row.toMap();
        }
        return {};
    }
    void activate(const QVariantMap &row) { model->activate(row.value(u"action"_s).toString(), row.value(u"value"_s).toString()); }
};

const QStringList allKinds{u"Tất cả"_s, u"Yêu thích"_s, u"Cần xử lý"_s, u"API key"_s, u"Token"_s, u"Mật khẩu"_s, u"SSH"_s};

QStringList selecting(QStringList titles, const QString &chosen)
{
    for (QString &title : titles) {
        if (title == chosen)
            title += u"*"_s;
    }
    return titles;
}

} // namespace

class TestVaultFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingActive();
    void favouritesAndBackToAll();
    void vaultSection();
    void personalScope();
    void kindAndScopeTogether();
    void clearFiltersAndClose();
    void staleTeamScope();
    void noTeamsKeepsTheScopeChip();
    void teamsFollowedLive();
    void rowsChangeTogether();
};

void TestVaultFilter::nothingActive()
{
    FilterFixture f;
    QVERIFY(!f.model->hasActiveFilter());
    QCOMPARE(f.kinds(), selecting(allKinds, u"Tất cả"_s));
    QVERIFY(f.model->chips().isEmpty());
    QVERIFY(!f.model->showFilter());
}

void TestVaultFilter::favouritesAndBackToAll()
{
    FilterFixture f;
    f.model->setShowFilter(true);
    f.model->activate(u"setFilter"_s, u"favorites"_s);
    QCOMPARE(f.kinds(), selecting(allKinds, u"Yêu thích"_s));
    QVERIFY(f.model->hasActiveFilter());
    QCOMPARE(f.chipTitles(), QStringList{u"Yêu thích"_s});
    QCOMPARE(f.chip(0).value(u"icon"_s).toString(), u"line.3.horizontal.decrease"_s);
    QCOMPARE(f.model->rowNames(), QStringList{u"Mine"_s});
    // The popover stays open.
    QVERIFY(f.model->showFilter());
    // The same row again sets the same value: no toggling.
    f.model->activate(u"setFilter"_s, u"favorites"_s);
    QCOMPARE(f.model->filterName(), u"favorites"_s);
    f.model->activate(u"setFilter"_s, u"all"_s);
    QVERIFY(f.model->chips().isEmpty());
    QVERIFY(!f.model->hasActiveFilter());
    QVERIFY(f.model->showFilter());
}

void TestVaultFilter::vaultSection()
{
    FilterFixture f;
    QCOMPARE(f.vaults(), (QStringList{u"Mọi kho*"_s, u"Cá nhân"_s, u"Nhóm Backend"_s, u"Nhóm Web"_s}));
    QCOMPARE(f.vaultRow(u"Mọi kho"_s).value(u"icon"_s).toString(), u"square.stack"_s);
    QCOMPARE(f.vaultRow(u"Nhóm Web"_s).value(u"icon"_s).toString(), u"person.2.fill"_s);
    f.activate(f.vaultRow(u"Nhóm Web"_s));
    QCOMPARE(f.model->property("scope").toString(), u"owner/zone-b"_s);
    QCOMPARE(f.vaults(), (QStringList{u"Mọi kho"_s, u"Cá nhân"_s, u"Nhóm Backend"_s, u"Nhóm Web*"_s}));
    QCOMPARE(f.chipTitles(), QStringList{u"Nhóm Web"_s});
    QCOMPARE(f.chip(0).value(u"icon"_s).toString(), u"person.2.fill"_s);
    QCOMPARE(f.model->rowNames(), QStringList{u"Web key"_s});
    f.activate(f.vaultRow(u"Mọi kho"_s));
    QVERIFY(f.model->property("scope").isNull());
    QVERIFY(f.model->chips().isEmpty());
}

void TestVaultFilter::personalScope()
{
    FilterFixture f;
    f.activate(f.vaultRow(u"Cá nhân"_s));
    QCOMPARE(f.model->property("scope").toString(), QString());
    QVERIFY(!f.model->property("scope").isNull());
    QCOMPARE(f.vaults().at(1), u"Cá nhân*"_s);
    QCOMPARE(f.chipTitles(), QStringList{u"Cá nhân"_s});
    QCOMPARE(f.chip(0).value(u"icon"_s).toString(), u"person.fill"_s);
    QCOMPARE(f.chip(0).value(u"accessibleName"_s).toString(), u"Bỏ lọc Cá nhân"_s);
    QCOMPARE(f.model->rowNames(), QStringList{u"Mine"_s});
}

void TestVaultFilter::kindAndScopeTogether()
{
    FilterFixture f;
    f.model->activate(u"setFilter"_s, u"apiKey"_s);
    f.activate(f.vaultRow(u"Nhóm Backend"_s));
    QCOMPARE(f.chipTitles(), (QStringList{u"API key"_s, u"Nhóm Backend"_s}));
    QCOMPARE(f.chip(1).value(u"accessibleName"_s).toString(), u"Bỏ lọc Nhóm Backend"_s);
    // The scope chip clears only the scope.
    f.model->activate(f.chip(1).value(u"action"_s).toString());
    QCOMPARE(f.chipTitles(), QStringList{u"API key"_s});
    QCOMPARE(f.model->filterName(), u"apiKey"_s);
    QVERIFY(f.model->property("scope").isNull());
    // The kind chip only the kind.
    f.activate(f.vaultRow(u"Cá nhân"_s));
    f.model->activate(f.chip(0).value(u"action"_s).toString());
    QCOMPARE(f.model->filterName(), u"all"_s);
    QCOMPARE(f.chipTitles(), QStringList{u"Cá nhân"_s});
}

void TestVaultFilter::clearFiltersAndClose()
{
    FilterFixture f;
    f.model->setShowFilter(true);
    f.model->activate(u"setFilter"_s, u"token"_s);
    f.activate(f.vaultRow(u"Nhóm Web"_s));
    f.model->activate(u"clearFiltersAndClose"_s);
    QCOMPARE(f.model->filterName(), u"all"_s);
    QVERIFY(f.model->property("scope").isNull());
    QVERIFY(!f.model->hasActiveFilter());
    QVERIFY(!f.model->showFilter());
    QVERIFY(f.model->chips().isEmpty());
}

void TestVaultFilter::staleTeamScope()
{
    FilterFixture f;
    f.activate(f.vaultRow(u"Nhóm Web"_s));
    QVERIFY(f.store().removeTeam(u"owner/zone-b"_s));
    // Named by its key; no team row chosen; still filtering and clearable.
    QCOMPARE(f.chipTitles(), QStringList{u"owner/zone-b"_s});
    QCOMPARE(f.vaults(), (QStringList{u"Mọi kho"_s, u"Cá nhân"_s, u"Nhóm Backend"_s}));
    QCOMPARE(f.model->property("scope").toString(), u"owner/zone-b"_s);
    f.model->activate(f.chip(0).value(u"action"_s).toString());
    QVERIFY(f.model->property("scope").isNull());
}

void TestVaultFilter::noTeamsKeepsTheScopeChip()
{
    FilterFixture f(false);
    QVERIFY(f.model->vaultRows().isEmpty());
    f.model->setPersonalScope();
    QCOMPARE(f.chipTitles(), QStringList{u"Cá nhân"_s});
    f.model->setTeamScope(u"owner/zone-x"_s);
    QCOMPARE(f.chipTitles(), QStringList{u"owner/zone-x"_s});
    QVERIFY(f.model->vaultRows().isEmpty());
    f.model->activate(f.chip(0).value(u"action"_s).toString());
    QVERIFY(!f.model->hasActiveFilter());
}

void TestVaultFilter::teamsFollowedLive()
{
    FilterFixture f;
    f.model->setShowFilter(true);
    f.activate(f.vaultRow(u"Nhóm Backend"_s));
    QSignalSpy rows(f.model.get(), &VaultListModel::filterRowsChanged);
    Team renamed = makeTeam(u"zone-a"_s, u"Nhóm API"_s, true);
    QVERIFY(f.store().upsertTeam(renamed));
    QVERIFY(rows.count() >= 1);
    QCOMPARE(f.vaults(), (QStringList{u"Mọi kho"_s, u"Cá nhân"_s, u"Nhóm API*"_s, u"Nhóm Web"_s}));
    QCOMPARE(f.chipTitles(), QStringList{u"Nhóm API"_s});
    QVERIFY(f.store().upsertTeam(makeTeam(u"zone-c"_s, u"Nhóm Mới"_s, true)));
    QCOMPARE(f.vaults().size(), 5);
    QVERIFY(f.vaults().contains(u"Nhóm Mới"_s));
    QVERIFY(f.model->showFilter());
}

void TestVaultFilter::rowsChangeTogether()
{
    // One change of the filter tells the rows, the chips and the face at once.
    FilterFixture f;
    QSignalSpy rows(f.model.get(), &VaultListModel::filterRowsChanged);
    QSignalSpy active(f.model.get(), &VaultListModel::activeFilterChanged);
    QSignalSpy removed(f.model.get(), &QAbstractItemModel::rowsRemoved);
    f.model->activate(u"setFilter"_s, u"favorites"_s);
    QCOMPARE(rows.count(), 1);
    QCOMPARE(active.count(), 1);
    QVERIFY(removed.count() >= 1);
    // An unknown action or filter changes nothing.
    f.model->activate(u"explode"_s);
    f.model->activate(u"setFilter"_s, u"other"_s);
    QCOMPARE(rows.count(), 1);
}

QTEST_MAIN(TestVaultFilter)

#include "tst_vaultfilter.moc"
