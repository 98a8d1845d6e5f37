/*
 * Backs the settings page: choices are read from and written to UserDefaults, with no copy held
 * here, while sync and account texts are worked out from CloudSync and CloudAccount at each read.
 * Setters emit nothing themselves; the store's valueChanged comes back through settingChanged(),
 * which picks the signal, so a change made elsewhere reaches the page the same way. Where a
 * running service depends on a choice, the setter stores it first and then starts or stops the
 * service. The model's own state is the recovery code on show and the code entry's three fields,
 * both changed by coroutines that may outlive the page.
 */
#include "Screens/Agent/SettingsModel.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "App/NotificationHandler.h"
#include "Core/AppLanguage.h"
#include "Core/MinuteTick.h"
#include "Core/AppTheme.h"
#include "Core/Toaster.h"
#include "Platform/Auth/SecretText.h"
#include "Platform/HotKey/GlobalHotKey.h"
#include "Scanner/LeakScanner.h"
#include "Screens/Agent/BrowserSettingsModel.h"
#include "Support/Async.h"
#include "Support/Clock.h"
#include "Support/DateText.h"
#include "Support/Localization.h"
#include "Support/UserDefaults.h"
#include "Sync/CloudAccount.h"
#include "Sync/CloudErrorMessage.h"
#include "Sync/CloudSync.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"
#include "Watchers/DownloadWatcher.h"

#include <QPointer>

#include <array>

