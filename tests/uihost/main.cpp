// rovudova-uihost: the application's window with test doubles, driven line by line.
//
//   rovudova-uihost --data-dir DIR --config-dir DIR --approve allow|deny [--seed FILE]
//                   [--browser-bridge CONFIGHOME] [-- application arguments]
//
// Runs the application's window on the vault in DIR (its key in DIR/vault.key) with the
// settings in DIR of --config-dir (settings.json, which a test may write beforehand); every
// question to the user is answered as --approve says. --seed writes FILE, a vault document in
// the vault file's JSON form, as the vault before the start. The arguments after "--" are the
// application's launch arguments ("-tab", "safety", "-noAutoUnlock", …) and its command-line
// forms (a link, "--quick-save", "--open-safety", …). Cloud sync runs as in the application,
// on the store that ROVUDOVA_CLOUD_DB names (else "cloud-dev.sqlite" in DIR), bound to the
// login's local account, or on the server store the settings name (cloudBackend "server"); its
// cloud key and a server login's password sit beside DIR/vault.key. Like the application, it is the one
// instance of DIR: it holds DIR/rovudova.lock and takes what later starts of `rovudova` hand over
// through DIR/instance.sock (give them XDG_DATA_HOME so that DIR is their "Rovudova" folder).
// --browser-bridge runs the browser bridge on DIR/browser.sock from the start-up on, writing
// its host manifests (for the build's relay) into the browsers' folders under CONFIGHOME that
// exist; without it the settings' browser switch only stores. The
// settings' "Cài vào Chrome…" reveals the build tree's extension folder through a file manager
// that only records ("revealed" in `state`); the team sheet's "Gửi qua Mail" and "Tin nhắn" go to a
// composer that only records ("composed" in `state`: {"service" ("mail", "message"),
// "recipient", "subject", "body", "link" (the mailto: or sms: link)} each, oldest first).
//
// Prints "ready" on a line at the window's first frame, then answers each command line read
// on standard input with one JSON line:
//   state       {"window", "locked", "screen", "prebuilt" (locked, the content behind the
//                lock screen is built), "tab", "sheet", "router" (with
//                "quickSaveRequests", the requests made since the start, and "guideWaiting",
//                a guide request waiting for its moment), "toast",
//                "suggestionPanel", "vault", "hotKey" {"registered", "handlerInstalled"},
//                "sync" {"case", "count" (held records), "lastSync" (seconds since 1970 or
//                null)}, "authentications" (the reasons the user was asked to prove who they
//                are with, oldest first), "placement" {"windowWidth", "detailRight" (the right
//                edge, in window coordinates, of what the key's page on screen draws, its
//                content unclipped; null without a page), "sidebarRow" (the tab whose sidebar
//                row lies under the selection pill, null without the sidebar)}} and an entry
//                per screen model on screen ("agent": the agent screen's
//                card, rows, error line and key names); a text that may be a secret appears as its
//                fingerprint. "vault" is the vault list while it is shown, else null:
//                {"rows": names in order, "selected", "query", "filter", "scope", "content",
//                "dueBanner", "suggestionBanner"} (texts, or null for none); with the vault
//                screen also "layout" ("wide", "narrow"), "columnWidth" (the wide list's),
//                "path" (the narrow pages' key names), "detail" (the name of the key whose
//                detail shows, or null), "filterOpen" and "chips" (the active filters' titles)
//   shot FILE   writes the window as PNG once it is at rest (as `settle`): {"ok": true} or
//               {"error": "…"}
//   settle      answered once nothing in the window moves: no animation that ends runs (a
//               Behavior's and a transition's included; a spinner's endless one does not
//               count), no loader or image is loading, and a frame drawn then set off nothing
//               new: {"ok": true}, or after 10 s {"error": "still moving after 10 s: …"} with
//               what moves (type and object name)
//   locate NAME the first visible item of that object name, in window coordinates, laid out
//               as the next frame shows it: {"x", "y", "width", "height", "focused",
//               "windowActive" (whether its window has the keyboard's focus)}, for a text also
//               "truncated" (elided or past its line limit) and "lineCount"; or
//               {"error": "…"}; "NAME#N" the N-th visible one (from 1)
//   texts       {"texts": […]}: every text the window draws (its popups' too), in the order of
//               its item tree, scrolled out of view included, markup taken out; what the user
//               typed into a field is not among them, a field's placeholder is
//   open NAME   opens the key of that environment or display name as another screen does:
//               AppRouter.selectedSecret, then the vault tab: {"ok": true} or {"error": "…"}
//   resize W H  the main window's size in device-independent pixels, answered once the
//               window, the tab's area beside the sidebar (its right edge at the window's) and
//               the vault screen's layout have followed: {"ok": true} or {"error": "…"}
//   suggest JSON  {"text", "origin"}: detects the text and offers it as the vault store's
//               suggestion; origin "clipboard" (default), "agent:NAME", "file:PATH" or
//               "history:SOURCE:LOCATION". {"ok": true}
//   hotkey on|off  what the settings switch does: registers the global hot key (Ctrl+Alt+K;
//               the setting "hotKeyOn" still decides) or unregisters it. {"ok": true}
//   close       closes the main window as a user does, and the host keeps running, as the
//               application does behind its tray icon. {"ok": true}
//   rotate NAME presents the rotate sheet for the key of that environment or display name
//               (the vault must be open): {"ok": true} or {"error": "…"}; `state` then
//               holds "rotate": {"presented", "secret", "caught" (the new value's
//               fingerprint or null), "autoCaught"}
//   detail NAME shows the detail page of the key of that environment or display name over
//               the window (the vault must be open); "detail" alone takes it away: {"ok": true}
//               or {"error": "…"}; `state` then holds "detail": {"secret" (its name, null once
//               gone), "banner" (the level), "revealed", "asking" (a reveal waits for the
//               proof), "editing", "rotating", "needCY", "confirmDelete", "deleted" (how often
//               the page called back)}
//   click NAME  clicks the shown, enabled button of that objectName, scrolled into view first
//               as a user would: {"ok": true} or {"ok": false, "error"}
//   edit NAME   the detail page of that key (as `detail NAME`) with its editor presented, as
//               the page's edit action does. While an editor shows (this one or the quick
//               save's), `state` holds "editor": {"mode" ("quickSave", "edit"), "title",
//               "mood", "canSave", "name", "envName", "service", "kind", "team" (null: the
//               personal vault), "valueFingerprint" (of the draft's value; null when empty),
//               "detectionTitle" (null without a detection card), "notes", "duplicateOf" (the
//               other key's name or null), "showValue", "showGenerator", "fields" ({"label",
//               "envName", "isSecret", "valueFingerprint"} each), "rotateEveryDays" (null for
//               none), "expiresAt" (ISO 8601 in UTC, null for none) and "noteLength"}
//   dialog-answer folder PATH|cancel
//               queues the answer of the next folder dialog, which then shows no
//               window (a dialog with none queued is cancelled): {"ok": true}
//   add-secret NAME ENV
//               adds a key with a made-up value through the vault store: {"ok": true}
//   cloud       {"sync" (as in `state`), "account" {"signedIn", "name", "keyState" ("ready",
//               "waitingForCode", "noKey")}, "teams": [{"name", "key", "role", "isOwner",
//               "canEdit"}], "keys": [{"name", "team" (the team's name, null: personal),
//               "fingerprint" (of the value)}] in vault order, "notifications" [{"title",
//               "body"}] (the team notices) and "toasts" [{"text", "icon"}] (sync's) posted
//               since the last `cloud`}
//   cloud sync  a pass of cloud sync, answered when it ends, as `cloud`
//   cloud make-code  a recovery code for another computer (the lock's question answered as
//               --approve says), answered when made: {"code"} or {"error"}. Only this answer
//               ever holds a code: `state` never does.
//   cloud create-team NAME | invite TEAM CONTACT manager|member | link TEAM | join URL |
//         role TEAM CONTACT manager|member | delete-team TEAM | put NAME VALUE [TEAM]
//               the team service's operations (TEAM by name; join as the invitation card
//               joins, through the router), answered when they end: {"ok": true} (create-team
//               also "key", join "name" and "role"), {"link"} or {"error"}
//   type TEXT   each character of TEXT as a key press and release to the item with the focus:
//               {"ok": true} or {"error"}
//   clock advance SECONDS  moves the host's clock (every service's "now") on: {"ok": true}
//   xsync       answered once the host handled every X event the server sent it before this
//               command, and what each set off on the event loop: {"ok": true}; then a key
//               press made before it that did nothing has done nothing for good
//   `state.settings` while the settings tab shows: every control's value and whether it is
//               enabled, the cloud switch's subtitle, the account row's lines and buttons,
//               whether the code sheet shows and the code entry's state.
//   The host's agent bridge listens on DIR/cy.sock (no MCP server); `state.agent` holds the
//               project rows, "bridge" (header, switch, MCP lines, approval subtitle, CLI label
//               and path, the access rows).
//   `state.safety` while the Safety tab shows also holds "disk" {"title", "freeText", "low",
//               "fraction"} and, while the cleanup sheet shows, "cleanup" {"content" ("prompt",
//               "measuring", "list", "empty"), "subtitle", "mood", "spinner", "confirmItem",
//               "items" [{"id", "fileCount", "bytes", "busy", "busyFiles", "expanded"}]}. The
//               cleaner works in the throwaway HOME; its folder dialog is a `dialog-answer folder`.
//   The host runs the application's leak scanner over its HOME (the Home folder granted through
//               `dialog-answer folder`): `state.safety.scanPanel` holds the leak-scan panel's
//               face while the Safety tab shows: "state" ("noAccess", "idle", "autoScan",
//               "manualScan", "result"), "headline", "statusLine", "alert", "border", "files",
//               "bytes", "found", "radar" {"scanning", "progress", "alert"}, "scanButton"
//               {"label", "enabled"}, "historyEnabled", "autoScanBadge", "chips" (source id →
//               {"state", "count"}), "missing" (short names), "openSource" (a source id or
//               null) and "showHistory".
//   `state.safety` also holds "unsaved" {"header", "dismissAll", "rows" [{"title", "origin", "fingerprint"}]}
//               (never a masked value); while a source's findings show, "findings" {"source",
//               "title", "subtitle", "mood", "exposed" [{"name", "locations"}], "unknown"
//               [{"fingerprint", "title", "location"}], "rotating"}; while the scan history
//               shows, "history" {"count", "subtitle", "badges", "detail" (while a scan's detail
//               shows: {"title", "subtitle", "mood", "findings" [{"title", "kind", "source",
//               "location"}], "sources" [{"name", "status"}]})}.
//   The host runs the application's clipboard watcher (the start-up's step, 0.8 s): `state`
//               holds "clipboardWatcher": {"capture"} (whether a capture hook is installed).
//   quit        {"ok": true}, then ends
// Ends with the end of standard input too. Built for tests only, never installed.

