/*
 * Presents the browser bridge's switch, status and pairings, and offers the steps for adding the
 * extension to Chrome. The switch position lives in the user settings, while status and rows are
 * read from the bridge on each call; the signals connected in the constructor tell the screen when
 * to read them again. The bridge pointer may be null and its uses are guarded: the switch still
 * stores, the status reads as off and the rows stay empty.
 */
#include "Screens/Agent/BrowserSettingsModel.h"

#include "App/AppServices.h"
#include "Core/AppLanguage.h"
#include "Core/MinuteTick.h"
#include "Core/Toaster.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/FileManager/FileManager.h"
#include "Support/Async.h"
#include "Support/Clock.h"
#include "Support/DateText.h"
#include "Support/Localization.h"
#include "Support/UserDefaults.h"
#include "Vault/VaultStore.h"
#include "Watchers/BrowserBridge.h"

#include <QFileInfo>
#include <QPointer>
#include <QVariantList>

BrowserSettingsModel::BrowserSettingsModel(AppServices &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_bridge(app.browserBridge)
{
    connect(&m_app.defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(BrowserBridge::bridgeOnKey))
            Q_EMIT onChanged();
    });
    connect(&m_app.language, &LanguageSwitcher::languageChanged, this, [this] {
        Q_EMIT statusChanged();
        Q_EMIT rowsChanged();
    });
    // Row details hold relative dates, which age without an event from the bridge, so the minute
    // tick makes them be read again. Without a bridge there are no rows to refresh.
    if (m_bridge && m_app.minuteTick)
        connect(m_app.minuteTick, &MinuteTick::ticked, this, &BrowserSettingsModel::rowsChanged);
    if (m_bridge) {
        connect(m_bridge, &BrowserBridge::isRunningChanged, this, &BrowserSettingsModel::statusChanged);
        connect(m_bridge, &BrowserBridge::lastErrorChanged, this, &BrowserSettingsModel::statusChanged);
        connect(m_bridge, &BrowserBridge::pairedChanged, this, &BrowserSettingsModel::rowsChanged);
    }
}

bool BrowserSettingsModel::on() const
{
    return m_app.defaults.boolOrDefault(QLatin1String(BrowserBridge::bridgeOnKey), BrowserBridge::bridgeOnDefault);
}

// The error is tested before the running state, so a bridge that runs with an error shows the
// error; the off text is what remains when neither applies.
QString BrowserSettingsModel::statusText() const
{
    // The system's own words, as they came: a socket that could not listen, or browsers that
    // cannot start the relay while it does.
    if (m_bridge && m_bridge->lastError())
        return *m_bridge->lastError();
    if (m_bridge && m_bridge->isRunning())
        return Tr::tr("Chỉ trình duyệt của bạn trên máy này");
    return Tr::tr("Đang tắt");
}

QVariant BrowserSettingsModel::rows() const
{
    QVariantList rows;
    if (!m_bridge)
        return rows;
    // Dates in the language the rest of the row speaks.
    const QString locale = m_dateLocale.isEmpty() ? DateText::interfaceLocale() : m_dateLocale;
    const DateText::Writer dates(locale);
    // Taken once before the loop, so that the ages in all rows are measured from the same moment.
    const QDateTime now = m_app.store.clock().now();
    for (const BrowserBridge::Pairing &pairing : m_bridge->paired()) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), pairing.id},
            {QStringLiteral("browser"), pairing.browser},
            {QStringLiteral("detail"), Tr::text("Kết nối %@ · ID %@", dates.relative(pairing.date, now),
                                                BrowserBridge::originExtensionID(pairing.origin))},
        });
    }
    return rows;
}

// An empty string brings back DateText::interfaceLocale().
void BrowserSettingsModel::setDateLocale(const QString &locale)
{
    m_dateLocale = locale;
    Q_EMIT rowsChanged();
}

void BrowserSettingsModel::setOn(bool on)
{
    // Stored first: start() reads the same key and listens only while it is on.
    m_app.defaults.setValue(QLatin1String(BrowserBridge::bridgeOnKey), on);
    // The setting has been written by now, so the switch keeps its position even with no bridge to
    // start or stop.
    if (!m_bridge)
        return;
    if (on)
        m_bridge->start();
    else
        m_bridge->switchOff();
}

void BrowserSettingsModel::unpair(const QString &id)
{
    if (m_bridge)
        m_bridge->unpair(id);
}

void BrowserSettingsModel::installChromeExtension() { Async::start(installChromeExtensionTask()); }

QCoro::Task<> BrowserSettingsModel::installChromeExtensionTask()
{
    const QString folder = m_app.browserExtensionFolder;
    // Checked on disk at each press, as a path that is set may no longer lead to a folder; nothing
    // is copied or told in that case.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        co_return;
    // The services outlive the screen; the reveal may answer after the tab was left.
    Clipboard &clipboard = m_app.clipboard;
    Toaster &toaster = m_app.toaster;
    FileManager *files = m_app.fileManager;
    const QString page = QString::fromLatin1(extensionsPage);
    // The reveal runs up to its question on the bus; the page is copied and told meanwhile.
    std::optional<QCoro::Task<bool>> revealed;
    // QCoro tasks begin running when called, so reveal() is under way before the copy below. With
    // no file manager the copy and the toast still happen.
    if (files)
        revealed.emplace(files->reveal(folder));
    clipboard.copyPlain(page);
    toaster.show(Tr::text("Đã chép %@ — dán vào thanh địa chỉ", page), QStringLiteral("puzzlepiece.extension.fill"));
    // Awaited so that this task ends after the reveal has answered; the bool it gives is not used.
    if (revealed)
        co_await std::move(*revealed);
}

QVariantMap BrowserSettingsModel::testState() const
{
    QVariantList rowsOut;
    // Built from the same rows the screen shows, with the pairing id left out.
    for (const QVariant &row : rows().toList()) {
        const QVariantMap map = row.toMap();
        rowsOut.append(QVariantMap{{QStringLiteral("browser"), map.value(QStringLiteral("browser"))},
                                   {QStringLiteral("detail"), map.value(QStringLiteral("detail"))}});
    }
    return {
        {QStringLiteral("on"), on()},
        {QStringLiteral("status"), statusText()},
        {QStringLiteral("rows"), rowsOut},
    };
}
