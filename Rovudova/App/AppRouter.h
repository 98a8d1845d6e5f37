#pragma once

// AppRouter: the one way any part of the application asks the main window for something.
//
// Requests are plain observable fields: a writer sets one, the view that owns the behaviour
// reacts and, for the one-shot requests (openTab, quickSave), clears it again. Every field
// notifies only when its value really changes.
//
// C++ (the program's router, main thread only):
//   openTab()/setOpenTab(std::optional<CYTab>)            one-shot: the root view applies, then clears
//   shownTab()/setShownTab(CYTab)                         the tab the root view shows (no signal)
//   resumeTab()/takeResumeTab()                           one-shot: the tab a rebuilt root view
//                                                         starts on (a language switch keeps
//                                                         the user where they were)
//   quickSave()/setQuickSave(std::optional<QuickSaveRequest>)  one-shot: the editor sheet in
//                                                         quick-save mode while set; a
//                                                         request waits while the shown
//                                                         draft was changed (setQuickSaveDraftEdited)
//   selectedSecret()/setSelectedSecret(std::optional<QUuid>)  read by the vault screen
//   showGuide()/setShowGuide(bool)                        the quick guide sheet
//   openTeam()/setOpenTeam(std::optional<QString>)        a team id, "owner/zone"
//   handleURL(QString)        a "rovudova:" link, judged on its raw text
//   joinTeam(accept)          teams tab, the team 0.3 s later, a toast; TeamJoiner::join gives `accept`
//   quickSaveFromClipboard()  the main window, then the editor with the clipboard's text
//   setQuickSaveAfter(request, delay)  sets quickSave once `delay` has passed on a timer of
//                             the router's own, so a screen that asked may go away meanwhile
//   setShowGuideAfter(delay)  the same for showGuide; isGuideWaiting() while it waits
//   generatePasswordCommand() a 20-character password copied (marked), the window, the editor
//   lockNow()                 locks (when unlocking is required) and unloads the vault, always
//   showMainWindow()          the user comes back (AppLock::cameBack): raises the main
//                             window, else calls mainWindowOpener
//   setMainWindowOpener(fn)   the main window's code installs how to open one
//
// QML (singleton `AppRouter` of the module Rovudova.App): the properties openTab (raw tab
// name, "" for none), quickSave (a QuickSaveRequest or null), selectedSecret (UUID text, ""
// for none), showGuide, openTeam ("" for none), tabs (list of { value, title, icon,
// selectedIcon }, retranslated on a language switch), launchTab (raw name); the methods
// requestQuickSave(text or null), clearQuickSave(), handleURL(text), quickSaveFromClipboard(),
// generatePasswordCommand(), lockNow(), showMainWindow().
//
// The module also has the singletons `Toaster` (show(text, icon)) and `Clipboard` (copy,
// copyPlain, clearsAt), and ToastHost/ToastCapsule.
//
// Links and the command-line forms reach it through LaunchRequest::apply, from the first
// start's arguments and from what later starts forward (SingleInstance::forwarded); the
// desktop entry declares the scheme (desktop/).
//
// CYTab and its titles, icons and launchTab: CYTab.h. Tests build their own router over
// FakeMainWindowHost, FakeTeamJoiner and FakeOneShotTimer. QML's singleton is the router of
// the installed AppServices.

#include "App/CYTab.h"
#include "Model/Team.h"
#include "Support/Result.h"
#include "Vault/SecretSuggestion.h"

#include <QCoroTask>
#include <QObject>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <utility>
#include <memory>
#include <optional>

class AppLock;
class Clipboard;
class LanguageSwitcher;
class MainWindowHost;
class OneShotTimer;
class QJSEngine;
class QQmlEngine;
class TeamJoiner;
class Toaster;
class VaultStore;