#include "App/AppRouter.h"
#include "App/AppServices.h"
#include "App/GuiMainWindowHost.h"
#include "App/LaunchRequest.h"
#include "App/MainWindow.h"
#include "App/SingleInstance.h"
#include "App/Startup.h"
#include "Application/AppWindowHost.h"
#include "Cloud/CloudTypes.h"
#include "Cloud/Container.h"
#include "Core/AppLanguage.h"
#include "Core/MinuteTick.h"
#include "Core/Toaster.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignSystem.h"
#include "Detection/Detection.h"
#include "FakeAuthenticator.h"
#include "Model/Fingerprint.h"
#include "Model/VaultFile.h"
#include "Model/VaultSealing.h"
#include "Platform/Appearance/FakeColorScheme.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/HotKey/GlobalHotKey.h"
#include "Platform/KeyStore/FileKeyStore.h"
#include "Platform/Notifications/FakeNotificationCenter.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/BootClockTimer.h"
#include "Scanner/LeakScanner.h"
#include "Screens/Safety/DiskCleanupService.h"
#include "Screens/Vault/RotateSheetModel.h"
#include "Screens/Vault/SecretDetailModel.h"
#include "Screens/Vault/SecretEditorModel.h"
#include "Screens/Vault/VaultListModel.h"
#include "Screens/Vault/VaultScreenModel.h"
#include "Suggestions/SuggestionCards.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/Async.h"
#include "Support/AtomicFile.h"
#include "Support/Clock.h"
#include "Support/Paths.h"
#include "Support/UserDefaults.h"
#include "Sync/CloudAccount.h"
#include "Sync/CloudSync.h"
#include "Sync/CloudTeamSheet.h"
#include "Sync/Share/CloudShareSheet.h"
#include "Sync/Share/TeamShareThumbnail.h"
#include "Sync/TeamService.h"
#include "UiHostAgent.h"
#include "UiHostCloud.h"
#include "../XBarrier.h"
#include "Vault/AppLock.h"
#include "Vault/VaultKeyCache.h"
#include "Vault/VaultStore.h"
#include "Watchers/BrowserBridge.h"
#include "Watchers/BrowserHostManifest.h"
#include "Watchers/ClipboardWatcher.h"
#include "Watchers/DiskCleaner.h"
#include "Watchers/DiskMonitor.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QSet>
#include <QSocketNotifier>
#include <QTextDocumentFragment>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "rovudova-uihost: %s\n", qPrintable(message));
    std::exit(1);
}

void answer(const QJsonObject &object)
{
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The system's clock, moved on by `clock advance`: time away from the window passes at once,
// for the lock and every service alike, and dates worded from now are worded again.
class TestClock final : public Clock {
public:
    QDateTime now() const override { return Clock::system().now().addMSecs(m_offset); }
    void advance(qint64 msecs)
    {
        m_offset += msecs;
        if (m_minutes)
            m_minutes->tick();
    }
    void setMinuteTick(MinuteTick *minutes) { m_minutes = minutes; }

private:
    qint64 m_offset = 0;
    MinuteTick *m_minutes = nullptr;
};

// Seals the document in FILE with the vault's key (made when there is none) as the vault file.
void writeSeed(const QString &seedPath, KeyStore &keys, const QString &vaultPath)
{
    QFile file(seedPath);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read the seed file %1").arg(seedPath));
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    if (!json.isObject())
        fail(QStringLiteral("the seed file is no JSON object: %1").arg(error.errorString()));
    const Result<VaultFile> document = VaultFile::fromJson(json.object());
    if (!document)
        fail(QStringLiteral("the seed file is no vault document: %1").arg(document.errorMessage()));
    // As the store does: a new key only while no vault exists that an older key sealed.
    const Result<VaultKey> key = loadOrCreateVaultKey(keys, [&vaultPath] { return !QFile::exists(vaultPath); });
    if (!key)
        fail(QStringLiteral("no vault key: %1").arg(key.errorMessage()));
    const Result<QByteArray> sealed = sealVaultFile(document.value(), key.value());
    if (!sealed)
        fail(QStringLiteral("cannot seal the seed: %1").arg(sealed.errorMessage()));
    if (!QDir().mkpath(QFileInfo(vaultPath).absolutePath()))
        fail(QStringLiteral("cannot make the folder of %1").arg(vaultPath));
    const Result<void> written = AtomicFile::write(vaultPath, sealed.value());
    if (!written)
        fail(QStringLiteral("cannot write %1: %2").arg(vaultPath, written.errorMessage()));
}

QJsonValue orNull(const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

// The items of that object name in the window's item tree, depth first (what a Loader made
// is its child item, not always its child object).
void findItems(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    if (!item)
        return;
    if (item->objectName() == name)
        found.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        findItems(child, name, found);
}

QList<QQuickItem *> itemsNamed(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> found;
    if (window)
        findItems(window->contentItem(), name, found);
    return found;
}

// The item under `item` (popups included: they hang in the window's overlay) with that
// object name that is shown and enabled, looked for from the top of the stacking order
// down, so that of two such items the one the user sees is found: a page shown over the
// window hides the same buttons of the tab below it.
QQuickItem *findShownItem(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible() || !item->isEnabled())
        return nullptr;
    if (item->objectName() == name)
        return item;
    QList<QQuickItem *> children = item->childItems();
    // Painted in order of z, and of their place among siblings of the same z.
    std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (QQuickItem *found = findShownItem(*child, name))
            return found;
    }
    return nullptr;
}

