#include "../../XClip.h"
#include "../../XvfbServer.h"
#include "AppFixture.h"
#include "DesignSystem/CYStyles.h"
#include "Model/SecretHealth.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Vault/SecretActions.h"
#include "Screens/Vault/SecretLook.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

bool concealed() { return XClip::pasted(u"x-kde-passwordManagerHint"_s) == QByteArray("secret"); }

// The window's services with a clipboard whose clearing the test moves on by hand.
struct RowFixture {
    AppFixture app;
    FakeOneShotTimer *timer = nullptr;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<SecretActions> actions;

    RowFixture()
    {
        auto fake = std::make_unique<FakeOneShotTimer>();
        timer = fake.get();
        clipboard = std::make_unique<Clipboard>(*QGuiApplication::clipboard(), app.defaults(), app.vault.clock,
                                                std::move(fake));
        services = std::make_unique<AppServices>(AppServices{app.defaults(), app.lock, app.store(), app.toaster,
                                                             app.router, *clipboard, app.language, {}, {}});
        actions = std::make_unique<SecretActions>(*services);
        app.unlock();
    }

    Secret add(Secret secret) { return *app.store().add(std::move(secret)); }
    Secret stored(const Secret &secret) { return *app.store().queries().secretWithID(secret.id); }
    static QString id(const Secret &secret) { return secret.id.toString(QUuid::WithoutBraces); }
};

Secret keyOf(SecretKind kind, const QString &service)
{
    Secret s = makeSecret(u"Khoá"_s, u"sk-value-0123456789abcdef"_s);
    s.kind = kind;
    s.service = service;
    return s;
}

} // namespace

class TestSecretRow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QGuiApplication::clipboard()->clear(); }

    void tile_data();
    void tile();
    void subtitle_data();
    void subtitle();
    void healthBadge_data();
    void healthBadge();
    void teamChipOnlyForAKnownTeam();

    void copyButtonCopiesConcealedWithAToast_data();
    void copyButtonCopiesConcealedWithAToast();
    void menuCopyHasNoToast();
    void runCommandIsAPlainCopyThatStays();
    void favoriteTogglesAndSavesEachTime();
    void actionsOnADeletedKeyDoNothing();
};

void TestSecretRow::tile_data()
{
    QTest::addColumn<SecretKind>("kind");
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("monogram");
    QTest::addColumn<QString>("symbol");

    QTest::newRow("a catalogue provider: its first letter") << SecretKind::apiKey << u"google"_s << int(CYCardStyle::Mint) << u"G"_s << u"key.fill"_s;
    QTest::newRow("a service outside the catalogue") << SecretKind::apiKey << u"Google"_s << int(CYCardStyle::Mint) << QString() << u"key.fill"_s;
    QTest::newRow("free text") << SecretKind::token << u"nội bộ"_s << int(CYCardStyle::Sky) << QString() << u"ticket.fill"_s;
    QTest::newRow("the ssh provider keeps the symbol") << SecretKind::sshKey << u"ssh"_s << int(CYCardStyle::Lilac) << QString() << u"terminal.fill"_s;
    QTest::newRow("password") << SecretKind::password << QString() << int(CYCardStyle::Sand) << QString() << u"ellipsis.rectangle.fill"_s;
    QTest::newRow("other: ink on the soft fill") << SecretKind::other << QString() << int(CYCardStyle::Surface) << QString() << u"lock.fill"_s;
    QTest::newRow("the kind does not hide a provider") << SecretKind::other << u"github"_s << int(CYCardStyle::Surface) << u"G"_s << u"lock.fill"_s;
}

void TestSecretRow::tile()
{
    QFETCH(SecretKind, kind);
    QFETCH(QString, service);
    QFETCH(int, style);
    QFETCH(QString, monogram);
    QFETCH(QString, symbol);
    QCOMPARE(SecretLook::tile(kind, service), (SecretLook::Tile{style, monogram, symbol}));
}

void TestSecretRow::subtitle_data()
{
    QTest::addColumn<QString>("envName");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the environment name") << u"OPENAI_API_KEY"_s << u"sk-proj-abcdefghijklmnop"_s << u"OPENAI_API_KEY"_s;
    QTest::newRow("else the masked value") << QString() << u"sk-proj-abcdefghijklmnop"_s << u"sk-p••••••mnop"_s;
    QTest::newRow("a short value: bullets only") << QString() << u"hunter2"_s << u"•••••••"_s;
    QTest::newRow("a private key: its marker")
        << QString() << u"-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbn\n-----END OPENSSH PRIVATE KEY-----"_s
        << u"-----BEGIN …(khoá riêng)"_s;
}

