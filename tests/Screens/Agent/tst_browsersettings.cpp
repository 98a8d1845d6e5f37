// The settings' browser-extension section over a real browser bridge on its own socket: the
// status line through listening, a failure and stops, the pairing rows in stored order with
// their relative dates and extension ids, "Ngắt", and "Cài vào Chrome…" on a private X server,
// whose clipboard another program (xclip) reads.

#include "BrowserBridgeFixture.h"
#include "Core/AppLanguage.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/FileManager/FakeFileManager.h"
#include "Screens/Agent/BrowserSettingsModel.h"
#include "Screens/Agent/SettingsModel.h"
#include "Support/Async.h"
#include "WindowServices.h"

#include "../../XClip.h"
#include "../../XvfbServer.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A bridge and the window's services around it, with a file manager that records and the
// extension's folder in the fixture's own folder.
struct SectionFixture : BrowserBridgeFixture {
    WindowServices window{*defaults, clock, lock, *store, toaster};
    AppServices &services = window.services;
    FakeFileManager files;

    explicit SectionFixture(BrowserBridge::Places places = {})
        : BrowserBridgeFixture(std::move(places))
    {
        QVERIFY(QDir().mkpath(extensionFolder()));
        services.browserBridge = bridge.get();
        services.fileManager = &files;
        services.browserExtensionFolder = extensionFolder();
    }

    QString extensionFolder() const { return dir.filePath(QStringLiteral("share/rovudova/browser-extension")); }

    // What the bridge answers a request from `origin`; waits while the user is asked.
    std::pair<int, QJsonObject> post(const QString &path, const QJsonObject &body, const QString &origin)
    {
        HTTPRequest request;
        request.method = QStringLiteral("POST");
        request.path = path;
        request.headers.insert(QStringLiteral("origin"), origin);
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        auto reply = std::make_shared<std::optional<QByteArray>>();
        Async::start([](BrowserBridge *bridge, HTTPRequest request, std::shared_ptr<std::optional<QByteArray>> out)
                         -> QCoro::Task<> { *out = co_await bridge->route(std::move(request)); }(
                         bridge.get(), request, reply));
        if (path == QLatin1String("/pair")) {
            if (!QTest::qWaitFor([this] { return bridge->isPairPending(); }, 5000))
                return {};
            bridge->answerPair(true);
        }
        QTest::qWaitFor([&] { return reply->has_value(); }, 5000);
        if (!*reply)
            return {};
        const QByteArray &raw = **reply;
        return {raw.mid(9, 3).toInt(), QJsonDocument::fromJson(raw.mid(raw.indexOf("\r\n\r\n") + 4)).object()};
    }

    // Pairs `origin` as the browser `name` with the user's yes; the token.
    QString pair(const QString &origin, const QString &name)
    {
        const auto [status, body] = post(QStringLiteral("/pair"), {{QStringLiteral("browser"), name}}, origin);
        // The next pairing is let through.
        clock.advanceSeconds(10);
        return status == 200 ? body.value(QLatin1String("token")).toString() : QString();
    }

    int status(const QString &token, const QString &origin)
    {
        return post(QStringLiteral("/status"), {{QStringLiteral("token"), token}}, origin).first;
    }
};

QStringList rowTexts(const BrowserSettingsModel &model)
{
    QStringList texts;
    for (const QVariant &row : model.rows().toList())
        texts.append(row.toMap().value(QStringLiteral("browser")).toString() + QLatin1String(" | ")
                     + row.toMap().value(QStringLiteral("detail")).toString());
    return texts;
}

const QString listening = QStringLiteral("Chỉ trình duyệt của bạn trên máy này");
const QString off = QStringLiteral("Đang tắt");

} // namespace

class TestBrowserSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Listening; stopped after no failure: "Đang tắt"; a failure's message as the system gave
    // it, kept after the switch goes off, until a start succeeds.
    void statusLines()
    {
        SectionFixture f;
        BrowserSettingsModel model(f.services);
        QCOMPARE(model.statusText(), off);
        f.bridge->start();
        QCOMPARE(model.statusText(), listening);
        QSignalSpy status(&model, &BrowserSettingsModel::statusChanged);
        model.setOn(false);
        QCOMPARE(model.statusText(), off);
        QVERIFY(status.size() >= 1);
        model.setOn(true);
        QCOMPARE(model.statusText(), listening);

        // The socket's folder is not there (yet).
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("later"));
        SectionFixture failing(BrowserBridge::Places{folder + QStringLiteral("/browser.sock"), {}, {}});
        BrowserSettingsModel failed(failing.services);
        failing.bridge->start();
        QVERIFY(!failing.bridge->isRunning());
        const QString message = failing.bridge->lastErrorText();
        QVERIFY(!message.isEmpty());
        QCOMPARE(failed.statusText(), message);
        failed.setOn(false);
        QCOMPARE(failed.statusText(), message);
        QVERIFY(QDir().mkpath(folder));
        failed.setOn(true);
        QCOMPARE(failed.statusText(), listening);
        failed.setOn(false);
        QCOMPARE(failed.statusText(), off);
    }

    // Rows in stored order; a second pairing from one origin replaces the first as the last
    // row. Dates relative to now in the system's locale, the extension id cut from the origin.
    void rows()
    {
        SectionFixture f;
        f.bridge->start();
        BrowserSettingsModel model(f.services);
        model.setDateLocale(QStringLiteral("vi_VN"));
        QSignalSpy rows(&model, &BrowserSettingsModel::rowsChanged);
        QVERIFY(!f.pair(QStringLiteral("chrome-extension://abc/"), QStringLiteral("Chrome")).isEmpty());
        f.clock.advanceSeconds(86400);
        QVERIFY(!f.pair(QStringLiteral("chrome-extension://xyz"), QStringLiteral("Brave")).isEmpty());
        QVERIFY(rows.size() >= 2);
        QCOMPARE(rowTexts(model), (QStringList{QStringLiteral("Chrome | Kết nối hôm qua · ID abc"),
                                               QStringLiteral("Brave | Kết nối 10 giây trước · ID xyz")}));
        // The system's words for the date whatever the interface's language; the rest follows it.
        model.setDateLocale(QStringLiteral("en_US"));
        QCOMPARE(rowTexts(model).first(), QStringLiteral("Chrome | Kết nối yesterday · ID abc"));
        f.window.language.activate(QStringLiteral("en"));
        QCOMPARE(rowTexts(model).first(), QStringLiteral("Chrome | Connected yesterday · ID abc"));
        QCOMPARE(model.statusText(), QStringLiteral("Only your browsers on this computer"));
        f.window.language.activate(QStringLiteral("vi"));

        model.setDateLocale(QStringLiteral("vi_VN"));
        QVERIFY(!f.pair(QStringLiteral("chrome-extension://abc/"), QStringLiteral("Chromium")).isEmpty());
        QCOMPARE(rowTexts(model), (QStringList{QStringLiteral("Brave | Kết nối 20 giây trước · ID xyz"),
                                               QStringLiteral("Chromium | Kết nối 10 giây trước · ID abc")}));
    }

    // "Ngắt": the row goes at once, and that extension's token is refused from then on.
    void unpair()
    {
        SectionFixture f;
        f.bridge->start();
        BrowserSettingsModel model(f.services);
        const QString origin = QStringLiteral("chrome-extension://abc");
        const QString token = f.pair(origin, QStringLiteral("Chrome"));
        QVERIFY(!f.pair(QStringLiteral("chrome-extension://other"), QStringLiteral("Brave")).isEmpty());
        QCOMPARE(f.status(token, origin), 200);
        const QVariantList before = model.rows().toList();
        QCOMPARE(before.size(), 2);
        model.unpair(before.first().toMap().value(QStringLiteral("id")).toString());
        QCOMPARE(model.rows().toList().size(), 1);
        QVERIFY(rowTexts(model).first().startsWith(QStringLiteral("Brave | ")));
        QCOMPARE(f.status(token, origin), 401);
    }

    // "Cài vào Chrome…": the folder revealed, the extensions page on the clipboard as plain
    // text (no marker, as another program reads it), the toast. Without the folder: nothing.
    void installChromeExtension()
    {
        SectionFixture f;
        BrowserSettingsModel model(f.services);
        QCoro::waitFor(model.installChromeExtensionTask());
        QCOMPARE(f.files.revealed, QStringList{f.extensionFolder()});
        QCOMPARE(XClip::pasted(), std::optional<QByteArray>("chrome://extensions"));
        const QList<QByteArray> targets = XClip::targets();
        QVERIFY2(!targets.contains(QByteArray(Clipboard::concealedType)), targets.join(' ').constData());
        QVERIFY2(!targets.contains(QByteArray(Clipboard::autoGeneratedType)), targets.join(' ').constData());
        QCOMPARE(f.toaster.current().text, QStringLiteral("Đã chép chrome://extensions — dán vào thanh địa chỉ"));
        QCOMPARE(f.toaster.current().icon, QStringLiteral("puzzlepiece.extension.fill"));

        SectionFixture bare;
        QVERIFY(QDir(bare.extensionFolder()).removeRecursively());
        const XClip::Copy before("before");
        QTRY_COMPARE(XClip::pasted(), std::optional<QByteArray>("before"));
        BrowserSettingsModel none(bare.services);
        QCoro::waitFor(none.installChromeExtensionTask());
        QVERIFY(bare.files.revealed.isEmpty());
        QVERIFY(!bare.toaster.isShowing());
        QCOMPARE(XClip::pasted(), std::optional<QByteArray>("before"));
    }

    // The settings model hands its section the same services.
    void sectionOfTheScreen()
    {
        SectionFixture f;
        f.bridge->start();
        SettingsModel settings(f.services);
        QCOMPARE(settings.browser()->statusText(), listening);
        const QVariantMap state = settings.testState().value(QStringLiteral("browser")).toMap();
        QCOMPARE(state.value(QStringLiteral("status")).toString(), listening);
        QCOMPARE(state.value(QStringLiteral("on")).toBool(), true);
    }
};

int main(int argc, char *argv[])
{
    return runTestOnPrivateDisplay<QGuiApplication, TestBrowserSettings>(argc, argv, "tst_browsersettings");
}

#include "tst_browsersettings.moc"