namespace {

// Ties a stored key to the signal its property notifies with.
struct Setting {
    const char *key;
    void (SettingsModel::*changed)();
};

// Which signal tells of which key.
const std::array<Setting, 12> &settings()
{
    // A new setting needs a row here, or its control will not follow the stored value. The array's
    // size must grow with it: too few rows for the size would leave entries with null pointers.
    static const std::array<Setting, 12> table{{
        {SettingsModel::requireUnlockKey, &SettingsModel::requireUnlockChanged},
        {SettingsModel::autoLockKey, &SettingsModel::autoLockSecondsChanged},
        {SettingsModel::clipboardKey, &SettingsModel::clipboardSecondsChanged},
        {SettingsModel::clearAfterSaveKey, &SettingsModel::clearAfterQuickSaveChanged},
        {SettingsModel::cloudSyncKey, &SettingsModel::cloudSyncChanged},
        {SettingsModel::themeKey, &SettingsModel::themeChanged},
        {SettingsModel::suggestKey, &SettingsModel::suggestFromClipboardChanged},
        {SettingsModel::watchDownloadsKey, &SettingsModel::watchDownloadsChanged},
        {SettingsModel::scanEnabledKey, &SettingsModel::scanEnabledChanged},
        {SettingsModel::hotKeyKey, &SettingsModel::hotKeyOnChanged},
        {SettingsModel::suggestSoundKey, &SettingsModel::suggestSoundChanged},
        {SettingsModel::languageKey, &SettingsModel::languageChanged},
    }};
    return table;
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

SettingsModel::SettingsModel(QObject *parent)
    : SettingsModel(AppServices::current(), parent)
{
}

SettingsModel::SettingsModel(AppServices &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_sync(app.cloudSync)
    , m_account(app.cloudAccount)
    , m_browser(new BrowserSettingsModel(app, this))
{
    // Several services are pointers that may be null, so each is checked here and again wherever
    // it is used; the page then shows a fallback, such as sync being off.
    if (m_app.notificationStatus) {
        connect(m_app.notificationStatus, &NotificationStatus::deniedChanged, this,
                &SettingsModel::notificationsChanged);
    }
    // The one path by which stored choices are announced, including those written by this model's
    // own setters.
    connect(&m_app.defaults, &UserDefaults::valueChanged, this, &SettingsModel::settingChanged);
    // The sync and account lines are translated when they are read, so they have to be read again
    // along with the fixed texts.
    connect(&m_app.language, &LanguageSwitcher::languageChanged, this, [this] {
        Q_EMIT textsChanged();
        Q_EMIT syncChanged();
        Q_EMIT accountChanged();
    });
    // The sync line holds a relative time, which ages even when no sync event arrives.
    if (m_app.minuteTick)
        connect(m_app.minuteTick, &MinuteTick::ticked, this, &SettingsModel::syncChanged);
    if (m_sync) {
        connect(m_sync, &CloudSync::statusChanged, this, &SettingsModel::syncChanged);
        connect(m_sync, &CloudSync::lastSyncChanged, this, &SettingsModel::syncChanged);
        connect(m_sync, &CloudSync::problemsChanged, this, &SettingsModel::syncChanged);
    }
    if (m_account) {
        connect(m_account, &CloudAccount::signedInChanged, this, &SettingsModel::accountChanged);
        connect(m_account, &CloudAccount::accountNameChanged, this, &SettingsModel::accountChanged);
        connect(m_account, &CloudAccount::keyStateChanged, this, &SettingsModel::accountChanged);
    }
}

SettingsModel::~SettingsModel()
{
    // The page can go while a code is still on show, so the code is wiped here just as setCode()
    // wipes one it replaces.
    SecretText::wipe(m_code);
}

void SettingsModel::settingChanged(const QString &changed)
{
    for (const Setting &setting : settings()) {
        if (changed == QLatin1String(setting.key)) {
            Q_EMIT(this->*setting.changed)();
            // The sync line and resyncEnabled() depend on this switch too. Without a sync service
            // no status signal would follow, so this is what refreshes them.
            if (setting.changed == &SettingsModel::cloudSyncChanged)
                Q_EMIT syncChanged();
            return;
        }
    }
}

// The getters below read the store at each call, and the second argument counts until the user has
// chosen: switches start on, both delays start at 60 seconds. A default changed here must also be
// changed wherever else the same key is read with a default of its own.
bool SettingsModel::requireUnlock() const { return m_app.defaults.boolOrDefault(key(requireUnlockKey), true); }
int SettingsModel::autoLockSeconds() const { return int(m_app.defaults.intOrDefault(key(autoLockKey), 60)); }
int SettingsModel::clipboardSeconds() const { return int(m_app.defaults.intOrDefault(key(clipboardKey), 60)); }
bool SettingsModel::clearAfterQuickSave() const { return m_app.defaults.boolOrDefault(key(clearAfterSaveKey), true); }
bool SettingsModel::cloudSync() const { return m_app.defaults.boolOrDefault(key(cloudSyncKey), true); }
QString SettingsModel::theme() const { return m_app.defaults.stringOrDefault(key(themeKey), QStringLiteral("system")); }
bool SettingsModel::suggestFromClipboard() const { return m_app.defaults.boolOrDefault(key(suggestKey), true); }
bool SettingsModel::watchDownloads() const { return m_app.defaults.boolOrDefault(key(watchDownloadsKey), true); }
bool SettingsModel::scanEnabled() const { return m_app.defaults.boolOrDefault(key(scanEnabledKey), true); }
bool SettingsModel::hotKeyOn() const { return m_app.defaults.boolOrDefault(key(hotKeyKey), true); }
bool SettingsModel::suggestSound() const { return m_app.defaults.boolOrDefault(key(suggestSoundKey), true); }
QString SettingsModel::language() const { return m_app.defaults.stringOrDefault(key(languageKey), QStringLiteral("system")); }

QString SettingsModel::lockTitle() const { return Tr::text("Khoá bằng %@", m_app.lock.biometryName()); }

bool SettingsModel::notificationsDenied() const
{
    // With no status object both answers are false, so neither the hint nor its button shows.
    return m_app.notificationStatus && m_app.notificationStatus->denied();
}

bool SettingsModel::canOpenNotificationSettings() const
{
    return m_app.notificationStatus && m_app.notificationStatus->canOpenSettings();
}

// The shortcut is fixed text here and not asked of the hot key service, so a change of the
// registered keys has to be made here too. It is passed as an argument to keep it out of the
// translated sentence.
QString SettingsModel::hotKeyTitle() { return Tr::text("Phím tắt lưu nhanh %@", QStringLiteral("Ctrl+Alt+K")); }

QString SettingsModel::languageChoice() const
{
    // The trip through the enum turns whatever string is stored into the raw value of a language
    // the app has, so the picker is not handed an unknown choice. language() gives the stored
    // string untouched.
    return AppLanguages::rawValue(AppLanguages::fromRawValue(language()));
}

QString SettingsModel::themeChoice() const { return AppThemes::rawValue(AppThemes::current(m_app.defaults)); }

QStringList SettingsModel::languageOptions()
{
    QStringList options;
    for (AppLanguage choice : AppLanguages::all())
        options.append(AppLanguages::rawValue(choice));
    return options;
}

// Written by hand, while languageOptions() follows AppLanguages::all(): a language added there
// needs its title here at the same position for the two lists to pair up.
QStringList SettingsModel::languageTitles()
{
    // A language's own name reads the same in every language; only "Theo máy" is looked up.
    return {Tr::tr("Theo máy"), QStringLiteral("Tiếng Việt"), QStringLiteral("English")};
}

QStringList SettingsModel::themeOptions()
{
    QStringList options;
    for (AppTheme theme : AppThemes::all())
        options.append(AppThemes::rawValue(theme));
    return options;
}

QStringList SettingsModel::themeTitles()
{
    QStringList titles;
    for (AppTheme theme : AppThemes::all())
        titles.append(AppThemes::title(theme));
    return titles;
}

// Zero has a word of its own, "Ngay", instead of "0 phút". Other values are cut to whole minutes:
// 300 gives 5, and 90 would read as 1, so options are best kept to multiples of 60.
QString SettingsModel::autoLockTitle(int seconds)
{
    if (seconds == 0)
        return Tr::tr("Ngay");
    return Tr::text("%lld phút", qlonglong(seconds / 60));
}

QString SettingsModel::clipboardTitle(int seconds) { return Tr::text("%lld giây", qlonglong(seconds)); }

QStringList SettingsModel::autoLockTitles() const
{
    QStringList titles;
    for (const QVariant &option : autoLockOptions())
        titles.append(autoLockTitle(option.toInt()));
    return titles;
}

QStringList SettingsModel::clipboardTitles() const
{
    QStringList titles;
    for (const QVariant &option : clipboardOptions())
        titles.append(clipboardTitle(option.toInt()));
    return titles;
}

// Takes the status, last sync and current time as arguments, so the wording can be checked without
// a running sync. The switch has no default branch, which lets a compiler warn when a kind is
// added; the empty return after it is for a value outside the enum.
QString SettingsModel::syncStatusText(const CloudSyncStatus &status, const std::optional<QDateTime> &lastSync,
                                      const QDateTime &now, const QString &locale)
{
    using Kind = CloudSyncStatus::Kind;
    switch (status.kind) {
    case Kind::Off:
        return Tr::tr("Đang tắt — chỉ lưu trên máy này");
    case Kind::Starting:
    case Kind::Syncing:
        return Tr::tr("Đang đồng bộ…");
    case Kind::Idle:
        // Idle with no sync recorded yet has no time to tell, so it reads as ready.
        if (!lastSync)
            return Tr::tr("Sẵn sàng");
        return Tr::text("Đã đồng bộ %@", DateText::relative(*lastSync, now, locale));
    case Kind::NoAccount:
        return Tr::tr("Chưa đăng nhập đám mây");
    case Kind::WaitingForKey:
        // heldCount fills %n: three held keys give "3 key chờ khoá đồng bộ của tài khoản".
        return Tr::count("%n key chờ khoá đồng bộ của tài khoản", nullptr, qlonglong(status.heldCount));
    case Kind::Reconnecting:
        return Tr::tr("Đang kết nối lại với đám mây…");
    case Kind::Error:
        // The words in which a store refuses a record type its schema does not hold yet: a
        // store still being set up, not a failure.
        if (status.errorText.contains(QLatin1String("production schema"))
            || status.errorText.contains(QLatin1String("Cannot create new type")))
            return Tr::tr("Đám mây của Rovudova đang được thiết lập — key vẫn an toàn trên máy này và sẽ tự đồng bộ khi "
                          "sẵn sàng");
        return Tr::text("Lỗi: %@", status.errorDescription());
    }
    return QString();
}

QString SettingsModel::syncStatusText() const
{
    // Without a sync service the line reads as if sync were switched off, whatever the stored
    // choice. The time comes from the vault store's clock, not straight from the system.
    const CloudSyncStatus status = m_sync ? m_sync->status() : CloudSyncStatus::off();
    const std::optional<QDateTime> last = m_sync ? m_sync->lastSync() : std::nullopt;
    return syncStatusText(status, last, m_app.store.clock().now(), QString());
}

QStringList SettingsModel::syncProblems() const
{
    return m_sync ? m_sync->problems() : QStringList();
}

bool SettingsModel::resyncEnabled() const
{
    // A missing sync service does not count as a missing account, so the button stays enabled
    // while the switch is on; resyncTask() then finds nothing queued and nothing running and shows
    // the warning toast. Other states, errors included, leave the button enabled as well.
    const bool noAccount = m_sync && m_sync->status().kind == CloudSyncStatus::Kind::NoAccount;
    return cloudSync() && !noAccount;
}

QString SettingsModel::accountTitle() const
{
    if (!m_account || !m_account->signedIn())
        return Tr::tr("Chưa đăng nhập đám mây");
    return m_account->accountName();
}

QString SettingsModel::accountDetail() const
{
    // No account service is treated like an account without a key, here and in accountAction().
    switch (m_account ? m_account->keyState() : CloudAccount::KeyState::noKey) {
    case CloudAccount::KeyState::ready:
        return Tr::tr("Khoá đồng bộ sẵn sàng trên máy này");
    case CloudAccount::KeyState::waitingForCode:
        return Tr::tr("Máy này chờ mã khôi phục từ máy đang đồng bộ tài khoản");
    case CloudAccount::KeyState::noKey:
        break;
    }
    return Tr::tr("Chưa có khoá đồng bộ");
}

// The returned word decides which button the account row offers, and empty means none.
// openCodeEntry() and testState() compare against the same literals, so a renamed word has to
// change in all three places.
QString SettingsModel::accountAction() const
{
    switch (m_account ? m_account->keyState() : CloudAccount::KeyState::noKey) {
    case CloudAccount::KeyState::ready:
        return QStringLiteral("makeCode");
    case CloudAccount::KeyState::waitingForCode:
        return QStringLiteral("enterCode");
    case CloudAccount::KeyState::noKey:
        break;
    }
    return QString();
}

QStringList SettingsModel::codeGroups() const
{
    // The code comes as six groups of four joined by hyphens.
    return m_code.split(QLatin1Char('-'), Qt::SkipEmptyParts);
}

void SettingsModel::setRequireUnlock(bool on)
{
    // Only stored: the lock reads it at the next return from the background, lock or start.
    m_app.defaults.setValue(key(requireUnlockKey), on);
}

void SettingsModel::setAutoLockSeconds(int seconds) { m_app.defaults.setValue(key(autoLockKey), seconds); }

void SettingsModel::setClipboardSeconds(int seconds) { m_app.defaults.setValue(key(clipboardKey), seconds); }

void SettingsModel::setClearAfterQuickSave(bool on) { m_app.defaults.setValue(key(clearAfterSaveKey), on); }

void SettingsModel::setCloudSync(bool on)
{
    // Stored first: start() reads the same key and starts only while it is on.
    m_app.defaults.setValue(key(cloudSyncKey), on);
    // The choice is kept even when there is no service to start or stop.
    if (!m_sync)
        return;
    if (on)
        m_sync->start();
    else
        m_sync->stop();
}

void SettingsModel::setHotKeyOn(bool on)
{
    // Stored first: registerKey() reads the same key and registers only while it is on.
    m_app.defaults.setValue(key(hotKeyKey), on);
    if (!m_app.hotKey)
        return;
    if (on)
        m_app.hotKey->registerKey();
    else
        m_app.hotKey->unregisterKey();
}

// Only stored: the clipboard watcher reads it at every change of the clipboard.
void SettingsModel::setSuggestFromClipboard(bool on) { m_app.defaults.setValue(key(suggestKey), on); }

void SettingsModel::setWatchDownloads(bool on)
{
    // Stored before the watcher is touched, the same order as for sync, the hot key and the
    // scanner.
    m_app.defaults.setValue(key(watchDownloadsKey), on);
    if (!m_app.downloadWatcher)
        return;
    if (on)
        m_app.downloadWatcher->start();
    else
        m_app.downloadWatcher->stop();
}

// Only stored: the panel and the exposure notification read it each time they would sound.
void SettingsModel::setSuggestSound(bool on) { m_app.defaults.setValue(key(suggestSoundKey), on); }

void SettingsModel::setScanEnabled(bool on)
{
    // An automatic run reads the same key and does nothing while it is off.
    m_app.defaults.setValue(key(scanEnabledKey), on);
    if (!m_app.scanner)
        return;
    if (on)
        m_app.scanner->startTimer();
    else
        m_app.scanner->stopTimer();
}

// The raw text is turned into a language first, so the comparison below is between raw values the
// app knows. Choosing the language already stored leaves no scroll position behind, since no
// rebuilt page would come to collect it. The position has to be set before apply(), which sets off
// the rebuild.
void SettingsModel::setLanguage(const QString &raw, qreal scrolledTo)
{
    const AppLanguage language = AppLanguages::fromRawValue(raw);
    // Storing another choice builds the window again, this page with it.
    if (AppLanguages::rawValue(language) != m_app.defaults.stringOrDefault(key(languageKey)))
        m_app.router.setResumeScroll(scrolledTo);
    // Switches every text of the process and stores the choice under the same key.
    m_app.language.apply(language, m_app.defaults);
}

// Gives the rebuilt page the position setLanguage() left; it sits in the router because the page
// it came from has been replaced.
qreal SettingsModel::takeResumeScroll() { return m_app.router.takeResumeScroll(); }

void SettingsModel::setTheme(const QString &raw)
{
    // Unlike a language, an unknown theme has no fallback: the text is ignored, the stored theme
    // stays and no signal follows.
    if (const std::optional<AppTheme> theme = AppThemes::fromRawValue(raw))
        m_app.defaults.setValue(key(themeKey), AppThemes::rawValue(*theme));
}

void SettingsModel::openGuide() { m_app.router.setShowGuide(true); }

void SettingsModel::openNotificationSettings()
{
    if (m_app.notificationStatus)
        m_app.notificationStatus->openSettings();
}

// Starts the task without waiting for it. The recovery code and code entry have the same pair: a
// plain method for the page and a task that can be awaited to its end.
void SettingsModel::resync() { Async::start(resyncTask()); }

QCoro::Task<> SettingsModel::resyncTask()
{
    // The toaster outlives the screen; the task runs to its end when the tab is left.
    Toaster &toaster = m_app.toaster;
    // Copied to a local, like the toaster, because the model may be gone once the push has been
    // awaited; nothing after that point may touch a member.
    CloudSync *sync = m_sync;
    // Read before the push, so it describes the conditions the push started under: an engine, a
    // cloud key and an unlocked vault.
    const bool running = sync && sync->engine() && m_account && m_account->cloudKey() && !m_app.lock.isLocked();
    int queued = 0;
    if (sync)
        queued = co_await sync->pushAll();
    // Nothing went out when no engine ran or no key was there: saying every key was sent
    // again would be false.
    if (queued > 0 || running)
        toaster.show(Tr::tr("Đã đẩy lại toàn bộ key lên đám mây"), QStringLiteral("checkmark.circle.fill"));
    else
        toaster.show(Tr::tr("Chưa đẩy key nào — đồng bộ đám mây chưa chạy"), QStringLiteral("exclamationmark.triangle.fill"));
}

void SettingsModel::makeRecoveryCode() { Async::start(makeRecoveryCodeTask()); }

QCoro::Task<> SettingsModel::makeRecoveryCodeTask()
{
    // While a code is on show a further request ends here, so the code the user is copying is not
    // swapped for another.
    if (!m_account || codeShown())
        co_return;
    // The page can be left while the account works. The pointer tells whether the model still
    // exists, and the toaster is taken now because reaching it later would go through a member.
    const QPointer<SettingsModel> self(this);
    Toaster &toaster = m_app.toaster;
    std::optional<QString> code;
    try {
        code = co_await m_account->makeRecoveryCode();
    } catch (...) {
        // A cloud error is told as the store words it; anything else is not this model's.
        const std::optional<QString> described = cloudErrorDescription(std::current_exception());
        // Has to be asked inside the handler, where current_exception() still holds the error. An
        // error it cannot describe goes on to whoever awaits the task.
        if (!described)
            throw;
        toaster.show(*described, QStringLiteral("exclamationmark.triangle.fill"));
        co_return;
    }
    // Refused, or the key went meanwhile: nothing to show.
    if (!code)
        co_return;
    // With the page gone no one can show or close the code, so it is wiped here instead of being
    // left behind in the coroutine's memory.
    if (!self) {
        SecretText::wipe(*code);
        co_return;
    }
    setCode(std::move(*code));
}

void SettingsModel::closeCode() { setCode(QString()); }

// The one place that changes the code. The old one is wiped before the assignment, which would
// otherwise just let go of its characters. closeCode() passes an empty string, so closing wipes
// too, and closing with nothing on show emits nothing.
void SettingsModel::setCode(QString code)
{
    if (code == m_code)
        return;
    SecretText::wipe(m_code);
    m_code = std::move(code);
    Q_EMIT codeChanged();
}

void SettingsModel::openCodeEntry()
{
    // Opens just while this device waits for a code; a press that arrives after the key state has
    // moved on does nothing. Opening also clears the error of an earlier attempt.
    if (accountAction() != QLatin1String("enterCode"))
        return;
    setEntry(true, QString(), false);
}

void SettingsModel::closeCodeEntry()
{
    // Ignored while a code is being checked, so the answer still has an open entry to report its
    // error in.
    if (!m_entryBusy)
        setEntry(false, QString(), false);
}

void SettingsModel::enterCode(const QString &typed) { Async::start(enterCodeTask(typed)); }

// The text is taken by value so that it lives in the coroutine's frame; a reference could outlast
// the caller's string once the task suspends.
QCoro::Task<> SettingsModel::enterCodeTask(QString typed)
{
    if (!m_account || !m_entryShown || m_entryBusy)
        co_return;
    const QPointer<SettingsModel> self(this);
    // Busy is set before the wait, which blocks both a second submission and closing. From (shown,
    // no error, busy) the entry goes to hidden on success, or to (shown, message, not busy) on
    // failure, ready for another try.
    setEntry(true, QString(), true);
    const Result<void> entered = co_await m_account->enterRecoveryCode(std::move(typed));
    // setEntry() writes members, so the result is dropped if the model went during the wait.
    if (!self)
        co_return;
    if (entered)
        setEntry(false, QString(), false);
    else
        setEntry(true, entered.errorMessage(), false);
}

// Changes the three fields together under one signal, so a listener does not see a new busy flag
// beside an old error. An unchanged triple stays silent.
void SettingsModel::setEntry(bool shown, const QString &error, bool busy)
{
    if (shown == m_entryShown && error == m_entryError && busy == m_entryBusy)
        return;
    m_entryShown = shown;
    m_entryError = error;
    m_entryBusy = busy;
    Q_EMIT entryChanged();
}

QVariantMap SettingsModel::testState() const
{
    // Pairs a control's value with whether it can be used. Of the controls reported here, resync
    // is the one that can be disabled, and as a button it carries an empty value.
    const auto control = [](const QVariant &value, bool enabled) {
        return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("enabled"), enabled}};
    };
    const QString action = accountAction();
    // The recovery code itself is left out: codeShown tells just that one is on show. Keep it that
    // way when adding entries, since this map is handed outside the model.
    return {
        {QStringLiteral("requireUnlock"), control(requireUnlock(), true)},
        {QStringLiteral("lockTitle"), lockTitle()},
        {QStringLiteral("autoLockSeconds"), control(autoLockSeconds(), true)},
        {QStringLiteral("clipboardSeconds"), control(clipboardSeconds(), true)},
        {QStringLiteral("clearAfterQuickSave"), control(clearAfterQuickSave(), true)},
        {QStringLiteral("cloudSync"), control(cloudSync(), true)},
        {QStringLiteral("syncSubtitle"), syncStatusText()},
        {QStringLiteral("resync"), control(QVariant(), resyncEnabled())},
        {QStringLiteral("account"),
         QVariantMap{{QStringLiteral("title"), accountTitle()},
                     {QStringLiteral("detail"), accountDetail()},
                     {QStringLiteral("makeCode"), action == QLatin1String("makeCode")},
                     {QStringLiteral("enterCode"), action == QLatin1String("enterCode")}}},
        {QStringLiteral("notificationHint"), notificationsDenied()},
        {QStringLiteral("notificationButton"), notificationsDenied() && canOpenNotificationSettings()},
        {QStringLiteral("hotKeyTitle"), hotKeyTitle()},
        {QStringLiteral("hotKeyOn"), control(hotKeyOn(), true)},
        {QStringLiteral("suggestFromClipboard"), control(suggestFromClipboard(), true)},
        {QStringLiteral("watchDownloads"), control(watchDownloads(), true)},
        {QStringLiteral("suggestSound"), control(suggestSound(), true)},
        {QStringLiteral("scanEnabled"), control(scanEnabled(), true)},
        {QStringLiteral("browser"), m_browser->testState()},
        {QStringLiteral("language"), control(languageChoice(), true)},
        {QStringLiteral("languageTitles"), languageTitles()},
        {QStringLiteral("theme"), control(themeChoice(), true)},
        {QStringLiteral("themeTitles"), themeTitles()},
        {QStringLiteral("codeShown"), codeShown()},
        {QStringLiteral("entry"),
         QVariantMap{{QStringLiteral("shown"), m_entryShown},
                     {QStringLiteral("error"), m_entryError},
                     {QStringLiteral("busy"), m_entryBusy}}},
    };
}
