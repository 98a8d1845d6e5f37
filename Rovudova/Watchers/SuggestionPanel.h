#pragma once

#include "SecretSuggestion.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

class OneShotTimer;
class SystemSounds;
class UserDefaults;

// The card of a detected key: the suggestion and how many keys were found with it.
struct SuggestionCardContent {
    SecretSuggestion suggestion;
    int total = 1;
    friend bool operator==(const SuggestionCardContent &, const SuggestionCardContent &) = default;
};

// One card of the panel. The other kinds of card join as their callers come.
using PanelCard = std::variant<SuggestionCardContent>;

// The floating panel through which the watchers, the bridges and the agent tools ask the user
// something while the main window may be closed or behind others. It shows exactly one card
// at a time: a new card replaces the one on screen at once and starts its own time, most
// cards hide by themselves after a fixed time, and some come with a short sound while the
// setting "suggestSound" is on.
//
// Every show operation takes the same steps: cancel the pending automatic hiding, play the
// card's sound, put the card on screen, then schedule its own hiding. The automatic hiding
// runs on a clock that keeps counting while the computer is suspended.
//
// This is the panel's logic; the window that draws the card follows visible, card() and
// presented(). Main thread only.
class SuggestionPanel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
public:
    static constexpr const char *soundKey = "suggestSound";
    static constexpr bool soundDefault = true;
    static constexpr std::chrono::seconds suggestionLifetime{12};

    // The collaborators; they must outlive the panel.
    struct Services {
        UserDefaults &defaults;
        SystemSounds &sounds;
    };

    // `hideTimer` runs the automatic hiding; the panel owns it.
    SuggestionPanel(Services services, std::unique_ptr<OneShotTimer> hideTimer, QObject *parent = nullptr);
    ~SuggestionPanel() override;

    // The application's panel over the shared settings and the bundled sounds. Made on first
    // use, never deleted.
    static SuggestionPanel &shared();

    // The card of one detected key, with the number of keys found with it (the agent tool
    // save_key passes 1). Plays "Glass", else "Ping"; hides after 12 s.
    void showSuggestion(const SecretSuggestion &suggestion, int total);

    // Cancels the pending automatic hiding and takes the card off screen. Before any card was
    // shown it only cancels.
    Q_INVOKABLE void hide();

    bool isVisible() const { return m_visible; }
    // The card on screen, or while hidden the one shown last; none before the first.
    const std::optional<PanelCard> &card() const { return m_card; }
    bool isHidePending() const;

Q_SIGNALS:
    void visibleChanged(bool visible);
    // A card was put on screen, replacing whatever card was there, hidden or not: the window
    // places itself at the top right again and fades the new card in.
    void presented();

private:
    // The steps common to every show operation. `sounds` are tried in order until one can be
    // loaded; no lifetime means the card stays until something hides it.
    void show(PanelCard card, std::optional<std::chrono::seconds> lifetime, const QStringList &sounds);
    void playFirstAvailable(const QStringList &names);
    void present(PanelCard card);
    void autoHide(std::chrono::seconds lifetime);
    void setVisible(bool visible);

    Services m_services;
    std::unique_ptr<OneShotTimer> m_hideTimer;
    std::optional<PanelCard> m_card;
    bool m_visible = false;
};
