#pragma once

#include "Model/Secret.h"
#include "Vault/SecretSuggestion.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class OneShotTimer;
class SuggestionActions;
class SystemSounds;
class UserDefaults;
class VaultStore;

// The cards, one value per kind with what its caller passed. The card's texts are made from
// these by SuggestionCards (SuggestionCards.h).

// The card of a detected key: the suggestion and how many keys were found with it.
struct SuggestionCardContent {
    SecretSuggestion suggestion;
    int total = 1;
    friend bool operator==(const SuggestionCardContent &, const SuggestionCardContent &) = default;
};

// A browser extension asks to pair; it waits for the user's answer.
struct PairingCardContent {
    QString browser;
    QString origin;
    friend bool operator==(const PairingCardContent &, const PairingCardContent &) = default;
};

// A password the browser extension generated was just stored as the item `id`.
struct PasswordSavedCardContent {
    QString host;
    QString account;
    QUuid id;
    friend bool operator==(const PasswordSavedCardContent &, const PasswordSavedCardContent &) = default;
};

// The browser extension offers a password to store, or to update `existing` with.
struct SavePasswordCardContent {
    QString host;
    QString account;
    std::optional<Secret> existing;
    // The bridge's own save, run when the user accepts. Cards compare by this action's identity.
    std::shared_ptr<const std::function<void()>> accept;
    friend bool operator==(const SavePasswordCardContent &, const SavePasswordCardContent &) = default;
};

// The user copied a link that invites into a team.
struct TeamInviteCardContent {
    QUrl link;
    friend bool operator==(const TeamInviteCardContent &, const TeamInviteCardContent &) = default;
};

// The home file system is nearly full: `available` bytes are left.
struct DiskLowCardContent {
    qint64 available = 0;
    friend bool operator==(const DiskLowCardContent &, const DiskLowCardContent &) = default;
};

// A key was saved from a downloaded file that still lies at `path`.
struct DownloadedFileCardContent {
    QString path;
    // The last component of the path.
    QString fileName() const;
    friend bool operator==(const DownloadedFileCardContent &, const DownloadedFileCardContent &) = default;
};

// The leak scanner found stored keys in the open: their names and where they were seen.
struct ExposureCardContent {
    QStringList names;
    QStringList sources;
    friend bool operator==(const ExposureCardContent &, const ExposureCardContent &) = default;
};

// One card of the panel.
using PanelCard = std::variant<SuggestionCardContent, PairingCardContent, PasswordSavedCardContent,
                               SavePasswordCardContent, TeamInviteCardContent, DiskLowCardContent,
                               DownloadedFileCardContent, ExposureCardContent>;

// The buttons every card has: the filled one, the plain one, and the × in its corner.
enum class CardButton { primary, secondary, close };

