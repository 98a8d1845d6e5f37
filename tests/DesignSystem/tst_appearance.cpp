/*
 * Tests how light or dark is chosen from the theme setting, the desktop's colour scheme and the
 * window colour of the palette, and how changes are followed. settingValue() checks the decoding
 * of a portal value alone, themeChoice() and followsChangesLive() feed Appearance from a fake
 * desktop, and the other tests run PortalColorScheme against a FakePortal on a private session
 * bus. The bus must be started before a peer connects to it. Answers and signals cross it
 * asynchronously, so the tests wait for them. The palette is shared by the whole application, so
 * init() and cleanup() set it around each test.
 */
#include "DesignSystem/Appearance.h"
#include "Platform/Appearance/FakeColorScheme.h"
#include "Platform/Appearance/PortalColorScheme.h"
#include "Support/UserDefaults.h"
#include "TestSessionBus.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

// QTest::addColumn() accepts a type only when it is declared as a metatype; the data tables below
// have columns of this one.
Q_DECLARE_METATYPE(std::optional<ColorScheme>)

namespace {

// Counts the portal client's notes that a read was answered with no scheme: the point where
// it has handled the answer and set what it will keep.
std::atomic<int> answeredWithout = 0;
// Kept so that other messages still reach the handler that was replaced, and so that it can be put
// back.
QtMessageHandler previousHandler = nullptr;

void countAnswersWithout(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Matches the start of the client's log text. If that wording changes, the count stays at 0
    // and the waiting tests fail after their time limit.
    if (text.startsWith(QLatin1String("the desktop portal gives no colour scheme")))
        ++answeredWithout;
    if (previousHandler)
        previousHandler(type, context, text);
}

// Installs countAnswersWithout for the life of the object, from a count of 0.
struct AnswersWithout {
    // Make it before the PortalColorScheme under test, or an early note could be missed. One at a
    // time: a second would get countAnswersWithout back as the previous handler, which would then
    // call itself without end.
    AnswersWithout()
    {
        answeredWithout = 0;
        previousHandler = qInstallMessageHandler(countAnswersWithout);
    }
    ~AnswersWithout() { qInstallMessageHandler(previousHandler); }
    // Runs the event loop until the count is reached, for 10 seconds at most, and returns false if
    // it is not. It reads the shared count, so an AnswersWithout must be alive for the count to
    // rise.
    static bool wait(int count) { return QTest::qWaitFor([count] { return answeredWithout >= count; }, 10000); }
};

// The settings half of the desktop portal, as xdg-desktop-portal serves it: Read answers
// the value wrapped in one more variant (ReadOne-style single wrapping on request), or
// NotFound when the desktop has no such setting.
class FakePortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Empty means that the desktop lacks the setting, and Read answers NotFound. This differs from
    // 0, which is an answer: no preference.
    std::optional<uint> scheme;
    bool doubleWrapped = true;
    int reads = 0;

    // Stores the value as well as announcing it, so that a later Read agrees with the signal. The
    // object is registered with its signals exported, which carries the emission onto the bus.
    void change(uint value)
    {
        scheme = value;
        Q_EMIT SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                              QDBusVariant(value));
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        // Counted before the checks, so refused reads count too; portalWithoutTheSetting() relies
        // on that.
        ++reads;
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme") || !scheme) {
            // The error is the reply; the value returned after it is not sent.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        // QVariant::fromValue() is what nests the variants. QDBusVariant(QDBusVariant(x)) would
        // merely copy the inner one and give a single wrapping.
        if (doubleWrapped)
            return QDBusVariant(QVariant::fromValue(QDBusVariant(*scheme)));
        return QDBusVariant(*scheme);
    }

Q_SIGNALS:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
};

// One peer on the test's bus, under its own connection name, closed when it goes.
struct Peer {
    // The name identifies the connection within the process: connecting again under a name in use
    // returns the existing connection. The host therefore gives its two peers different names.
    Peer(const QString &address, const QString &name)
        : name(name)
        , connection(QDBusConnection::connectToBus(address, name))
    {
    }
    // Qt closes the connection once the last QDBusConnection copy is gone, so objects that hold
    // one should be destroyed before the host, as the declaration order in the tests ensures.
    ~Peer() { QDBusConnection::disconnectFromBus(name); }
    QString name;
    QDBusConnection connection;
};

