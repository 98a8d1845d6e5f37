#include "Model/Orderings.h"
#include "Support/Clock.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestOrderings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void vaultItemOrder_data();
    void vaultItemOrder();
    void equalItemsKeepTheirPlaces();
    void attentionOrder();
    void teamNameOrder_data();
    void teamNameOrder();
    void groupSecretsByValue();
};

namespace {

const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
const qint64 hour = 3600, day = 86400;

Secret secret(const QString &name, bool favourite, qint64 updatedAgo, std::optional<qint64> copiedAgo = {})
{
    Secret s;
    s.id = QUuid::createUuid();
    s.name = name;
    s.value = u"value of "_s + name;
    s.isFavorite = favourite;
    s.updatedAt = now.addSecs(-updatedAgo);
    s.rotatedAt = s.updatedAt;
    if (copiedAgo)
        s.lastCopiedAt = now.addSecs(-*copiedAgo);
    return s;
}

QStringList names(const QList<Secret> &list)
{
    QStringList out;
    for (const Secret &s : list)
        out << s.name;
    return out;
}

QList<Secret> sortedByVaultOrder(QList<Secret> list)
{
    std::stable_sort(list.begin(), list.end(), &::vaultItemOrder);
    return list;
}

} // namespace

void TestOrderings::vaultItemOrder_data()
{
    QTest::addColumn<QList<Secret>>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("two favourites: later recency first")
        << QList<Secret>{secret(u"older"_s, true, day), secret(u"newer"_s, true, hour)}
        << QStringList{u"newer"_s, u"older"_s};
    QTest::newRow("favourite copied a year ago before a plain one copied a second ago")
        << QList<Secret>{secret(u"plain"_s, false, day, 1), secret(u"favourite"_s, true, 400 * day, 365 * day)}
        << QStringList{u"favourite"_s, u"plain"_s};
    QTest::newRow("a copy date counts even when the edit is later")
        << QList<Secret>{secret(u"copied yesterday, edited an hour ago"_s, false, hour, day),
                         secret(u"never copied, updated this morning"_s, false, 3 * hour)}
        << QStringList{u"never copied, updated this morning"_s, u"copied yesterday, edited an hour ago"_s};
}

void TestOrderings::vaultItemOrder()
{
    QFETCH(QList<Secret>, input);
    QFETCH(QStringList, expected);
    QCOMPARE(names(sortedByVaultOrder(input)), expected);
    std::reverse(input.begin(), input.end());
    QCOMPARE(names(sortedByVaultOrder(input)), expected);
}

void TestOrderings::equalItemsKeepTheirPlaces()
{
    QList<Secret> list{secret(u"b"_s, false, day), secret(u"a"_s, false, day), secret(u"fav"_s, true, 9 * day),
                       secret(u"c"_s, false, 2 * day, day)};
    const QStringList expected{u"fav"_s, u"b"_s, u"a"_s, u"c"_s};
    for (int round = 0; round < 5; ++round) {
        list = sortedByVaultOrder(list);
        QCOMPARE(names(list), expected);
    }
}

void TestOrderings::attentionOrder()
{
    Secret exposed = secret(u"exposed"_s, false, day);
    exposed.exposures = {Exposure{QUuid::createUuid(), u"zsh"_s, u"~/.zsh_history"_s, now, exposed.fingerprint(), false}};
    Secret expired = secret(u"expired"_s, false, day);
    expired.expiresAt = now.addSecs(-1);
    Secret due1 = secret(u"due 1"_s, false, day);
    due1.rotateEveryDays = 0;
    Secret due2 = due1;
    due2.name = u"due 2"_s;
    Secret soon = secret(u"soon"_s, false, day);
    soon.expiresAt = now.addSecs(day);

    QList<Secret> list{due1, soon, expired, due2, exposed};
    const ManualClock clock(now);
    std::stable_sort(list.begin(), list.end(),
                     [&](const Secret &a, const Secret &b) { return ::attentionOrder(a, b, clock, QTimeZone::utc()); });
    QCOMPARE(names(list), (QStringList{u"exposed"_s, u"expired"_s, u"due 1"_s, u"due 2"_s, u"soon"_s}));

    // Health is read with the time of the comparison.
    QVERIFY(!::attentionOrder(soon, due1, now, QTimeZone::utc()));
    QVERIFY(::attentionOrder(soon, due1, now.addSecs(day + 1), QTimeZone::utc()));
}