// The floating panel through which the watchers, the bridges and the agent tools ask the user
// something while the main window may be closed or behind others. It shows exactly one card
// at a time: a new card replaces the one on screen at once and starts its own time, most
// cards hide by themselves after a fixed time, and some come with a short sound while the
// setting "suggestSound" is on.
//
// Except a card that waits for the user's decision on something only it holds (the pairing,
// which a browser extension waits for, and an offer to save a password the user typed): it is
// never replaced. A newcomer waits behind it and comes on screen, with its own sound and time,
// when the card on screen goes; a pairing goes before the card on screen, which comes back
// after it. At most `maxWaiting` cards wait; one more, or one just like a waiting card, is
// dropped, so a page or program that floods the panel cannot push the user's answer away.
//
// Every show operation takes the same steps: cancel the pending automatic hiding, play the
// card's sound, put the card on screen, then schedule its own hiding. The automatic hiding
// runs on a clock that keeps counting while the computer is suspended. What each kind of
// card gets is its Policy.
//
// A button of the card ends it (the panel hides first, then the action runs through the
// SuggestionActions installed), except the pairing card's, which only answer the browser
// bridge: the bridge hides the panel when its wait ends.
//
// This is the panel's logic; the window that draws the card (SuggestionWindow) follows
// visible, card() and presented(). Main thread only.
class SuggestionPanel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
public:
    static constexpr const char *soundKey = "suggestSound";
    static constexpr bool soundDefault = true;
    static constexpr std::chrono::seconds suggestionLifetime{12};
    static constexpr qsizetype maxWaiting = 3;

    // How a kind of card is shown: the time after which it hides by itself (none: it stays
    // until something hides it) and the sounds tried in order while "suggestSound" is on.
    struct Policy {
        std::optional<std::chrono::seconds> lifetime;
        QStringList sounds;
        friend bool operator==(const Policy &, const Policy &) = default;
    };
    static Policy policy(const PanelCard &card);

    // The collaborators; they must outlive the panel.
    struct Services {
        UserDefaults &defaults;
        SystemSounds &sounds;
    };

    // `hideTimer` runs the automatic hiding; the panel owns it.
    SuggestionPanel(Services services, std::unique_ptr<OneShotTimer> hideTimer, QObject *parent = nullptr);
    ~SuggestionPanel() override;

    // What the cards' buttons reach (not owned; it must outlive the panel or be replaced).
    // Without it a button only hides the card.
    void setActions(SuggestionActions *actions) { m_actions = actions; }

    // The card of one detected key, with the number of keys found with it (the agent tool
    // save_key passes 1). Plays "Glass", else "Ping"; hides after 12 s.
    void showSuggestion(const SecretSuggestion &suggestion, int total);
    // The browser bridge asks whether the extension at `origin` may pair. No sound (the bridge
    // plays its own) and no automatic hiding: the bridge hides the card when its wait ends.
    void showPairing(const QString &browser, const QString &origin);
    // A generated password was stored as the item `id`; 12 s, silent.
    void showPasswordSaved(const QString &host, const QString &account, const QUuid &id);
    // Offers to store a password, or to update `existing` with it; `accept` is the bridge's
    // save. 30 s, "Glass".
    void showSavePassword(const QString &host, const QString &account, const std::optional<Secret> &existing,
                          std::function<void()> accept);
    // A copied team invitation link; 30 s, "Glass".
    void showTeamInvite(const QUrl &link);
    // The disk is nearly full; 30 s, "Funk".
    void showDiskLow(qint64 available);
    // Offers to move the downloaded file a key was saved from to the trash; 30 s, silent.
    void showDownloadedFile(const QString &path);
    // Stored keys were seen in the open; 60 s and never a sound.
    void showExposure(const QStringList &names, const QStringList &sources);

    // Cancels the pending automatic hiding and takes the card off screen; a card that waits
    // comes on screen in its place. Before any card was shown it only cancels.
    Q_INVOKABLE void hide();
    // The key cards whose question is answered elsewhere (`settled`: the value was saved from
    // the main window, say) go: the one on screen hides as by hide(), waiting ones are dropped.
    void withdrawSuggestions(const std::function<bool(const SecretSuggestion &)> &settled);
    // From now on, a key card goes once its value is stored in `store` (which must outlive
    // the panel), however it was saved.
    void followVault(const VaultStore &store);

    // A button of the card on screen. Ignored while the panel is hidden (a click that lands
    // during the fade-out answers a card the user no longer has).
    void press(CardButton button);

    // The pairing card's answer, handed to the bridge's waiting pairing. Does not hide.
    void answerPairing(bool answer);
    // "Rotate ngay" and "Dọn dẹp": hides, then the Safety tab in the main window.
    void openSafety();
    // "Chuyển vào Thùng rác": hides, moves the file to the trash, and says how that went.
    void trashDownloadedFile(const QString &path, const QString &fileName);

    // The extension id shown for a browser origin: its last non-empty piece between "/",
    // else the origin itself.
    static QString originExtensionID(const QString &origin);

    bool isVisible() const { return m_visible; }
    // The card on screen, or while hidden the one shown last; none before the first.
    const std::optional<PanelCard> &card() const { return m_card; }
    bool isHidePending() const;
    // The cards waiting behind the one on screen, the next first.
    const QList<PanelCard> &waiting() const { return m_waiting; }
    // Whether the card holds the screen until the user or its owner ends it.
    static bool awaitsDecision(const PanelCard &card);

Q_SIGNALS:
    void visibleChanged(bool visible);
    // A card was put on screen, replacing whatever card was there, hidden or not: the window
    // places itself at the top right again and fades the new card in.
    void presented();

private:
    // Puts the card on screen, or behind the card that holds it.
    void show(PanelCard card);
    // The steps common to every show operation.
    void put(PanelCard card);
    void playFirstAvailable(const QStringList &names);
    void present(PanelCard card);
    void autoHide(std::chrono::seconds lifetime);
    void setVisible(bool visible);

    Services m_services;
    std::unique_ptr<OneShotTimer> m_hideTimer;
    SuggestionActions *m_actions = nullptr;
    std::optional<PanelCard> m_card;
    QList<PanelCard> m_waiting;
    bool m_visible = false;
};

// What the cards' buttons reach beyond the panel: the main window and its router, the toasts,
// the vault store, and the services that own a card's question (the team service, the
// Downloads watcher, the browser bridge). The panel hides before it calls them, as each card
// says. The application's implementation is AppSuggestionActions.
class SuggestionActions {
public:
    virtual ~SuggestionActions() = default;
    // The main window in front with the vault tab and the item selected.
    virtual void openSecret(const QUuid &id) = 0;
    // Deletes the item (the saved password undone).
    virtual void deleteSecret(const QUuid &id) = 0;
    // The main window in front with the editor in quick-save mode, filled from the suggestion.
    virtual void quickSave(const SecretSuggestion &suggestion) = 0;
    // The value is never suggested again.
    virtual void dismissSuggestion(const SecretSuggestion &suggestion) = 0;
    // The main window in front, then the team joined through the team service.
    virtual void joinTeam(const QUrl &link) = 0;
    // The main window in front with the Safety tab.
    virtual void openSafety() = 0;
    // Moves the file to the trash; false when it could not be.
    virtual bool trash(const QString &path) = 0;
    virtual void toast(const QString &text, const QString &icon) = 0;
    // Resumes the bridge's waiting pairing, if one waits, and forgets it.
    virtual void answerPairing(bool answer) = 0;
};