void TestSecretRow::subtitle()
{
    QFETCH(QString, envName);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    Secret s = makeSecret(u"Khoá"_s, value);
    s.envName = envName;
    QCOMPARE(SecretLook::subtitle(s), expected);
}

void TestSecretRow::healthBadge_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("label");

    QTest::newRow("healthy: no badge") << 0 << QString();
    QTest::newRow("expires soon") << 1 << u"Sắp hết hạn"_s;
    QTest::newRow("rotation due") << 2 << u"Đến hạn rotate"_s;
    QTest::newRow("expired") << 3 << u"Đã hết hạn"_s;
    QTest::newRow("exposed") << 4 << u"Bị lộ · cần rotate"_s;
}

void TestSecretRow::healthBadge()
{
    QFETCH(int, level);
    QFETCH(QString, label);
    RowFixture f;
    const QDateTime now = f.app.vault.clock.now();
    Secret s = makeSecret(u"Khoá"_s, u"sk-value-0123456789abcdef"_s);
    if (level == 1)
        s.expiresAt = now.addDays(2);
    if (level == 3)
        s.expiresAt = now.addDays(-1);
    if (level == 4)
        s.exposures.append(Exposure{QUuid::createUuid(), u"Shell"_s, u"~/.zsh_history"_s, now, s.fingerprint(), false});
    if (level == 2) {
        s.rotateEveryDays = 30;
        s.rotatedAt = now.addDays(-40);
    }
    const QVariantMap row = SecretLook::row(s, f.app.store().queries(), f.app.vault.clock);
    QCOMPARE(row.value(u"health"_s).toInt(), level);
    QCOMPARE(row.value(u"healthLabel"_s).toString(), label);
    QVERIFY(!row.contains(u"value"_s));
    // The dot is the vault's own colour; only the exposed level reads red.
    const Health::Rgb rgb = healthColor(level, false);
    QCOMPARE(SecretLookQml::healthColor(level, false), QColor(rgb.red, rgb.green, rgb.blue));
}

void TestSecretRow::teamChipOnlyForAKnownTeam()
{
    RowFixture f;
    const Team team = makeTeam(u"zone-1"_s, u"Nhóm backend"_s, true);
    QVERIFY(f.app.store().upsertTeam(team));
    const Secret known = f.add(makeSecret(u"Của nhóm"_s, u"value-one-0123456789"_s, team.id()));
    Secret stale = makeSecret(u"Nhóm đã rời"_s, u"value-two-0123456789"_s);
    stale.team = u"owner/zone-gone"_s;

    QCOMPARE(SecretLook::row(known, f.app.store().queries(), f.app.vault.clock).value(u"team"_s).toString(), u"Nhóm backend"_s);
    QCOMPARE(SecretLook::row(stale, f.app.store().queries(), f.app.vault.clock).value(u"team"_s).toString(), QString());
    QVERIFY(f.app.store().removeTeam(team.id()));
    QCOMPARE(SecretLook::row(known, f.app.store().queries(), f.app.vault.clock).value(u"team"_s).toString(), QString());
}

void TestSecretRow::copyButtonCopiesConcealedWithAToast_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QString>("toast");

    QTest::newRow("no setting") << QVariant() << u"Đã chép · tự xoá sau 60 giây"_s;
    QTest::newRow("120") << QVariant(qint64(120)) << u"Đã chép · tự xoá sau 120 giây"_s;
    QTest::newRow("\"30\" stored as text") << QVariant(u"30"_s) << u"Đã chép · tự xoá sau 60 giây"_s;
}

void TestSecretRow::copyButtonCopiesConcealedWithAToast()
{
    QFETCH(QVariant, setting);
    QFETCH(QString, toast);
    RowFixture f;
    if (setting.isValid())
        f.app.defaults().setValue(QLatin1String(Clipboard::secondsKey), setting);
    const Secret s = f.add(makeSecret(u"OpenAI"_s, u"sk-proj-khoá-0123456789"_s));
    QVERIFY(!s.lastCopiedAt);
    f.app.vault.clock.advanceSeconds(300);

    f.actions->copyWithToast(RowFixture::id(s));

    QCOMPARE(XClip::pasted(), u"sk-proj-khoá-0123456789"_s.toUtf8());
    QVERIFY(concealed());
    QCOMPARE(f.stored(s).lastCopiedAt, std::optional<QDateTime>(f.app.vault.clock.now()));
    QCOMPARE(f.app.toaster.current().text, toast);
    QCOMPARE(f.app.toaster.current().icon, u"checkmark.circle.fill"_s);
    // The copy button is no tap on the row.
    QVERIFY(!f.app.router.selectedSecret());
}

