#pragma once

#include "Screens/Agent/BrowserSettingsModel.h"
#include "Sync/CloudSyncStatus.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct AppServices;
class CloudAccount;
class CloudSync;

// The settings tab's logic, one per shown screen. Every setting lives in the settings store
// alone: each property reads its key as stored (the default while it is missing) and follows
// every change of it, wherever it was made. A control only asks; the model stores the value
// and then, for a switch that drives a service, calls the service, which reads the same key
// again. Nothing is called for the value shown when the screen appears, nor for a change
// made elsewhere.
//
// The sync card reads cloud sync's status and last pass, the account row the cloud account:
// its name and whether this computer holds the account's key, with the recovery code made
// for another computer (shown once, never copied, logged or reported) or typed from one.
class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The entry of the UI test host's state that testState() fills.
    Q_CLASSINFO("testStateName", "settings")

    // The twelve settings of the page, as stored.
    Q_PROPERTY(bool requireUnlock READ requireUnlock NOTIFY requireUnlockChanged)
    Q_PROPERTY(int autoLockSeconds READ autoLockSeconds NOTIFY autoLockSecondsChanged)
    Q_PROPERTY(int clipboardSeconds READ clipboardSeconds NOTIFY clipboardSecondsChanged)
    Q_PROPERTY(bool clearAfterQuickSave READ clearAfterQuickSave NOTIFY clearAfterQuickSaveChanged)
    Q_PROPERTY(bool cloudSync READ cloudSync NOTIFY cloudSyncChanged)
    Q_PROPERTY(QString theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(bool suggestFromClipboard READ suggestFromClipboard NOTIFY suggestFromClipboardChanged)
    Q_PROPERTY(bool watchDownloads READ watchDownloads NOTIFY watchDownloadsChanged)
    Q_PROPERTY(bool scanEnabled READ scanEnabled NOTIFY scanEnabledChanged)
    Q_PROPERTY(bool hotKeyOn READ hotKeyOn NOTIFY hotKeyOnChanged)
    Q_PROPERTY(bool suggestSound READ suggestSound NOTIFY suggestSoundChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)

    // The security card's texts, in the chosen language.
    Q_PROPERTY(QString lockTitle READ lockTitle NOTIFY textsChanged)
    Q_PROPERTY(QVariantList autoLockOptions READ autoLockOptions CONSTANT)
    Q_PROPERTY(QStringList autoLockTitles READ autoLockTitles NOTIFY textsChanged)
    Q_PROPERTY(QVariantList clipboardOptions READ clipboardOptions CONSTANT)
    Q_PROPERTY(QStringList clipboardTitles READ clipboardTitles NOTIFY textsChanged)

    // The suggestions card: whether notifications are refused (the hint shows) and whether
    // the desktop has a page that allows them again ("Bật"), the hot key's title.
    Q_PROPERTY(bool notificationsDenied READ notificationsDenied NOTIFY notificationsChanged)
    Q_PROPERTY(bool canOpenNotificationSettings READ canOpenNotificationSettings NOTIFY notificationsChanged)
    Q_PROPERTY(QString hotKeyTitle READ hotKeyTitle NOTIFY textsChanged)
    // The appearance card: the segment each stored value selects (an unknown value selects
    // "system"), the options and their titles.
    Q_PROPERTY(QString languageChoice READ languageChoice NOTIFY languageChanged)
    Q_PROPERTY(QString themeChoice READ themeChoice NOTIFY themeChanged)
    Q_PROPERTY(QStringList languageOptions READ languageOptions CONSTANT)
    Q_PROPERTY(QStringList languageTitles READ languageTitles NOTIFY textsChanged)
    Q_PROPERTY(QStringList themeOptions READ themeOptions CONSTANT)
    Q_PROPERTY(QStringList themeTitles READ themeTitles NOTIFY textsChanged)
    // The browser-extension section.
    Q_PROPERTY(BrowserSettingsModel *browser READ browser CONSTANT)

    // The sync card.
    Q_PROPERTY(QString syncStatusText READ syncStatusText NOTIFY syncChanged)
    // A line per key that does not sync, naming it (CloudSync::problems).
    Q_PROPERTY(QStringList syncProblems READ syncProblems NOTIFY syncChanged)
    Q_PROPERTY(bool resyncEnabled READ resyncEnabled NOTIFY syncChanged)
    // The account row: the account's name (or that none is signed in), what this computer
    // holds of its key, and which of the code buttons it offers ("makeCode", "enterCode", "").
    Q_PROPERTY(QString accountTitle READ accountTitle NOTIFY accountChanged)
    Q_PROPERTY(QString accountDetail READ accountDetail NOTIFY accountChanged)
    Q_PROPERTY(QString accountAction READ accountAction NOTIFY accountChanged)

    // The code sheet: shown while a code made here is on screen, with the code in six groups.
    Q_PROPERTY(bool codeShown READ codeShown NOTIFY codeChanged)
    Q_PROPERTY(QStringList codeGroups READ codeGroups NOTIFY codeChanged)
    // The entry sheet: shown while a code is asked for; the last attempt's error; a check runs.
    Q_PROPERTY(bool entryShown READ entryShown NOTIFY entryChanged)
    Q_PROPERTY(QString entryError READ entryError NOTIFY entryChanged)
    Q_PROPERTY(bool entryBusy READ entryBusy NOTIFY entryChanged)
public:
    static constexpr const char *requireUnlockKey = "requireUnlock";
    static constexpr const char *autoLockKey = "autoLockSeconds";
    static constexpr const char *clipboardKey = "clipboardSeconds";
    static constexpr const char *clearAfterSaveKey = "clearAfterQuickSave";
    static constexpr const char *cloudSyncKey = "iCloudSync";
    static constexpr const char *themeKey = "theme";
    static constexpr const char *suggestKey = "suggestFromClipboard";
    static constexpr const char *watchDownloadsKey = "watchDownloads";
    static constexpr const char *scanEnabledKey = "scanEnabled";
    static constexpr const char *hotKeyKey = "hotKeyOn";
    static constexpr const char *suggestSoundKey = "suggestSound";
    static constexpr const char *languageKey = "app.language";

    explicit SettingsModel(QObject *parent = nullptr);
    SettingsModel(AppServices &app, QObject *parent = nullptr);
    ~SettingsModel() override;

    bool requireUnlock() const;
    int autoLockSeconds() const;
    int clipboardSeconds() const;
    bool clearAfterQuickSave() const;
    bool cloudSync() const;
    QString theme() const;
    bool suggestFromClipboard() const;
    bool watchDownloads() const;
    bool scanEnabled() const;
    bool hotKeyOn() const;
    bool suggestSound() const;
    QString language() const;

    QString lockTitle() const;

    bool notificationsDenied() const;
    bool canOpenNotificationSettings() const;
    static QString hotKeyTitle();
    QString languageChoice() const;
    QString themeChoice() const;
    static QStringList languageOptions();
    static QStringList languageTitles();
    static QStringList themeOptions();
    static QStringList themeTitles();
    BrowserSettingsModel *browser() const { return m_browser; }
    static QVariantList autoLockOptions() { return {0, 60, 300, 900}; }
    static QVariantList clipboardOptions() { return {30, 60, 120}; }
    QStringList autoLockTitles() const;
    QStringList clipboardTitles() const;
    // 0 "Ngay", else whole minutes "%lld phút"; "%lld giây".
    static QString autoLockTitle(int seconds);
    static QString clipboardTitle(int seconds);

    QString syncStatusText() const;
    // The status line of cloud sync: `lastSync` said relative to `now` in `locale` (ICU's
    // named forms, wide units) while idle.
    static QString syncStatusText(const CloudSyncStatus &status, const std::optional<QDateTime> &lastSync,
                                  const QDateTime &now, const QString &locale);
    QStringList syncProblems() const;
    bool resyncEnabled() const;

    QString accountTitle() const;
    QString accountDetail() const;
    QString accountAction() const;

    bool codeShown() const { return !m_code.isEmpty(); }
    QStringList codeGroups() const;
    bool entryShown() const { return m_entryShown; }
    QString entryError() const { return m_entryError; }
    bool entryBusy() const { return m_entryBusy; }

    // The controls' requests: each stores its setting; the cloud switch then starts or stops
    // cloud sync.
    Q_INVOKABLE void setRequireUnlock(bool on);
    Q_INVOKABLE void setAutoLockSeconds(int seconds);
    Q_INVOKABLE void setClipboardSeconds(int seconds);
    Q_INVOKABLE void setClearAfterQuickSave(bool on);
    Q_INVOKABLE void setCloudSync(bool on);
    // The suggestions card: the hot key is registered or given back, the Downloads watch
    // started or stopped, the scanner's 120 s timer started (with one run at once, unless it
    // runs already) or stopped (a going run is left alone); the other two only store.
    Q_INVOKABLE void setHotKeyOn(bool on);
    Q_INVOKABLE void setSuggestFromClipboard(bool on);
    Q_INVOKABLE void setWatchDownloads(bool on);
    Q_INVOKABLE void setSuggestSound(bool on);
    Q_INVOKABLE void setScanEnabled(bool on);
    // "system", "vi" or "en": the whole interface switches at once, and the choice is stored.
    // The window is built again in the new language; its settings page starts scrolled to
    // `scrolledTo`, where this one was (takeResumeScroll()).
    Q_INVOKABLE void setLanguage(const QString &raw, qreal scrolledTo = 0);
    // Once, for the page built after a language switch: where the page before it was scrolled
    // to; else 0.
    Q_INVOKABLE qreal takeResumeScroll();
    // "system", "light" or "dark": only stored; the window's colours follow the setting.
    Q_INVOKABLE void setTheme(const QString &raw);
    // "Xem hướng dẫn nhanh": the root view presents the guide.
    Q_INVOKABLE void openGuide();
    // "Bật" beside the notification hint.
    Q_INVOKABLE void openNotificationSettings();

    // "Đồng bộ lại": every key of the user sent again, then a toast. The task for tests.
    Q_INVOKABLE void resync();
    QCoro::Task<> resyncTask();

    // "Tạo mã khôi phục…": asks the user to prove who they are, then shows the code.
    Q_INVOKABLE void makeRecoveryCode();
    QCoro::Task<> makeRecoveryCodeTask();
    // "Xong": the code leaves the screen and memory.
    Q_INVOKABLE void closeCode();
    // "Nhập mã…", its confirmation and its close.
    Q_INVOKABLE void openCodeEntry();
    Q_INVOKABLE void enterCode(const QString &typed);
    QCoro::Task<> enterCodeTask(QString typed);
    Q_INVOKABLE void closeCodeEntry();

    // Every control's value and whether it is enabled, the sync line, the account row. Never
    // the recovery code.
    Q_INVOKABLE QVariantMap testState() const;

Q_SIGNALS:
    void requireUnlockChanged();
    void autoLockSecondsChanged();
    void clipboardSecondsChanged();
    void clearAfterQuickSaveChanged();
    void cloudSyncChanged();
    void themeChanged();
    void suggestFromClipboardChanged();
    void watchDownloadsChanged();
    void scanEnabledChanged();
    void hotKeyOnChanged();
    void suggestSoundChanged();
    void languageChanged();
    void textsChanged();
    void notificationsChanged();
    void syncChanged();
    void accountChanged();
    void codeChanged();
    void entryChanged();

private:
    void settingChanged(const QString &key);
    void setCode(QString code);
    void setEntry(bool shown, const QString &error, bool busy);

    AppServices &m_app;
    CloudSync *m_sync = nullptr;
    CloudAccount *m_account = nullptr;
    BrowserSettingsModel *m_browser = nullptr;
    // The code made here while its sheet shows; wiped when it closes.
    QString m_code;
    bool m_entryShown = false;
    QString m_entryError;
    bool m_entryBusy = false;
};
