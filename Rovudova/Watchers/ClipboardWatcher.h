#pragma once

#include "Detection/Detection.h"
#include "Vault/SecretSuggestion.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class AppLock;
class Clipboard;
class QTimer;
class SuggestionPanel;
class UserDefaults;
class VaultStore;

// Notices keys the user copies anywhere on the desktop and offers to save them before they
// are pasted somewhere unsafe. Each change of the clipboard (the Clipboard service's change
// counter, which X11 lacks by itself) is examined once, in this order: a capture hook may
// take the text (the rotate sheet catches the new key this way), a copied team invitation
// is offered as such, and otherwise the keys detected in the text become suggestions shown
// in the suggestion panel. Content that carries a clipboard manager's marker (concealed,
// transient, auto-generated; our own copies among them) is never suggested, though the hook
// still sees it. Nothing is examined that was on the clipboard before the watcher was made.
//
// While the application is locked a change ends after the invitation step: the vault is
// never loaded behind the lock. Main thread only.
class ClipboardWatcher final : public QObject {
    Q_OBJECT
public:
    // The setting that switches suggestions (not invitations) off; on by default.
    static constexpr const char *enabledKey = "suggestFromClipboard";
    // The longest text examined, in user-perceived characters; a longer one is passed over.
    static constexpr qsizetype maxTextLength = 19999;
    // The longest trimmed text tried as an invitation link.
    static constexpr qsizetype maxInviteLength = 399;
    static constexpr double minimumConfidence = 0.75;
    // The most suggestions made of one change.
    static constexpr qsizetype maxSuggestions = 5;
    static constexpr std::chrono::milliseconds pollInterval{800};
    // Where a browser says the copied text came from, in the order tried.
    static constexpr const char *chromiumSourceType = "chromium/x-source-url";
    static constexpr const char *mozillaSourceType = "text/x-moz-url-priv";

    // The suggestion to show and how many new keys the copied text held.
    using SuggestionHandler = std::function<void(const SecretSuggestion &suggestion, int total)>;
    // The copied text and the host of the page it came from; true when the hook took it.
    using CaptureHook = std::function<bool(const QString &text, const std::optional<QString> &host)>;
    using Extractor = std::function<QList<Detection>(const QString &text, const std::optional<QString> &host)>;

    // The collaborators must outlive the watcher.
    struct Services {
        Clipboard &clipboard;
        UserDefaults &defaults;
        VaultStore &store;
        AppLock &lock;
        SuggestionPanel &panel;
        // The detection run over a copied text; tests hand in their own.
        Extractor extract = [](const QString &text, const std::optional<QString> &host) {
            return Detection::extract(text, host);
        };
    };

    explicit ClipboardWatcher(Services services, QObject *parent = nullptr);
    ~ClipboardWatcher() override;

    // Starts polling every pollInterval (a coarse timer) unless a timer runs already.
    void startTimer();
    const QTimer *timer() const { return m_timer; }

    // The change count last examined.
    qint64 lastChange() const { return m_lastChange; }
    const std::optional<QUrl> &lastInvite() const { return m_lastInvite; }

    void setOnSuggestion(SuggestionHandler handler) { m_onSuggestion = std::move(handler); }

    // Installs `hook` on behalf of `owner`, replacing any other; removeCapture takes it away
    // only while it is still that owner's, so a sheet that goes after another came leaves
    // the newer hook in place.
    void setCapture(CaptureHook hook, const QObject *owner);
    void removeCapture(const QObject *owner);
    bool hasCapture() const { return bool(m_capture); }

    // Examines the clipboard once when its change count moved. Waits only for the first load
    // of the vault; a tick that comes meanwhile is passed over.
    QCoro::Task<> poll();
    bool isPolling() const { return m_polling; }

    // The host of the page a copied text came from, from the value of one of the source
    // types (UTF-8 or UTF-16, the address on its first line); none when there is no host.
    static std::optional<QString> sourceHost(const QByteArray &data);
    // Whether a copied text (trimmed here) is a team's share link.
    static std::optional<QUrl> inviteLink(const QString &text);

private:
    QCoro::Task<> examine(qint64 change);
    // Step of the suggestions once the vault is loaded.
    void suggest(const QList<Detection> &found);

    Services m_services;
    QTimer *m_timer = nullptr;
    qint64 m_lastChange = 0;
    std::optional<QUrl> m_lastInvite;
    SuggestionHandler m_onSuggestion;
    CaptureHook m_capture;
    const QObject *m_captureOwner = nullptr;
    bool m_polling = false;
};