class Host {
public:
    Host(MainWindow &window, AppLock &lock, const FakeAuthenticator &authenticator, AppRouter &router, Toaster &toaster,
         SuggestionPanel &panel, VaultStore &store, GlobalHotKey &hotKey, CloudSync &sync, CloudAccount &account,
         ClipboardWatcher &clipboardWatcher, UiHostAgentServices &agent, TeamService &teams, TestClock &clock)
        : m_agent(agent)
        , m_clock(clock)
        , m_window(window)
        , m_lock(lock)
        , m_authenticator(authenticator)
        , m_router(router)
        , m_toaster(toaster)
        , m_panel(panel)
        , m_store(store)
        , m_hotKey(hotKey)
        , m_sync(sync)
        , m_account(account)
        , m_clipboardWatcher(clipboardWatcher)
        , m_cloud(sync, account, teams, store, router, toaster, &answer, [this] { return syncState(); })
    {
        QObject::connect(&router, &AppRouter::quickSaveChanged, &router, [this] {
            if (m_router.quickSave())
                ++m_quickSaveRequests;
        });
    }

    void command(const QString &line)
    {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString argument = line.section(QLatin1Char(' '), 1).trimmed();
        if (verb == QLatin1String("state"))
            answer(state());
        else if (verb == QLatin1String("shot"))
            answer(shot(argument));
        else if (verb == QLatin1String("settle"))
            answer(settle());
        else if (verb == QLatin1String("suggest"))
            answer(suggest(argument));
        else if (verb == QLatin1String("locate"))
            answer(locate(argument));
        else if (verb == QLatin1String("texts"))
            answer(texts());
        else if (verb == QLatin1String("open"))
            answer(open(argument));
        else if (verb == QLatin1String("resize"))
            answer(resize(argument));
        else if (verb == QLatin1String("rotate"))
            answer(rotate(argument));
        else if (verb == QLatin1String("detail"))
            answer(detail(argument));
        else if (verb == QLatin1String("click"))
            answer(click(argument));
        else if (verb == QLatin1String("edit"))
            answer(edit(argument));
        else if (verb == QLatin1String("dialog-answer"))
            answer(m_agent.dialogs.queue(argument) ? QJsonObject{{QStringLiteral("ok"), true}}
                                                   : QJsonObject{{QStringLiteral("error"), QStringLiteral("usage: dialog-answer folder PATH|cancel")}});
        else if (verb == QLatin1String("add-secret"))
            answer(UiHost::addSecret(m_store, argument));
        else if (verb == QLatin1String("hotkey"))
            answer(hotKey(argument));
        else if (verb == QLatin1String("cloud"))
            m_cloud.command(argument);
        else if (verb == QLatin1String("clock"))
            answer(advanceClock(argument));
        else if (verb == QLatin1String("xsync")) {
            if (!m_xBarrier.pass([] { answer({{QStringLiteral("ok"), true}}); }))
                answer({{QStringLiteral("error"), QStringLiteral("no X server")}});
        }
        else if (verb == QLatin1String("type"))
            answer(type(line.section(QLatin1Char(' '), 1)));
        else if (verb == QLatin1String("close")) {
            m_keepRunning = true;
            if (QQuickWindow *window = m_window.window())
                window->close();
            answer({{QStringLiteral("ok"), true}});
        } else if (verb == QLatin1String("quit")) {
            answer({{QStringLiteral("ok"), true}});
            QCoreApplication::quit();
        } else
            answer({{QStringLiteral("error"), QStringLiteral("unknown command: %1").arg(verb)}});
    }

    // Whether closing the window leaves the host running.
    bool keepsRunning() const { return m_keepRunning; }

private:
    QJsonObject advanceClock(const QString &argument)
    {
        bool ok = false;
        const double seconds = argument.section(QLatin1Char(' '), 1).toDouble(&ok);
        if (argument.section(QLatin1Char(' '), 0, 0) != QLatin1String("advance") || !ok || seconds < 0)
            return {{QStringLiteral("error"), QStringLiteral("usage: clock advance SECONDS")}};
        m_clock.advance(qint64(seconds * 1000));
        return {{QStringLiteral("ok"), true}};
    }

    QJsonObject hotKey(const QString &argument)
    {
        if (argument == QLatin1String("on"))
            m_hotKey.registerKey();
        else if (argument == QLatin1String("off"))
            m_hotKey.unregisterKey();
        else
            return {{QStringLiteral("error"), QStringLiteral("usage: hotkey on|off")}};
        return {{QStringLiteral("ok"), true}};
    }