// A private session bus with a desktop portal that the test starts and stops.
struct PortalHost {
    bool start()
    {
        // The peer survives stop(), so a second start() registers again on the same connection.
        if (!service)
            service = std::make_unique<Peer>(bus.address(), QStringLiteral("portal"));
        // The object goes up before the service name, so that a client that reads as soon as the
        // name appears finds something to answer it.
        return service->connection.registerObject(QString::fromLatin1(PortalColorScheme::path), &portal,
                                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && service->connection.registerService(QString::fromLatin1(PortalColorScheme::service));
    }
    void stop()
    {
        // The name goes first, which is what tells clients that the portal has left. Needs an
        // earlier start(), as there is no service peer before it.
        service->connection.unregisterService(QString::fromLatin1(PortalColorScheme::service));
        service->connection.unregisterObject(QString::fromLatin1(PortalColorScheme::path));
    }
    // A connection for the code under test.
    QDBusConnection client()
    {
        // A connection apart from the portal's, so that the calls of the code under test go over
        // the bus between two peers.
        if (!clientPeer)
            clientPeer = std::make_unique<Peer>(bus.address(), QStringLiteral("client"));
        return clientPeer->connection;
    }

    // Members are destroyed in reverse order: both connections go before the portal object they
    // serve and before the bus they are on.
    TestSessionBus bus;
    FakePortal portal;
    std::unique_ptr<Peer> service;
    std::unique_ptr<Peer> clientPeer;
};

void setWindowColor(const QColor &color)
{
    // Starts from the current palette, so that only the window colour changes.
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, color);
    QGuiApplication::setPalette(palette);
}

} // namespace

class TestAppearance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void settingValue_data();
    void settingValue();
    void themeChoice_data();
    void themeChoice();
    void followsChangesLive();
    void readsThePortal_data();
    void readsThePortal();
    void followsSettingChanged();
    void withoutPortalThePaletteDecides();
    void portalWithoutTheSetting();

private:
    // Declared before the settings so that, when the test object is destroyed, the folder outlasts
    // the settings that use it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
};

// Runs before each test function and each data row, so every row starts with no stored theme and a
// light window colour.
void TestAppearance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_defaults = std::make_unique<UserDefaults>(m_dir->filePath(QStringLiteral("settings.json")));
    setWindowColor(QColor(0xEF, 0xEF, 0xEF));
}

void TestAppearance::cleanup() { QGuiApplication::setPalette(QPalette()); }

void TestAppearance::settingValue_data()
{
    // Three outcomes are kept apart: a known number gives its scheme, an unknown one such as 7
    // counts as no preference, and a value that is not an integer gives no scheme at all.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<std::optional<ColorScheme>>("expected");
    const auto wrap = [](const QVariant &v) { return QVariant::fromValue(QDBusVariant(v)); };
    QTest::newRow("no preference") << QVariant(0u) << std::optional(ColorScheme::NoPreference);
    QTest::newRow("dark") << QVariant(1u) << std::optional(ColorScheme::Dark);
    QTest::newRow("light") << QVariant(2u) << std::optional(ColorScheme::Light);
    QTest::newRow("unknown number") << QVariant(7u) << std::optional(ColorScheme::NoPreference);
    QTest::newRow("signed") << QVariant(1) << std::optional(ColorScheme::Dark);
    QTest::newRow("wrapped once") << wrap(QVariant(1u)) << std::optional(ColorScheme::Dark);
    QTest::newRow("wrapped twice") << wrap(wrap(QVariant(2u))) << std::optional(ColorScheme::Light);
    // Text "1" and true would both convert to the number 1, which is dark. These rows require the
    // type to be checked and not just converted.
    QTest::newRow("text") << QVariant(QStringLiteral("1")) << std::optional<ColorScheme>();
    QTest::newRow("boolean") << QVariant(true) << std::optional<ColorScheme>();
    QTest::newRow("nothing") << QVariant() << std::optional<ColorScheme>();
}

void TestAppearance::settingValue()
{
    QFETCH(QVariant, value);
    QFETCH(std::optional<ColorScheme>, expected);
    QCOMPARE(PortalColorScheme::fromSettingValue(value), expected);
}