// A request to open the secret editor in quick-save mode, with a text or a suggestion to fill
// in. Every request has a new identity, so two requests with the same text are two requests.
struct QuickSaveRequest {
    Q_GADGET
    QML_VALUE_TYPE(quickSaveRequest)
    Q_PROPERTY(QString id READ idText CONSTANT)
    // null when the request holds no text (the editor opens empty).
    Q_PROPERTY(QVariant text READ textOrNull CONSTANT)
    Q_PROPERTY(bool hasSuggestion READ hasSuggestion CONSTANT)
public:
    QUuid id = QUuid::createUuid();
    std::optional<QString> text;
    std::optional<SecretSuggestion> suggestion;

    static QuickSaveRequest withText(std::optional<QString> text);
    static QuickSaveRequest withSuggestion(SecretSuggestion suggestion);

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
    QVariant textOrNull() const { return text ? QVariant(*text) : QVariant::fromValue(nullptr); }
    bool hasSuggestion() const { return suggestion.has_value(); }

    friend bool operator==(const QuickSaveRequest &, const QuickSaveRequest &) = default;
};

class AppRouter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString openTab READ openTabName WRITE setOpenTabName NOTIFY openTabChanged)
    Q_PROPERTY(QVariant quickSave READ quickSaveOrNull NOTIFY quickSaveChanged)
    Q_PROPERTY(QString selectedSecret READ selectedSecretText WRITE setSelectedSecretText NOTIFY selectedSecretChanged)
    Q_PROPERTY(bool showGuide READ showGuide WRITE setShowGuide NOTIFY showGuideChanged)
    Q_PROPERTY(QString openTeam READ openTeamText WRITE setOpenTeamText NOTIFY openTeamChanged)
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QString launchTab READ launchTabName CONSTANT)
public:
    using TimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;

    struct Services {
        Toaster &toaster;
        Clipboard &clipboard;
        AppLock &lock;
        VaultStore &store;
        MainWindowHost &windows;
        // The tabs' names follow its switches.
        LanguageSwitcher &language;
        // Timers for the pauses (the one before a joined team opens).
        TimerFactory makeTimer;
        // The program's arguments, for launchTab.
        QStringList arguments;
    };

    // The services must outlive the router.
    explicit AppRouter(Services services, QObject *parent = nullptr);
    ~AppRouter() override;

    // The QML singleton: the router of the installed AppServices.
    static AppRouter *create(QQmlEngine *, QJSEngine *);

    std::optional<CYTab> openTab() const { return m_openTab; }
    void setOpenTab(std::optional<CYTab> tab);
    // What the root view on screen shows; none before the first one appeared.
    std::optional<CYTab> shownTab() const { return m_shownTab; }
    void setShownTab(CYTab tab) { m_shownTab = tab; }
    // The root view about to be rebuilt for a language switch starts on the tab shown now
    // rather than the launch tab: the next root view takes it, once.
    void resumeShownTab() { m_resumeTab = m_shownTab; }
    std::optional<CYTab> takeResumeTab() { return std::exchange(m_resumeTab, std::nullopt); }
    // Where the settings page was scrolled to when its language switch was asked: the page
    // built again in the new language starts there, once.
    void setResumeScroll(qreal y) { m_resumeScroll = y; }
    qreal takeResumeScroll() { return std::exchange(m_resumeScroll, 0); }
    const std::optional<QuickSaveRequest> &quickSave() const { return m_quickSave; }
    // A new request replaces the one shown, unless the user changed that one's draft: then it
    // waits its turn (in order, at most `maxQueuedQuickSaves`) and opens once the editor
    // closed, with a toast that says so. None closes the editor and opens the next waiting.
    void setQuickSave(std::optional<QuickSaveRequest> request);
    static constexpr qsizetype maxQueuedQuickSaves = 8;
    const QList<QuickSaveRequest> &queuedQuickSaves() const { return m_queuedQuickSaves; }
    // The quick-save editor tells whether the user changed its draft.
    void setQuickSaveDraftEdited(bool edited) { m_draftEdited = edited && m_quickSave; }
    bool isQuickSaveDraftEdited() const { return m_draftEdited; }
    std::optional<QUuid> selectedSecret() const { return m_selectedSecret; }
    void setSelectedSecret(std::optional<QUuid> id);
    bool showGuide() const { return m_showGuide; }
    void setShowGuide(bool show);
    std::optional<QString> openTeam() const { return m_openTeam; }
    void setOpenTeam(std::optional<QString> teamID);

    QVariantList tabs() const;
    CYTab launchTab() const;

    // Sets a new request with `text` (a text, or null/undefined for none) and no suggestion.
    Q_INVOKABLE void requestQuickSave(const QVariant &text);
    Q_INVOKABLE void clearQuickSave() { setQuickSave(std::nullopt); }
    // Sets `request` once `delay` has passed (the router's timer, made by its factory): the
    // screen that asked closes its sheet first and may be gone when the editor opens. A later
    // call replaces a request still waiting.
    void setQuickSaveAfter(QuickSaveRequest request, std::chrono::milliseconds delay);
    // The request still waiting, for tests.
    const std::optional<QuickSaveRequest> &waitingQuickSave() const { return m_waitingQuickSave; }
    // Sets showGuide once `delay` has passed on a timer of the router's own: the root view
    // that asked may be gone by then. A later call starts the wait over.
    void setShowGuideAfter(std::chrono::milliseconds delay);
    // Whether a guide request waits for its moment; when not, none comes without a new call.
    bool isGuideWaiting() const;

    // One link delivered to the application. The scheme and the host are judged on the raw
    // text, case-sensitively: QUrl would lowercase both.
    Q_INVOKABLE void handleURL(const QString &url);
    // Awaits `accept`; shows the teams tab either way, then the joined team and a toast, or
    // the error's message in a toast. Never fails.
    QCoro::Task<> joinTeam(QCoro::Task<Result<Team>> accept);
    Q_INVOKABLE void quickSaveFromClipboard();
    Q_INVOKABLE void generatePasswordCommand();
    Q_INVOKABLE void lockNow();
    Q_INVOKABLE void showMainWindow();

    // How to open a main window when there is none; the main window's code sets it each time
    // one is shown. A new one replaces the old.
    void setMainWindowOpener(std::function<void()> opener) { m_mainWindowOpener = std::move(opener); }
    bool hasMainWindowOpener() const { return bool(m_mainWindowOpener); }

