/*
 * Decides which card is on screen, for how long and with what sound, and carries out its buttons.
 * Each public show function builds a card for show(), which either makes it wait or hands it to
 * put(); put() applies the kind's policy and presents it. The timer, the buttons and withdrawn
 * offers take a card off through hide(), which brings up the next waiting card if there is one.
 * m_card keeps the last card after hiding, so m_visible must be checked along with it.
 */
#include "Suggestions/SuggestionPanel.h"

#include "Platform/Sound/SystemSounds.h"
#include "Platform/Timer/OneShotTimer.h"
#include "Support/Localization.h"
#include "Support/Overloaded.h"
#include "Support/UserDefaults.h"
#include "Vault/VaultStore.h"


using namespace std::chrono_literals;

namespace {

const QString glass = QStringLiteral("Glass");

} // namespace

QString DownloadedFileCardContent::fileName() const
{
    // SectionSkipEmpty ignores a trailing slash: "/home/me/key.json" and "/home/me/key.json/" both
    // give "key.json".
    return path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
}

SuggestionPanel::SuggestionPanel(Services services, std::unique_ptr<OneShotTimer> hideTimer, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_hideTimer(std::move(hideTimer))
{
    connect(m_hideTimer.get(), &OneShotTimer::timeout, this, &SuggestionPanel::hide);
}

SuggestionPanel::~SuggestionPanel() = default;

// How long a kind stays up and what it plays. Without a lifetime no timer hides the card. The
// sounds are alternatives in order of preference, and an empty list is silent.
SuggestionPanel::Policy SuggestionPanel::policy(const PanelCard &card)
{
    return std::visit(Overloaded{
                          [](const SuggestionCardContent &) {
                              return Policy{suggestionLifetime, {glass, QStringLiteral("Ping")}};
                          },
                          // The bridge has played its own sound, and waits for an answer.
                          [](const PairingCardContent &) { return Policy{std::nullopt, {}}; },
                          [](const PasswordSavedCardContent &) { return Policy{12s, {}}; },
                          [](const SavePasswordCardContent &) { return Policy{30s, {glass}}; },
                          [](const TeamInviteCardContent &) { return Policy{30s, {glass}}; },
                          [](const DiskLowCardContent &) { return Policy{30s, {QStringLiteral("Funk")}}; },
                          [](const DownloadedFileCardContent &) { return Policy{30s, {}}; },
                          // Leaked keys are not announced aloud, whatever the setting.
                          [](const ExposureCardContent &) { return Policy{60s, {}}; },
                      },
                      card);
}

void SuggestionPanel::showSuggestion(const SecretSuggestion &suggestion, int total)
{
    show(SuggestionCardContent{suggestion, total});
}

void SuggestionPanel::showPairing(const QString &browser, const QString &origin)
{
    show(PairingCardContent{browser, origin});
}

void SuggestionPanel::showPasswordSaved(const QString &host, const QString &account, const QUuid &id)
{
    show(PasswordSavedCardContent{host, account, id});
}

void SuggestionPanel::showSavePassword(const QString &host, const QString &account,
                                       const std::optional<Secret> &existing, std::function<void()> accept)
{
    // Copies of the card share one callable, so the copy press() works on still holds it after the
    // card has left the panel.
    show(SavePasswordCardContent{host, account, existing,
                                 std::make_shared<const std::function<void()>>(std::move(accept))});
}

void SuggestionPanel::showTeamInvite(const QUrl &link)
{
    show(TeamInviteCardContent{link});
}

void SuggestionPanel::showDiskLow(qint64 available)
{
    show(DiskLowCardContent{available});
}

void SuggestionPanel::showDownloadedFile(const QString &path)
{
    show(DownloadedFileCardContent{path});
}

void SuggestionPanel::showExposure(const QStringList &names, const QStringList &sources)
{
    show(ExposureCardContent{names, sources});
}

// While a card of these kinds is visible, show() makes newcomers other than a pairing wait. Any
// other card on screen gives way at once and is not kept.
bool SuggestionPanel::awaitsDecision(const PanelCard &card)
{
    return std::holds_alternative<PairingCardContent>(card) || std::holds_alternative<SavePasswordCardContent>(card);
}

void SuggestionPanel::show(PanelCard card)
{
    // With a save-password card on screen, a disk card joins the end of the queue, while a pairing
    // card takes the screen and sends the save-password card to the front. Once the pairing is
    // hidden, the save-password card returns through put() with a new 30 seconds.
    if (m_visible && m_card && awaitsDecision(*m_card)) {
        if (std::holds_alternative<PairingCardContent>(card)) {
            // The bridge waits for this answer above all: the card on screen comes back after.
            m_waiting.prepend(*m_card);
        } else {
            // A newcomer is dropped when the queue is full or an equal card is already on screen
            // or waiting.
            if (m_waiting.size() < maxWaiting && *m_card != card && !m_waiting.contains(card))
                m_waiting.append(std::move(card));
            return;
        }
    }
    put(std::move(card));
}

void SuggestionPanel::put(PanelCard card)
{
    const Policy rule = policy(card);
    // The card on screen may have been about to hide itself: the new one keeps its own time.
    m_hideTimer->stop();
    // The sound starts before the card appears.
    if (!rule.sounds.isEmpty() && m_services.defaults.boolOrDefault(QLatin1String(soundKey), soundDefault))
        playFirstAvailable(rule.sounds);
    present(std::move(card));
    if (rule.lifetime)
        autoHide(*rule.lifetime);
}

void SuggestionPanel::playFirstAvailable(const QStringList &names)
{
    for (const QString &name : names) {
        // Stops at the first name that plays: a detected key tries "Glass", then "Ping" if that
        // fails.
        if (m_services.sounds.play(name))
            return;
    }
}

void SuggestionPanel::present(PanelCard card)
{
    m_card = std::move(card);
    setVisible(true);
    // Needed beside setVisible(), which stays silent when a card replaces a visible one.
    Q_EMIT presented();
}

void SuggestionPanel::autoHide(std::chrono::seconds lifetime)
{
    m_hideTimer->start(lifetime);
}

void SuggestionPanel::hide()
{
    m_hideTimer->stop();
    if (!m_waiting.isEmpty()) {
        // Visibility stays true here, so listeners get presented for the next card without a
        // hidden state in between.
        put(m_waiting.takeFirst());
        return;
    }
    setVisible(false);
}

void SuggestionPanel::withdrawSuggestions(const std::function<bool(const SecretSuggestion &)> &settled)
{
    const auto answered = [&settled](const PanelCard &card) {
        const auto *offer = std::get_if<SuggestionCardContent>(&card);
        return offer && settled(offer->suggestion);
    };
    // The queue is cleaned first, because hide() brings up its first card, which could otherwise
    // be an offer already settled.
    m_waiting.removeIf(answered);
    if (m_visible && m_card && answered(*m_card))
        hide();
}

void SuggestionPanel::followVault(const VaultStore &store)
{
    // Whenever the vault's items change, offers whose value is now stored are withdrawn. The
    // connection ends when either object is destroyed.
    connect(&store, &VaultStore::itemsChanged, this, [this, &store] {
        withdrawSuggestions([&vault = store.queries()](const SecretSuggestion &offer) {
            return vault.secretWithValue(offer.detection.value).has_value();
        });
    });
}

void SuggestionPanel::press(CardButton button)
{
    if (!m_visible || !m_card)
        return;
    // The action may show another card: it works on a copy of this one.
    const PanelCard card = *m_card;
    SuggestionActions *actions = m_actions;
    const bool primary = button == CardButton::primary;
    // Hides, then runs `action` when there is something to run it with.
    auto hideThen = [this, actions](const auto &action) {
        // Hidden before the action runs, because a card shown by the action would otherwise be the
        // one that gets hidden.
        hide();
        if (actions)
            action(*actions);
    };
    std::visit(Overloaded{
                   [&](const SuggestionCardContent &c) {
                       if (primary) {
                           hideThen([&](SuggestionActions &a) { a.quickSave(c.suggestion); });
                       } else if (button == CardButton::secondary) {
                           // The suggestion goes from the store's list before the card does.
                           if (actions)
                               actions->dismissSuggestion(c.suggestion);
                           hide();
                       } else {
                           hide();
                       }
                   },
                   [&](const PairingCardContent &) { answerPairing(primary); },
                   [&](const PasswordSavedCardContent &c) {
                       if (primary)
                           hideThen([&](SuggestionActions &a) { a.openSecret(c.id); });
                       else if (button == CardButton::secondary)
                           hideThen([&](SuggestionActions &a) { a.deleteSecret(c.id); });
                       else
                           hide();
                   },
                   [&](const SavePasswordCardContent &c) {
                       // c belongs to press()'s own copy, so it stays valid when hide() replaces
                       // m_card with a waiting card. Both the pointer and the function it holds
                       // may be empty, hence the two checks.
                       hide();
                       if (primary && c.accept && *c.accept)
                           (*c.accept)();
                   },
                   [&](const TeamInviteCardContent &c) {
                       if (primary)
                           hideThen([&](SuggestionActions &a) { a.joinTeam(c.link); });
                       else
                           hide();
                   },
                   [&](const DiskLowCardContent &) { primary ? openSafety() : hide(); },
                   [&](const DownloadedFileCardContent &c) {
                       primary ? trashDownloadedFile(c.path, c.fileName()) : hide();
                   },
                   [&](const ExposureCardContent &) { primary ? openSafety() : hide(); },
               },
               card);
}

// Any button but primary counts as a refusal, close included. The card is not hidden on this path.
void SuggestionPanel::answerPairing(bool answer)
{
    if (m_actions)
        m_actions->answerPairing(answer);
}

void SuggestionPanel::openSafety()
{
    hide();
    if (m_actions)
        m_actions->openSafety();
}

void SuggestionPanel::trashDownloadedFile(const QString &path, const QString &fileName)
{
    // Hiding comes first, so the toast with the result follows the card; without m_actions the
    // file stays where it is.
    hide();
    if (!m_actions)
        return;
    if (m_actions->trash(path))
        m_actions->toast(Tr::text("Đã chuyển %@ vào Thùng rác", fileName), QStringLiteral("trash.fill"));
    else
        m_actions->toast(Tr::text("Không xoá được %@", fileName), QStringLiteral("exclamationmark.triangle.fill"));
}

QString SuggestionPanel::originExtensionID(const QString &origin)
{
    const QStringList pieces = origin.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? origin : pieces.last();
}

bool SuggestionPanel::isHidePending() const
{
    return m_hideTimer->isActive();
}

void SuggestionPanel::setVisible(bool visible)
{
    // The signal fires only on a change, so a second hide() with nothing waiting is not announced
    // again.
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged(visible);
}