void TestAppearance::themeChoice_data()
{
    QTest::addColumn<QVariant>("theme");
    QTest::addColumn<std::optional<ColorScheme>>("desktop");
    QTest::addColumn<bool>("darkPalette");
    QTest::addColumn<bool>("dark");
    const std::optional<ColorScheme> none;
    // In the rows where the theme or the desktop decides, the sources that should be ignored
    // mostly point the other way. Here desktop and palette are both dark and the expected result
    // is still light.
    QTest::newRow("light beats a dark desktop") << QVariant(QStringLiteral("light")) << std::optional(ColorScheme::Dark) << true << false;
    QTest::newRow("dark beats a light desktop") << QVariant(QStringLiteral("dark")) << std::optional(ColorScheme::Light) << false << true;
    QTest::newRow("system, desktop dark") << QVariant(QStringLiteral("system")) << std::optional(ColorScheme::Dark) << false << true;
    QTest::newRow("system, desktop light") << QVariant(QStringLiteral("system")) << std::optional(ColorScheme::Light) << true << false;
    QTest::newRow("system, no answer, dark palette") << QVariant(QStringLiteral("system")) << none << true << true;
    QTest::newRow("system, no answer, light palette") << QVariant(QStringLiteral("system")) << none << false << false;
    QTest::newRow("system, no preference, dark palette") << QVariant(QStringLiteral("system")) << std::optional(ColorScheme::NoPreference) << true << true;
    QTest::newRow("missing is system") << QVariant() << std::optional(ColorScheme::Dark) << false << true;
    // The comparison is case-sensitive. With desktop and palette both light, reading "Dark" as
    // "dark" would give true and fail the row.
    QTest::newRow("\"Dark\" is system") << QVariant(QStringLiteral("Dark")) << std::optional(ColorScheme::Light) << false << false;
    QTest::newRow("a number is system") << QVariant(1) << std::optional(ColorScheme::Dark) << false << true;
}

void TestAppearance::themeChoice()
{
    QFETCH(QVariant, theme);
    QFETCH(std::optional<ColorScheme>, desktop);
    QFETCH(bool, darkPalette);
    QFETCH(bool, dark);
    // An invalid QVariant stands for a missing setting, so nothing is written and the key stays
    // absent.
    if (theme.isValid())
        QVERIFY(m_defaults->setValue(QStringLiteral("theme"), theme));
    setWindowColor(darkPalette ? QColor(0x20, 0x22, 0x24) : QColor(0xEF, 0xEF, 0xEF));
    // Setting, palette and desktop are all in place before Appearance is made, so this checks its
    // first reading and not its reaction to changes.
    FakeColorScheme scheme(desktop);
    Appearance appearance(*m_defaults, scheme);
    QCOMPARE(appearance.isDark(), dark);
}

void TestAppearance::followsChangesLive()
{
    FakeColorScheme scheme;
    Appearance appearance(*m_defaults, scheme);
    QSignalSpy changed(&appearance, &Appearance::darkChanged);
    QVERIFY(!appearance.isDark());

    m_defaults->setValue(QStringLiteral("theme"), QStringLiteral("dark"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().first().toBool(), true);

    // A forced theme ignores the desktop and the palette.
    scheme.setColorScheme(ColorScheme::Light);
    setWindowColor(QColor(0x10, 0x10, 0x10));
    QCOMPARE(changed.count(), 1);

    // The desktop was set to light and the palette to dark while the theme was forced. Turning
    // light now shows that the desktop's change was not lost and that it outranks the palette.
    m_defaults->setValue(QStringLiteral("theme"), QStringLiteral("system"));
    QCOMPARE(changed.count(), 2);
    QVERIFY(!appearance.isDark());
    scheme.setColorScheme(ColorScheme::Dark);
    QCOMPARE(changed.count(), 3);
    QVERIFY(appearance.isDark());

    // Without an answer the palette decides, and its changes are followed.
    scheme.setColorScheme(std::nullopt);
    // Still 3: the palette has been dark since the forced theme, so handing over from a dark
    // desktop changes nothing and no signal is due.
    QCOMPARE(changed.count(), 3);
    setWindowColor(QColor(0xF0, 0xF0, 0xF0));
    // A palette change may arrive through the event loop, so the count is waited for.
    QTRY_COMPARE(changed.count(), 4);
    QVERIFY(!appearance.isDark());

    // A missing theme means the same as "system", and an unrelated key has no say, so neither step
    // may add to the count.
    m_defaults->remove(QStringLiteral("theme"));
    m_defaults->setValue(QStringLiteral("other"), true);
    QCOMPARE(changed.count(), 4);
}

void TestAppearance::readsThePortal_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<bool>("doubleWrapped");
    QTest::addColumn<ColorScheme>("expected");
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark") << 1u << true << ColorScheme::Dark << true;
    QTest::newRow("light") << 2u << true << ColorScheme::Light << false;
    QTest::newRow("dark, single variant") << 1u << false << ColorScheme::Dark << true;
    // Not dark, because no preference leaves the choice to the light palette from init().
    QTest::newRow("no preference") << 0u << true << ColorScheme::NoPreference << false;
}