Q_SIGNALS:
    void openTabChanged();
    void quickSaveChanged();
    void selectedSecretChanged();
    void showGuideChanged();
    void openTeamChanged();
    void tabsChanged();

private:
    QString openTabName() const { return m_openTab ? CYTabs::rawValue(*m_openTab) : QString(); }
    void setOpenTabName(const QString &raw) { setOpenTab(CYTabs::fromRawValue(raw)); }
    QVariant quickSaveOrNull() const;
    QString selectedSecretText() const;
    void setSelectedSecretText(const QString &id);
    QString openTeamText() const { return m_openTeam.value_or(QString()); }
    void setOpenTeamText(const QString &id);
    QString launchTabName() const { return CYTabs::rawValue(launchTab()); }

    Services m_services;
    std::optional<CYTab> m_openTab;
    std::optional<CYTab> m_shownTab;
    std::optional<CYTab> m_resumeTab;
    qreal m_resumeScroll = 0;
    std::optional<QuickSaveRequest> m_quickSave;
    QList<QuickSaveRequest> m_queuedQuickSaves;
    bool m_draftEdited = false;
    std::unique_ptr<OneShotTimer> m_quickSaveTimer;
    std::optional<QuickSaveRequest> m_waitingQuickSave;
    std::optional<QUuid> m_selectedSecret;
    bool m_showGuide = false;
    std::unique_ptr<OneShotTimer> m_guideTimer;
    std::optional<QString> m_openTeam;
    std::function<void()> m_mainWindowOpener;
};