    // Each character as a key press and release, to the item with the focus.
    QJsonObject type(const QString &text)
    {
        QQuickWindow *window = m_window.window();
        if (!window)
            return {{QStringLiteral("error"), QStringLiteral("no window")}};
        if (!window->activeFocusItem())
            return {{QStringLiteral("error"), QStringLiteral("nothing has the focus")}};
        for (const QChar ch : text) {
            const int key = ch.isLetter() || ch.isDigit() ? ch.toUpper().unicode() : ch.unicode();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(window, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(window, &release);
        }
        return {{QStringLiteral("ok"), true}};
    }

    QJsonObject state() const
    {
        QQuickWindow *window = m_window.window();
        QObject *root = m_window.root();
        QObject *rootView = root ? root->property("rootView").value<QObject *>() : nullptr;
        QJsonObject toast;
        if (m_toaster.isShowing()) {
            toast = {{QStringLiteral("text"), m_toaster.current().text},
                     {QStringLiteral("icon"), m_toaster.current().icon}};
        }
        QJsonObject state{
            {QStringLiteral("window"), window && window->isVisible()},
            {QStringLiteral("locked"), m_lock.isLocked()},
            {QStringLiteral("screen"), root ? orNull(root->property("screen").toString()) : QJsonValue()},
            {QStringLiteral("prebuilt"), m_lock.isLocked() && prebuilt()},
            {QStringLiteral("tab"), rootView ? orNull(rootView->property("tab").toString()) : QJsonValue()},
            {QStringLiteral("sheet"), rootView ? orNull(rootView->property("sheet").toString()) : QJsonValue()},
            {QStringLiteral("router"), router()},
            {QStringLiteral("toast"), toast.isEmpty() ? QJsonValue() : QJsonValue(toast)},
            {QStringLiteral("suggestionPanel"),
             QJsonObject{{QStringLiteral("visible"), m_panel.isVisible()},
                         {QStringLiteral("card"), m_panel.card() ? QJsonValue(SuggestionCards::kindName(*m_panel.card())) : QJsonValue()}}},
            {QStringLiteral("vault"), vaultList()},
            {QStringLiteral("hotKey"), QJsonObject{{QStringLiteral("registered"), m_hotKey.isRegistered()},
                                                   {QStringLiteral("handlerInstalled"), m_hotKey.handlerInstalled()}}},
            {QStringLiteral("rotate"), rotateState()},
            {QStringLiteral("clipboardWatcher"), QJsonObject{{QStringLiteral("capture"), m_clipboardWatcher.hasCapture()}}},
            {QStringLiteral("detail"), detailState()},
            {QStringLiteral("sync"), syncState()},
            {QStringLiteral("editor"), editorState()},
            {QStringLiteral("authentications"), QJsonArray::fromStringList(m_authenticator.reasons())},
            {QStringLiteral("revealed"), QJsonArray::fromStringList(m_agent.fileManager.revealed)},
            {QStringLiteral("composed"), composed()},
            {QStringLiteral("placement"), placement()},
        };
        const QJsonObject screens = UiHost::screenStates(window);
        for (auto it = screens.begin(); it != screens.end(); ++it)
            state.insert(it.key(), it.value());
        return state;
    }

    // Where things sit in the window: its width, the right edge of what the key's page on
    // screen draws (its content, unclipped: what runs past the pane is cut off for the user) and
    // the tab whose sidebar row lies under the selection pill.
    QJsonObject placement() const
    {
        QQuickWindow *window = m_window.window();
        QJsonValue detailRight;
        for (QQuickItem *page : itemsNamed(window, QStringLiteral("secretDetailView"))) {
            auto *content = page->isVisible() ? page->property("content").value<QQuickItem *>() : nullptr;
            if (!content)
                continue;
            qreal right = 0;
            const std::function<void(QQuickItem *)> reach = [&](QQuickItem *item) {
                if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
                    return;
                right = std::max(right, item->mapToScene(QPointF(item->width(), 0)).x());
                for (QQuickItem *child : item->childItems())
                    reach(child);
            };
            content->ensurePolished();
            reach(content);
            detailRight = right;
            break;
        }
        QJsonValue sidebarRow;
        const QList<QQuickItem *> pills = itemsNamed(window, QStringLiteral("selectionPill"));
        if (!pills.isEmpty() && pills.first()->isVisible()) {
            QQuickItem *pill = pills.first();
            const qreal middle = pill->mapToScene(QPointF(0, pill->height() / 2)).y();
            const QString prefix = QStringLiteral("sidebar.");
            const std::function<void(QQuickItem *)> under = [&](QQuickItem *item) {
                if (item->objectName().startsWith(prefix)) {
                    const qreal top = item->mapToScene(QPointF(0, 0)).y();
                    if (item->isVisible() && middle >= top && middle < top + item->height())
                        sidebarRow = item->objectName().mid(prefix.size());
                    return;
                }
                for (QQuickItem *child : item->childItems())
                    under(child);
            };
            under(pill->parentItem());
        }
        return QJsonObject{{QStringLiteral("windowWidth"), window ? window->width() : 0},
                           {QStringLiteral("detailRight"), detailRight},
                           {QStringLiteral("sidebarRow"), sidebarRow}};
    }

    // What the team sheet asked the composer to open, oldest first.
    QJsonArray composed() const
    {
        QJsonArray out;
        for (const Composer::Message &message : m_agent.composer.asked) {
            out.append(QJsonObject{
                {QStringLiteral("service"), message.service == Composer::Service::mail ? QStringLiteral("mail") : QStringLiteral("message")},
                {QStringLiteral("recipient"), message.recipient},
                {QStringLiteral("subject"), message.subject},
                {QStringLiteral("body"), message.body},
                {QStringLiteral("link"), Composer::link(message).toString(QUrl::FullyEncoded)}});
        }
        return out;
    }

    QJsonObject syncState() const
    {
        const CloudSyncStatus status = m_sync.status();
        const QString description = status.description();
        const std::optional<QDateTime> last = m_sync.lastSync();
        return {
            {QStringLiteral("case"), description.section(QLatin1Char('('), 0, 0)},
            {QStringLiteral("count"), status.heldCount},
            {QStringLiteral("lastSync"), last ? QJsonValue(double(last->toMSecsSinceEpoch()) / 1000) : QJsonValue()},
        };
    }

    // The content behind the lock screen is built: the main layer holds its view.
    bool prebuilt() const
    {
        const QList<QQuickItem *> layers = itemsNamed(m_window.window(), QStringLiteral("mainLayer"));
        return !layers.isEmpty() && layers.first()->property("item").value<QQuickItem *>() != nullptr;
    }

    // The vault list on screen: its rows, selection, search and banners. None for the hidden
    // one built behind the lock screen.
    QJsonValue vaultList() const
    {
        const QList<QQuickItem *> views = itemsNamed(m_window.window(), QStringLiteral("vaultListView"));
        QQuickItem *view = views.isEmpty() || !views.first()->isVisible() ? nullptr : views.first();
        auto *model = view ? view->property("model").value<VaultListModel *>() : nullptr;
        if (!model)
            return QJsonValue();
        const QVariant scope = model->property("scope");
        QJsonObject out{
            {QStringLiteral("rows"), QJsonArray::fromStringList(model->rowNames())},
            {QStringLiteral("selected"), orNull(view->property("selection").toString())},
            {QStringLiteral("query"), model->query()},
            {QStringLiteral("filter"), model->property("filter").toString()},
            {QStringLiteral("scope"), scope.isNull() ? QJsonValue() : QJsonValue(scope.toString())},
            {QStringLiteral("content"), model->content()},
            {QStringLiteral("dueBanner"), orNull(model->dueBanner())},
            {QStringLiteral("suggestionBanner"), model->hasSuggestion() ? QJsonValue(model->suggestionTitle()) : QJsonValue()},
        };
        QJsonArray chips;
        for (const QVariant &chip : model->chips())
            chips.append(chip.toMap().value(QStringLiteral("title")).toString());
        out.insert(QStringLiteral("filterOpen"), model->showFilter());
        out.insert(QStringLiteral("chips"), chips);
        const QList<QQuickItem *> screens = itemsNamed(m_window.window(), QStringLiteral("vaultView"));
        auto *screen = screens.isEmpty() ? nullptr : screens.first()->property("screen").value<VaultScreenModel *>();
        if (!screen)
            return out;
        const auto nameOf = [this](const QString &id) -> QJsonValue {
            const std::optional<Secret> secret = m_store.queries().secretWithID(QUuid::fromString(id));
            return secret ? QJsonValue(secret->name) : QJsonValue();
        };
        QJsonArray path;
        for (const QString &id : screen->pathTexts())
            path.append(nameOf(id));
        const QString shown = screen->wide() ? screen->detailId() : screen->pathTexts().value(screen->path().size() - 1);
        out.insert(QStringLiteral("layout"), screen->wide() ? QStringLiteral("wide") : QStringLiteral("narrow"));
        out.insert(QStringLiteral("columnWidth"), screen->columnWidth());
        out.insert(QStringLiteral("path"), path);
        out.insert(QStringLiteral("detail"), shown.isEmpty() ? QJsonValue() : nameOf(shown));
        return out;
    }

    QJsonObject open(const QString &name)
    {
        const std::optional<Secret> secret = name.isEmpty() ? std::nullopt : m_store.queries().findSecret(name);
        if (!secret)
            return {{QStringLiteral("error"), QStringLiteral("no key named %1 in an open vault").arg(name)}};
        m_router.setSelectedSecret(secret->id);
        m_router.setOpenTab(CYTab::vault);
        return {{QStringLiteral("ok"), true}};
    }

    QJsonObject resize(const QString &argument)
    {
        const QStringList parts = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool okW = false;
        bool okH = false;
        const int w = parts.value(0).toInt(&okW);
        const int h = parts.value(1).toInt(&okH);
        QQuickWindow *window = m_window.window();
        if (parts.size() != 2 || !okW || !okH || w <= 0 || h <= 0)
            return {{QStringLiteral("error"), QStringLiteral("usage: resize W H")}};
        if (!window)
            return {{QStringLiteral("error"), QStringLiteral("no window")}};
        window->resize(w, h);
        // The window follows when the X server says so, the layout at the next polish: the
        // tab's area reaches the window's new right edge and its screen has been told its
        // width. The commands wait meanwhile: no socket notifier runs.
        const auto followed = [&] {
            if (window->width() != w || window->height() != h)
                return false;
            const QList<QQuickItem *> areas = itemsNamed(window, QStringLiteral("tabContent"));
            QQuickItem *area = areas.isEmpty() ? nullptr : areas.first();
            if (!area)
                return true;
            if (!qFuzzyCompare(area->mapToScene(QPointF(area->width(), 0)).x(), qreal(w)))
                return false;
            const QList<QQuickItem *> screens = itemsNamed(window, QStringLiteral("vaultView"));
            auto *screen = screens.isEmpty() ? nullptr : screens.first()->property("screen").value<VaultScreenModel *>();
            return !screen || qFuzzyCompare(screen->layoutWidth(), area->width());
        };
        QDeadlineTimer deadline(10000);
        while (!followed() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::WaitForMoreEvents, 20);
        if (!followed())
            return {{QStringLiteral("error"), QStringLiteral("the window is %1×%2").arg(window->width()).arg(window->height())}};
        // The layout the screen chose is drawn.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        return {{QStringLiteral("ok"), true}};
    }

    QJsonObject locate(const QString &argument) const
    {
        const QString name = argument.section(QLatin1Char('#'), 0, 0);
        int skip = argument.contains(QLatin1Char('#')) ? argument.section(QLatin1Char('#'), 1).toInt() - 1 : 0;
        const QList<QQuickItem *> items = itemsNamed(m_window.window(), name);
        for (QQuickItem *item : items) {
            if (!item->isVisible())
                continue;
            if (skip-- > 0)
                continue;
            // Layouts place their children only when polished, before the next frame: a
            // banner that just appeared has not moved the items below it yet. Polish from
            // the top down, so a click at these coordinates lands where the user sees it.
            QList<QQuickItem *> chain;
            for (QQuickItem *up = item; up; up = up->parentItem())
                chain.prepend(up);
            for (QQuickItem *up : chain)
                up->ensurePolished();
            const QPointF at = item->mapToScene(QPointF(0, 0));
            QJsonObject found{{QStringLiteral("x"), at.x()}, {QStringLiteral("y"), at.y()},
                              {QStringLiteral("width"), item->width()}, {QStringLiteral("height"), item->height()},
                              {QStringLiteral("focused"), item->hasActiveFocus()},
                              {QStringLiteral("windowActive"), item->window() && item->window()->isActive()}};
            // A text: whether it is cut (elided or past its line limit) and how many lines it takes.
            if (const QVariant truncated = item->property("truncated"); truncated.isValid()) {
                found.insert(QStringLiteral("truncated"), truncated.toBool());
                found.insert(QStringLiteral("lineCount"), item->property("lineCount").toInt());
            }
            return found;
        }
        return {{QStringLiteral("error"), QStringLiteral("no visible item named %1").arg(name)}};
    }

    // Every text the window draws, as a picture of it shows them (a revealed value too): the
    // visible, not transparent text items and read-only fields of the window and its popups,
    // scrolled out of view included, in the order of the item tree, markup taken out. What the
    // user types into a field is left out; its placeholder counts.
    QJsonObject texts() const
    {
        QStringList found;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (!item->isVisible() || qFuzzyIsNull(item->opacity()))
                return;
            // A read-only field shows a text as a label does (a masked one as its dots).
            const bool shown = item->inherits("QQuickText")
                || ((item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput")) && item->property("readOnly").toBool());
            if (shown) {
                QString text = item->property(item->inherits("QQuickTextInput") ? "displayText" : "text").toString();
                if (item->property("textFormat").toInt() != 0 /* Text.PlainText */ && text.contains(QLatin1Char('<')))
                    text = QTextDocumentFragment::fromHtml(text).toPlainText();
                if (!text.trimmed().isEmpty())
                    found.append(text);
            }
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        if (QQuickWindow *window = m_window.window())
            visit(window->contentItem());
        return {{QStringLiteral("texts"), QJsonArray::fromStringList(found)}};
    }

    QJsonObject suggest(const QString &argument)
    {
        const QJsonObject request = QJsonDocument::fromJson(argument.toUtf8()).object();
        const QString text = request.value(QLatin1String("text")).toString();
        const QString origin = request.value(QLatin1String("origin")).toString(QStringLiteral("clipboard"));
        if (text.isEmpty())
            return {{QStringLiteral("error"), QStringLiteral("usage: suggest {\"text\": …, \"origin\": …}")}};
        SecretSuggestion::Origin from = SecretSuggestion::Clipboard{};
        if (origin.startsWith(QLatin1String("agent:")))
            from = SecretSuggestion::Agent{origin.section(QLatin1Char(':'), 1)};
        else if (origin.startsWith(QLatin1String("file:")))
            from = SecretSuggestion::DownloadedFile{origin.section(QLatin1Char(':'), 1)};
        else if (origin.startsWith(QLatin1String("history:")))
            from = SecretSuggestion::AgentHistory{origin.section(QLatin1Char(':'), 1, 1), origin.section(QLatin1Char(':'), 2)};
        else if (origin != QLatin1String("clipboard"))
            return {{QStringLiteral("error"), QStringLiteral("unknown origin: %1").arg(origin)}};
        m_store.suggest(Detection::detect(text), from);
        return {{QStringLiteral("ok"), true}};
    }

    // The rotate sheet; the new value, a key, only as its fingerprint.
    QJsonValue rotateState() const
    {
        if (!m_rotateHost)
            return {};
        const bool presented = m_rotateHost->property("presented").toBool();
        auto *model = qobject_cast<RotateSheetModel *>(m_rotateHost->property("model").value<QObject *>());
        if (!presented || !model || !model->secret())
            return QJsonObject{{QStringLiteral("presented"), presented}};
        return QJsonObject{
            {QStringLiteral("presented"), true},
            {QStringLiteral("secret"), model->secret()->name},
            {QStringLiteral("caught"), model->hasNewValue() ? QJsonValue(shortFingerprint(model->newValue())) : QJsonValue()},
            {QStringLiteral("autoCaught"), model->autoCaught()},
        };
    }

    QJsonObject rotate(const QString &name)
    {
        QQuickWindow *window = m_window.window();
        QQmlEngine *engine = m_window.root() ? qmlEngine(m_window.root()) : nullptr;
        if (!window || !engine)
            return {{QStringLiteral("error"), QStringLiteral("no window")}};
        const std::optional<Secret> secret = name.isEmpty() ? std::nullopt : m_store.queries().findSecret(name);
        if (!secret)
            return {{QStringLiteral("error"), QStringLiteral("no key named %1 in an open vault").arg(name)}};
        if (!m_rotateHost) {
            QQmlComponent component(engine);
            component.setData("import Rovudova.Screens.Vault\nRotateSheetHost {}\n", QUrl());
            m_rotateHost = component.createWithInitialProperties(
                {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())}});
            if (!m_rotateHost)
                return {{QStringLiteral("error"), component.errorString()}};
            m_rotateHost->setParent(window->contentItem());
        }
        m_rotateHost->setProperty("presented", false);
        m_rotateHost->setProperty("secretId", secret->id.toString(QUuid::WithoutBraces));
        m_rotateHost->setProperty("presented", true);
        return {{QStringLiteral("ok"), true}};
    }

    // The detail page over the window; the value never appears here.
    QJsonValue detailState() const
    {
        QObject *page = m_detail ? m_detail->findChild<QObject *>(QStringLiteral("secretDetailView")) : nullptr;
        auto *model = page ? page->property("model").value<SecretDetailModel *>() : nullptr;
        if (!model)
            return {};
        const auto flag = [page](const char *name) { return page->property(name).toBool(); };
        return QJsonObject{
            {QStringLiteral("secret"), model->exists() ? QJsonValue(model->name()) : QJsonValue()},
            {QStringLiteral("banner"), model->bannerLevel()},
            {QStringLiteral("revealed"), model->revealed()},
            {QStringLiteral("asking"), model->asking()},
            {QStringLiteral("editing"), flag("editing")},
            {QStringLiteral("rotating"), flag("rotating")},
            {QStringLiteral("needCY"), flag("needCY")},
            {QStringLiteral("confirmDelete"), flag("confirmDelete")},
            {QStringLiteral("deleted"), m_detail->property("deletions").toInt()},
        };
    }

    QJsonObject detail(const QString &name)
    {
        delete m_detail;
        m_detail = nullptr;
        if (name.isEmpty())
            return {{QStringLiteral("ok"), true}};
        QQuickWindow *window = m_window.window();
        QQmlEngine *engine = m_window.root() ? qmlEngine(m_window.root()) : nullptr;
        if (!window || !engine)
            return {{QStringLiteral("error"), QStringLiteral("no window")}};
        const std::optional<Secret> secret = m_store.queries().findSecret(name);
        if (!secret)
            return {{QStringLiteral("error"), QStringLiteral("no key named %1 in an open vault").arg(name)}};
        // Over the whole window, taking every click that the page leaves.
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport Rovudova.Screens.Vault\n"
                          "MouseArea { property int deletions: 0; property alias secretId: page.secretId\n"
                          "  anchors.fill: parent; z: 100; hoverEnabled: true\n"
                          "  SecretDetailView { id: page; anchors.fill: parent; onDeleted: parent.deletions++ } }\n",
                          QUrl());
        m_detail = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())},
             {QStringLiteral("secretId"), secret->id.toString(QUuid::WithoutBraces)}}));
        if (!m_detail)
            return {{QStringLiteral("error"), component.errorString()}};
        m_detail->setParent(window->contentItem());
        return {{QStringLiteral("ok"), true}};
    }

    QJsonObject edit(const QString &name)
    {
        const QJsonObject shown = detail(name);
        if (!m_detail || name.isEmpty())
            return name.isEmpty() ? QJsonObject{{QStringLiteral("error"), QStringLiteral("usage: edit NAME")}} : shown;
        QObject *page = m_detail->findChild<QObject *>(QStringLiteral("secretDetailView"));
        page->setProperty("editing", true);
        return shown;
    }

    // The editor on screen; its value only as a fingerprint.
    QJsonValue editorState() const
    {
        for (QQuickItem *view : itemsNamed(m_window.window(), QStringLiteral("secretEditorView"))) {
            auto *model = view->isVisible() ? view->property("model").value<SecretEditorModel *>() : nullptr;
            if (!model)
                continue;
            const Secret &draft = model->draft();
            const EditorDetectionModel *detection = model->detection();
            QJsonArray fields;
            for (const SecretField &field : draft.fields.value_or(QList<SecretField>())) {
                fields.append(QJsonObject{
                    {QStringLiteral("label"), field.label},
                    {QStringLiteral("envName"), field.envName},
                    {QStringLiteral("isSecret"), field.isSecret},
                    {QStringLiteral("valueFingerprint"), shortFingerprint(field.value)},
                });
            }
            return QJsonObject{
                {QStringLiteral("mode"), model->isEditing() ? QStringLiteral("edit") : QStringLiteral("quickSave")},
                {QStringLiteral("title"), model->title()},
                {QStringLiteral("mood"), model->mood()},
                {QStringLiteral("canSave"), model->canSave()},
                {QStringLiteral("name"), draft.name},
                {QStringLiteral("envName"), draft.envName},
                {QStringLiteral("service"), draft.service},
                {QStringLiteral("kind"), SecretKinds::rawValue(draft.kind)},
                {QStringLiteral("team"), draft.team ? QJsonValue(*draft.team) : QJsonValue()},
                {QStringLiteral("valueFingerprint"), orNull(draft.value.isEmpty() ? QString() : shortFingerprint(draft.value))},
                {QStringLiteral("detectionTitle"), detection->showsDetection() ? QJsonValue(detection->detectionTitle()) : QJsonValue()},
                {QStringLiteral("notes"), QJsonArray::fromStringList(detection->showsDetection() ? detection->detectionNotes() : QStringList())},
                {QStringLiteral("duplicateOf"), detection->hasDuplicate() ? QJsonValue(detection->duplicateName()) : QJsonValue()},
                {QStringLiteral("showValue"), model->valueBox()->showValue()},
                {QStringLiteral("showGenerator"), model->valueBox()->showGenerator()},
                {QStringLiteral("fields"), fields},
                {QStringLiteral("rotateEveryDays"), draft.rotateEveryDays ? QJsonValue(*draft.rotateEveryDays) : QJsonValue()},
                {QStringLiteral("expiresAt"),
                 draft.expiresAt ? QJsonValue(draft.expiresAt->toUTC().toString(Qt::ISODate)) : QJsonValue()},
                {QStringLiteral("noteLength"), qint64(draft.note.size())},
            };
        }
        return {};
    }

    QJsonObject click(const QString &name) const
    {
        QQuickWindow *window = m_window.window();
        QQuickItem *button = window ? findShownItem(window->contentItem(), name) : nullptr;
        if (!button || button->metaObject()->indexOfSignal("clicked()") < 0)
            return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("no button %1 on screen").arg(name)}};
        // A pointer press and release at the centre, delivered as the window delivers any: what
        // covers the button, or a button scrolled out of the window, takes the click instead.
        for (QQuickItem *up = button; up; up = up->parentItem())
            up->ensurePolished();
        scrollIntoView(button);
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        if (!QRectF(QPointF(0, 0), QSizeF(window->size())).contains(centre))
            return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("button %1 is outside the window").arg(name)}};
        const QPointF global = window->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
        return {{QStringLiteral("ok"), true}};
    }

    // As a user scrolls to a button below the fold: every flickable around it moves its content
    // (within its bounds) so that the button's centre is in its middle.
    static void scrollIntoView(QQuickItem *item)
    {
        for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (!up->inherits("QQuickFlickable"))
                continue;
            auto *content = up->property("contentItem").value<QQuickItem *>();
            if (!content)
                continue;
            const qreal centre = item->mapToItem(content, QPointF(0, item->height() / 2)).y();
            const qreal room = up->property("contentHeight").toReal() - up->height();
            up->setProperty("contentY", std::clamp(centre - up->height() / 2, 0.0, std::max(0.0, room)));
            up->ensurePolished();
        }
    }

    // The router's fields; the quick-save text, which may be a key, only as its fingerprint.
    QJsonObject router() const
    {
        QJsonValue quickSave;
        if (const std::optional<QuickSaveRequest> &request = m_router.quickSave()) {
            quickSave = QJsonObject{
                {QStringLiteral("id"), request->idText()},
                {QStringLiteral("textFingerprint"), request->text ? QJsonValue(shortFingerprint(*request->text)) : QJsonValue()},
                {QStringLiteral("hasSuggestion"), request->hasSuggestion()},
            };
        }
        const std::optional<CYTab> openTab = m_router.openTab();
        const std::optional<QUuid> selected = m_router.selectedSecret();
        const std::optional<QString> team = m_router.openTeam();
        return {
            {QStringLiteral("openTab"), openTab ? QJsonValue(CYTabs::rawValue(*openTab)) : QJsonValue()},
            {QStringLiteral("quickSave"), quickSave},
            {QStringLiteral("quickSaveRequests"), m_quickSaveRequests},
            {QStringLiteral("selectedSecret"),
             selected ? QJsonValue(selected->toString(QUuid::WithoutBraces)) : QJsonValue()},
            {QStringLiteral("showGuide"), m_router.showGuide()},
            {QStringLiteral("guideWaiting"), m_router.isGuideWaiting()},
            {QStringLiteral("openTeam"), team ? QJsonValue(*team) : QJsonValue()},
        };
    }

    QJsonObject shot(const QString &path) const
    {
        QQuickWindow *window = m_window.window();
        if (!window)
            return {{QStringLiteral("error"), QStringLiteral("no window")}};
        if (path.isEmpty())
            return {{QStringLiteral("error"), QStringLiteral("usage: shot FILE")}};
        QImage image;
        if (const QStringList moving = settle(window, &image); !moving.isEmpty())
            return stillMoving(moving);
        // Written whole or not at all: a reader (the test, or a run of the same test beside it
        // writing the same picture) never sees half a file.
        QSaveFile file(path);
        if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
            return {{QStringLiteral("error"), QStringLiteral("cannot write %1").arg(path)}};
        return {{QStringLiteral("ok"), true}};
    }

    QJsonObject settle() const
    {
        QQuickWindow *window = m_window.window();
        if (!window)
            return {{QStringLiteral("error"), QStringLiteral("no window")}};
        if (const QStringList moving = settle(window, nullptr); !moving.isEmpty())
            return stillMoving(moving);
        return {{QStringLiteral("ok"), true}};
    }

    static QJsonObject stillMoving(const QStringList &moving)
    {
        return {{QStringLiteral("error"), QStringLiteral("still moving after %1 s: %2").arg(settleSeconds).arg(moving.join(QLatin1String(", ")))}};
    }

    static constexpr int settleSeconds = 10;

    // Runs the event loop (no socket notifier: the commands wait) until nothing in the window
    // moves and a frame drawn then started nothing new (a layout's polish may set off a
    // Behavior); that frame goes into `image`. What still moves after settleSeconds, else nothing.
    static QStringList settle(QQuickWindow *window, QImage *image)
    {
        const QDeadlineTimer deadline(settleSeconds * 1000);
        QStringList moving;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
            moving = movingIn(window);
            if (moving.isEmpty()) {
                const QImage frame = window->grabWindow();
                moving = movingIn(window);
                if (moving.isEmpty()) {
                    if (image)
                        *image = frame;
                    return {};
                }
            }
            if (deadline.hasExpired())
                return moving;
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::WaitForMoreEvents, 20);
        }
    }

    // What moves in the window or is about to: the running animations that end (a Behavior's
    // and a transition's included; a spinner's endless one never rests), and the loaders and
    // images still loading. Each as its type and the object name of it or of its nearest
    // named owner.
    static QStringList movingIn(QQuickWindow *window)
    {
        QStringList moving;
        QSet<const QObject *> seen;
        const std::function<void(QObject *)> visit = [&](QObject *object) {
            if (!object || seen.contains(object))
                return;
            seen.insert(object);
            if (isMoving(object))
                moving.append(describe(object));
            for (QObject *child : object->children())
                visit(child);
            // What a Loader or a Repeater made is its child item, not always its child object.
            if (auto *item = qobject_cast<QQuickItem *>(object)) {
                for (QQuickItem *child : item->childItems())
                    visit(child);
            }
        };
        visit(window);
        visit(window->contentItem());
        return moving;
    }

    static bool isMoving(const QObject *object)
    {
        if (object->inherits("QQuickAbstractAnimation"))
            return object->property("running").toBool() && !object->property("paused").toBool()
                && object->property("loops").toInt() > 0;
        if (object->inherits("QQuickTransition"))
            return object->property("running").toBool();
        // Loader.Loading and Image.Loading.
        if (object->inherits("QQuickLoader") || object->inherits("QQuickImageBase"))
            return object->property("status").toInt() == 2;
        return false;
    }

    static QString describe(const QObject *object)
    {
        QString name;
        for (const QObject *up = object; up && name.isEmpty(); up = up->parent())
            name = up->objectName();
        return QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') + (name.isEmpty() ? QStringLiteral("(unnamed)") : name);
    }

    UiHostAgentServices &m_agent;
    TestClock &m_clock;
    MainWindow &m_window;
    AppLock &m_lock;
    const FakeAuthenticator &m_authenticator;
    AppRouter &m_router;
    Toaster &m_toaster;
    SuggestionPanel &m_panel;
    VaultStore &m_store;
    GlobalHotKey &m_hotKey;
    CloudSync &m_sync;
    CloudAccount &m_account;
    ClipboardWatcher &m_clipboardWatcher;
    UiHostCloud m_cloud;
    bool m_keepRunning = false;
    // Every request set on the router since the start.
    int m_quickSaveRequests = 0;
    XBarrier m_xBarrier;
    // Goes with the window it was made in.
    QPointer<QObject> m_rotateHost;
    QPointer<QQuickItem> m_detail;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("data-dir"), QStringLiteral("vault folder"), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("config-dir"), QStringLiteral("settings folder"), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("approve"), QStringLiteral("allow or deny"), QStringLiteral("ANSWER")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("vault document to start with"), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("browser-bridge"), QStringLiteral("the browsers' configuration home"),
                      QStringLiteral("CONFIGHOME")});
    parser.addPositionalArgument(QStringLiteral("arguments"), QStringLiteral("the application's arguments, after --"));
    parser.process(app);
    const QString dataDir = parser.value(QStringLiteral("data-dir"));
    const QString configDir = parser.value(QStringLiteral("config-dir"));
    const QString approve = parser.value(QStringLiteral("approve"));
    if (dataDir.isEmpty() || configDir.isEmpty()
        || (approve != QLatin1String("allow") && approve != QLatin1String("deny")))
        fail(QStringLiteral("usage: rovudova-uihost --data-dir DIR --config-dir DIR --approve allow|deny "
                            "[--seed FILE] [-- arguments]"));
    if (!QDir().mkpath(dataDir) || !QDir().mkpath(configDir))
        fail(QStringLiteral("cannot make %1 or %2").arg(dataDir, configDir));
    const QStringList arguments = parser.positionalArguments();
    const Result<LaunchRequest> launch = LaunchRequest::parse(arguments);
    if (!launch)
        fail(launch.errorMessage());
    if (launch->readsInput)
        fail(QStringLiteral("--stdin: standard input carries the host's commands"));
    SingleInstance instance(dataDir + QLatin1Char('/') + QLatin1String(SingleInstance::lockFileName),
                            dataDir + QLatin1Char('/') + QLatin1String(SingleInstance::serverFileName));
    if (!instance.acquire())
        fail(QStringLiteral("another instance runs on %1").arg(dataDir));
    if (!instance.listen())
        fail(QStringLiteral("cannot listen on %1").arg(instance.serverPath()));

    UserDefaults defaults(configDir + QStringLiteral("/settings.json"));
    // The theme setting decides; a test's desktop has no preference of its own.
    FakeColorScheme desktop;
    Appearance appearance(defaults, desktop);
    Appearance::install(&appearance);
    LanguageSwitcher language;
    language.activate(AppLanguages::code(AppLanguages::current(defaults)));
    DesignSystem::installLanguage(&language);

    TestClock clock;
    FileKeyStore keys(dataDir + QStringLiteral("/vault.key"));
    VaultStore store(dataDir, keys, defaults, clock);
    if (parser.isSet(QStringLiteral("seed")))
        writeSeed(parser.value(QStringLiteral("seed")), keys, store.vaultFilePath());
    FakeAuthenticator authenticator;
    authenticator.setAnswer(approve == QLatin1String("allow"));
    AppLock lock(defaults, clock, authenticator);
    Toaster toaster;
    Clipboard clipboard(*QGuiApplication::clipboard(), defaults, Clock::system(), std::make_unique<BootClockTimer>());
    GuiMainWindowHost windowHost;
    AppRouter router(AppRouter::Services{toaster, clipboard, lock, store, windowHost, language,
                                         [] { return std::make_unique<BootClockTimer>(); }, arguments});
    // Nobody listens at a test host: the suggestion panel stays silent.
    FakeSystemSounds sounds;
    SuggestionPanel panel(SuggestionPanel::Services{defaults, sounds}, std::make_unique<BootClockTimer>());
    panel.followVault(store);

    // The agent side has a host of its own (rovudova-testhost): of the start-up's services,
    // only the global hot key, the clipboard watcher and the bare bridge (no MCP server, for the
    // agent screen's switch and cy's plain commands) take part here.
    const std::unique_ptr<HotKeyBackend> hotKeyBackend = HotKeyBackend::forThisDesktop();
    GlobalHotKey hotKey(defaults, *hotKeyBackend, [&router] { router.quickSaveFromClipboard(); });
    ClipboardWatcher clipboardWatcher(ClipboardWatcher::Services{clipboard, defaults, store, lock, panel});
    Startup startup;
    startup.setStep(Startup::Step::hotKey, [&hotKey] { hotKey.registerKey(); });
    startup.setStep(Startup::Step::clipboardWatcher, [&clipboardWatcher, &panel] {
        clipboardWatcher.setOnSuggestion(
            [&panel](const SecretSuggestion &suggestion, int total) { panel.showSuggestion(suggestion, total); });
        clipboardWatcher.startTimer();
    });
    // Cloud sync as the application runs it, on the store of this data folder's configuration.
    ck::ContainerConfig cloudConfig = ck::ContainerConfig::forFolders(QString::fromLatin1(ck::kContainerIdentifier), dataDir, defaults);
    if (!ck::readServerPassword(cloudConfig, keys))
        qWarning("no password for the cloud server's login in the key store");
    ck::Container container(ck::makeBackend(cloudConfig), cloudConfig);
    CloudAccount account(container, keys, [&lock](QString reason) { return lock.authenticate(std::move(reason)); });
    account.setSettings(&defaults);
    CloudSync sync(CloudSync::Collaborators{container, account, store, defaults, clock,
                                            [&lock] { return lock.isLocked(); },
                                            []() -> std::unique_ptr<OneShotTimer> { return std::make_unique<BootClockTimer>(); },
                                            dataDir, arguments});
    TeamService teams(TeamService::Collaborators{container, store, defaults, clock,
                                                 [&sync](const QString &joined) { return sync.fetchJoined(joined); }, [&sync] { sync.requestSyncNow(); },
                                                 [&toaster](const QString &text, const QString &icon) { toaster.show(text, icon); },
                                                 &teamShareThumbnail});
    sync.setTeamService(&teams);
    CloudShareWindow shareWindow;
    CloudShareSheet shareSheet(CloudShareSheet::inWindow(teams, toaster, clipboard, shareWindow));
    CloudShareSheet::install(&shareSheet);
    CloudTeamSheet teamSheet(teams, std::bind_front(&CloudShareSheet::present, &shareSheet));
    startup.setStep(Startup::Step::cloudSync, [&sync] { sync.start(); });
    AppServices services{defaults, lock, store, toaster, router, clipboard, language, arguments,
                         [&startup] { return startup.run(); }, nullptr, &sounds};
    services.cloudSync = &sync;
    services.cloudAccount = &account;
    services.offerDownloadedFile = [&panel](const QString &path) { panel.showDownloadedFile(path); };
    services.clipboardWatcher = &clipboardWatcher;
    services.teams = &teams;
    services.teamSheet = &teamSheet;
    services.timers = [] { return std::make_unique<BootClockTimer>(); };
    MinuteTick minuteTick(std::make_unique<BootClockTimer>());
    services.minuteTick = &minuteTick;
    clock.setMinuteTick(&minuteTick);
    UiHostAgentServices agent(dataDir, defaults, lock, store, toaster, clipboard);
    startup.setStep(Startup::Step::agentBridge, [&agent] { agent.bridge.start(); });
    // The disk of the throwaway home (the one tests/isolated.sh gives, as the application in a
    // test sees it), and the cleaner working in it with the scripted folder dialog and the
    // recording file manager; it moves into the Trash of the host's XDG_DATA_HOME.
    BootClockTimer diskTimer;
    DiskMonitor diskMonitor({defaults, clock, diskTimer, panel, DiskMonitor::storageOf(UiHostAgentServices::home())});
    DiskCleaner diskCleaner({defaults, clock, store.queries(), agent.dialogs, agent.fileManager, toaster, diskMonitor,
                             UiHostAgentServices::home()});
    DiskCleanupService cleanup(diskCleaner, agent.fileManager, defaults, nullptr);
    services.diskMonitor = &diskMonitor;
    services.cleanup = &cleanup;
    services.hotKey = &hotKey;
    services.fileManager = &agent.fileManager;
    services.composer = &agent.composer;
    services.browserExtensionFolder = Paths::browserExtensionFolder();
    std::unique_ptr<BrowserBridge> browserBridge;
    if (parser.isSet(QStringLiteral("browser-bridge"))) {
        browserBridge = std::make_unique<BrowserBridge>(
            BrowserBridge::Services{defaults, clock, lock, store, panel, sounds, toaster},
            std::make_unique<BootClockTimer>(),
            BrowserBridge::Places{dataDir + QLatin1Char('/') + QLatin1String(BrowserHostManifest::socketName),
                                  Paths::helperProgram(QLatin1String(BrowserHostManifest::relayName)),
                                  parser.value(QStringLiteral("browser-bridge"))});
        startup.setStep(Startup::Step::browserBridge, [bridge = browserBridge.get()] { bridge->start(); });
        services.browserBridge = browserBridge.get();
    }
    // The leak scanner as the application runs it, over the throwaway home: its Home folder
    // comes from `dialog-answer folder`, its notifications go nowhere.
    FakeNotificationCenter scanNotifications;
    BootClockTimer scanTimer;
    BootClockTimer scanPause;
    LeakScanner scanner(LeakScanner::Services{dataDir, UiHostAgentServices::home(), defaults, clock,
                                              agent.dialogs, scanTimer, scanPause, store, lock, panel,
                                              scanNotifications, sounds});
    services.scanner = &scanner;
    startup.setStep(Startup::Step::leakScanner, [&scanner] { scanner.startTimer(); });
    AppWindowHost windows(app, services);
    Host host(windows.mainWindow(), lock, authenticator, router, toaster, panel, store, hotKey, sync, account, clipboardWatcher,
              agent, teams, clock);
    // Once: a window opened again after `close` draws a first frame of its own.
    QObject::connect(&windows.mainWindow(), &MainWindow::firstFrame, &app, [ready = false]() mutable {
        if (std::exchange(ready, true))
            return;
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    });
    QObject::connect(&windows.mainWindow(), &MainWindow::closed, &app, [&host] {
        if (!host.keepsRunning())
            QCoreApplication::quit();
    });

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input, &pending, &host] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                host.command(line);
        }
    });

    QObject::connect(&instance, &SingleInstance::forwarded, &app, [&router](const ForwardedStart &start) {
        if (const Result<LaunchRequest> forwarded = LaunchRequest::parse(start.arguments))
            forwarded->apply(router, start.input, true);
    });

    if (!windows.mainWindow().open())
        fail(QStringLiteral("the window cannot be built"));
    launch->apply(router, std::nullopt, false);
    return app.exec();
}