void TestOrderings::teamNameOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("case ignored, ties kept") << u"en_US"_s << QStringList{u"beta"_s, u"Alpha"_s, u"alpha"_s}
                                             << QStringList{u"Alpha"_s, u"alpha"_s, u"beta"_s};
    QTest::newRow("ties kept the other way") << u"en_US"_s << QStringList{u"alpha"_s, u"beta"_s, u"Alpha"_s}
                                             << QStringList{u"alpha"_s, u"Alpha"_s, u"beta"_s};
    QTest::newRow("Vietnamese letters") << u"vi_VN"_s << QStringList{u"Em"_s, u"Đội"_s, u"Dev"_s}
                                        << QStringList{u"Dev"_s, u"Đội"_s, u"Em"_s};
    QTest::newRow("numbers by collation") << u"en_US"_s << QStringList{u"ops"_s, u"10x"_s, u"Ops"_s}
                                          << QStringList{u"10x"_s, u"ops"_s, u"Ops"_s};
}

void TestOrderings::teamNameOrder()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    QList<Team> teams;
    for (const QString &name : input)
        teams.append(Team{u"team-"_s + name, u"_owner"_s, name, true, true, {}});
    std::stable_sort(teams.begin(), teams.end(), [&](const Team &a, const Team &b) { return ::teamNameOrder(a, b, locale); });
    QStringList out;
    for (const Team &t : teams)
        out << t.name;
    QCOMPARE(out, expected);
}

void TestOrderings::groupSecretsByValue()
{
    auto holding = [](const QString &name, const QString &value) {
        Secret s = secret(name, false, day);
        s.value = value;
        return s;
    };
    Secret withFields = holding(u"a3"_s, u"shared-A"_s);
    withFields.fields = QList<SecretField>{SecretField{QUuid::createUuid(), u"x"_s, u"X"_s, u"y"_s, true}};
    withFields.team = u"_o/team-1"_s;
    const QList<Secret> input{holding(u"a1"_s, u"shared-A"_s), holding(u"b1"_s, u"shared-B"_s),
                              holding(u"a2"_s, u"shared-A"_s), withFields, holding(u"b2"_s, u"shared-B"_s),
                              holding(u"alone"_s, u"only-one"_s), holding(u"spaced"_s, u"only-one "_s),
                              holding(u"c1"_s, u"kho\u00E1"_s), holding(u"c2"_s, u"khoa\u0301"_s)};
    const QHash<QString, QList<Secret>> groups = ::groupSecretsByValue(input);
    QCOMPARE(groups.size(), 5);
    QCOMPARE(names(groups.value(u"shared-A"_s)), (QStringList{u"a1"_s, u"a2"_s, u"a3"_s}));
    QCOMPARE(names(groups.value(u"shared-B"_s)), (QStringList{u"b1"_s, u"b2"_s}));
    QCOMPARE(names(groups.value(u"only-one"_s)), QStringList{u"alone"_s});
    QCOMPARE(names(groups.value(u"only-one "_s)), QStringList{u"spaced"_s});
    // Canonically equivalent values are one value, keyed as its first holder spells it.
    QCOMPARE(names(groups.value(u"kho\u00E1"_s)), (QStringList{u"c1"_s, u"c2"_s}));
    QVERIFY(::groupSecretsByValue({}).isEmpty());
}

QTEST_GUILESS_MAIN(TestOrderings)
#include "tst_orderings.moc"