void TestAppearance::readsThePortal()
{
    QFETCH(uint, value);
    QFETCH(bool, doubleWrapped);
    QFETCH(ColorScheme, expected);
    QFETCH(bool, dark);
    PortalHost host;
    QString why;
    QVERIFY2(host.bus.start(&why), qPrintable(why));
    host.portal.scheme = value;
    host.portal.doubleWrapped = doubleWrapped;
    QVERIFY(host.start());

    PortalColorScheme portal(host.client());
    // The answer arrives asynchronously. Waiting for it before making Appearance means that
    // isDark() is tested on a known scheme.
    QTRY_COMPARE(portal.colorScheme(), std::optional(expected));
    Appearance appearance(*m_defaults, portal);
    QCOMPARE(appearance.isDark(), dark);
}

void TestAppearance::followsSettingChanged()
{
    PortalHost host;
    QString why;
    QVERIFY2(host.bus.start(&why), qPrintable(why));
    host.portal.scheme = 2;
    QVERIFY(host.start());

    PortalColorScheme portal(host.client());
    Appearance appearance(*m_defaults, portal);
    QTRY_COMPARE(portal.colorScheme(), std::optional(ColorScheme::Light));
    // Made after the first answer, so the count covers only the changes announced below.
    QSignalSpy changed(&appearance, &Appearance::darkChanged);

    host.portal.change(1);
    QTRY_VERIFY(appearance.isDark());
    QCOMPARE(changed.count(), 1);

    // Another setting of the same group is not the colour scheme.
    Q_EMIT host.portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                                      QDBusVariant(2u));
    host.portal.change(2);
    QTRY_VERIFY(!appearance.isDark());
    QCOMPARE(changed.count(), 2);
    // The one read is the first. Both later changes were taken from the value in the signal,
    // without asking again.
    QCOMPARE(host.portal.reads, 1);
}

void TestAppearance::withoutPortalThePaletteDecides()
{
    PortalHost host;
    QString why;
    QVERIFY2(host.bus.start(&why), qPrintable(why));
    // Dark here and light in the portal's later answer, so each handover between the two shows in
    // isDark().
    setWindowColor(QColor(0x1E, 0x1E, 0x1E));
    AnswersWithout answers;
    PortalColorScheme portal(host.client());
    Appearance appearance(*m_defaults, portal);
    QSignalSpy answered(&portal, &PortalColorScheme::colorSchemeChanged);
    QVERIFY(appearance.isDark());
    // colorScheme() has no value before the answer either, so without this wait the next check
    // could pass before the client had handled anything.
    QVERIFY(AnswersWithout::wait(1));
    QCOMPARE(portal.colorScheme(), std::nullopt);

    // The portal starting later is read at once; its leaving hands back to the palette.
    host.portal.scheme = 2;
    QVERIFY(host.start());
    QTRY_COMPARE(portal.colorScheme(), std::optional(ColorScheme::Light));
    QVERIFY(!appearance.isDark());
    host.stop();
    QTRY_COMPARE(portal.colorScheme(), std::nullopt);
    QVERIFY(appearance.isDark());
}

void TestAppearance::portalWithoutTheSetting()
{
    PortalHost host;
    QString why;
    QVERIFY2(host.bus.start(&why), qPrintable(why));
    QVERIFY(host.start());
    AnswersWithout answers;
    PortalColorScheme portal(host.client());
    QVERIFY(AnswersWithout::wait(1));
    // The portal is present and was asked, so the missing scheme comes from its NotFound reply and
    // not from an absent service.
    QCOMPARE(host.portal.reads, 1);
    QCOMPARE(portal.colorScheme(), std::nullopt);

    // A desktop that learns the setting later announces it.
    host.portal.change(1);
    QTRY_COMPARE(portal.colorScheme(), std::optional(ColorScheme::Dark));
}

// Supplies main() with an application object, which the palette and the event loop need. The moc
// file is included because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