void TestSecretRow::menuCopyHasNoToast()
{
    RowFixture f;
    const Secret s = f.add(makeSecret(u"Stripe"_s, u"sk_live_0123456789abcdef"_s));
    f.app.vault.clock.advanceSeconds(60);

    f.actions->copyValue(RowFixture::id(s));

    QCOMPARE(XClip::pasted(), QByteArray("sk_live_0123456789abcdef"));
    QVERIFY(concealed());
    QCOMPARE(f.stored(s).lastCopiedAt, std::optional<QDateTime>(f.app.vault.clock.now()));
    QVERIFY(!f.app.toaster.isShowing());
}

void TestSecretRow::runCommandIsAPlainCopyThatStays()
{
    RowFixture f;
    Secret s = makeSecret(u"OpenAI"_s, u"sk-proj-0123456789abcdef"_s);
    s.envName = u"OPENAI_API_KEY"_s;
    s = f.add(s);
    // A secret copied before: its clearing is pending when the command line replaces it.
    f.actions->copyValue(RowFixture::id(s));
    const std::optional<QDateTime> copiedAt = f.stored(s).lastCopiedAt;
    f.app.vault.clock.advanceSeconds(60);

    f.actions->copyRunCommand(RowFixture::id(s));

    const QByteArray line = u"cy run OPENAI_API_KEY -- <lệnh cần key>"_s.toUtf8();
    QCOMPARE(XClip::pasted(), line);
    QVERIFY(!concealed());
    f.timer->advance(61s);
    QCOMPARE(XClip::pasted(), line);
    QCOMPARE(f.stored(s).lastCopiedAt, copiedAt);
    QVERIFY(!f.app.toaster.isShowing());
}

void TestSecretRow::favoriteTogglesAndSavesEachTime()
{
    RowFixture f;
    const Secret s = f.add(makeSecret(u"GitHub"_s, u"ghp_0123456789abcdef0123"_s));
    const QDateTime created = f.stored(s).updatedAt;

    f.app.vault.clock.advanceSeconds(60);
    f.actions->toggleFavorite(RowFixture::id(s));
    const Secret once = f.stored(s);
    QVERIFY(once.isFavorite);
    QCOMPARE(once.updatedAt, f.app.vault.clock.now());
    QVERIFY(once.updatedAt > created);

    f.app.vault.clock.advanceSeconds(60);
    f.actions->toggleFavorite(RowFixture::id(s));
    const Secret twice = f.stored(s);
    QVERIFY(!twice.isFavorite);
    QCOMPARE(twice.updatedAt, f.app.vault.clock.now());
    // Both were written: the file holds the second.
    const std::optional<VaultFile> file = f.app.vault.fileOnDisk();
    QVERIFY(file);
    QCOMPARE(file->items.size(), 1);
    QCOMPARE(file->items.first().updatedAt, twice.updatedAt);
}

void TestSecretRow::actionsOnADeletedKeyDoNothing()
{
    RowFixture f;
    const Secret s = f.add(makeSecret(u"Cũ"_s, u"old-value-0123456789"_s));
    QVERIFY(f.app.store().deleteSecret(s.id));
    QGuiApplication::clipboard()->clear();
    f.app.vault.changes.clear();

    f.actions->toggleFavorite(RowFixture::id(s));
    f.actions->copyWithToast(RowFixture::id(s));
    f.actions->copyRunCommand(RowFixture::id(s));

    QVERIFY(f.app.store().queries().items().isEmpty());
    QVERIFY(f.app.vault.changes.isEmpty());
    QCOMPARE(XClip::pasted(), std::nullopt);
    QVERIFY(!f.app.toaster.isShowing());
}

int main(int argc, char *argv[])
{
    return runTestOnPrivateDisplay<QGuiApplication, TestSecretRow>(argc, argv, "tst_secretrow");
}

#include "tst_secretrow.moc"
