/*
 * Runs the life of one card at a time: showSuggestion() picks the content, lifetime and sounds,
 * and show() carries them through sound, display and timed hiding. The timer's timeout and a
 * direct call both end in hide(). Visibility and card are separate state, so hiding keeps the last
 * card.
 */
#include "SuggestionPanel.h"

#include "BootClockTimer.h"
#include "BundledSounds.h"
#include "UserDefaults.h"

#include <QCoreApplication>

SuggestionPanel::SuggestionPanel(Services services, std::unique_ptr<OneShotTimer> hideTimer, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_hideTimer(std::move(hideTimer))
{
    connect(m_hideTimer.get(), &OneShotTimer::timeout, this, &SuggestionPanel::hide);
}

SuggestionPanel::~SuggestionPanel() = default;

SuggestionPanel &SuggestionPanel::shared()
{
    static SuggestionPanel *panel = new SuggestionPanel(Services{UserDefaults::shared(), BundledSounds::shared()},
                                                        std::make_unique<BootClockTimer>(),
                                                        QCoreApplication::instance());
    return *panel;
}

void SuggestionPanel::showSuggestion(const SecretSuggestion &suggestion, int total)
{
    show(SuggestionCardContent{suggestion, total}, suggestionLifetime,
         {QStringLiteral("Glass"), QStringLiteral("Ping")});
}

void SuggestionPanel::show(PanelCard card, std::optional<std::chrono::seconds> lifetime, const QStringList &sounds)
{
    // The card on screen may have been about to hide itself: the new one keeps its own time.
    m_hideTimer->stop();
    // The sound starts before the card appears.
    if (!sounds.isEmpty() && m_services.defaults.boolOrDefault(QLatin1String(soundKey), soundDefault))
        playFirstAvailable(sounds);
    // Without a lifetime the timer stays stopped, as it was left above, and the card remains until
    // hide() is called.
    present(std::move(card));
    if (lifetime)
        autoHide(*lifetime);
}

void SuggestionPanel::playFirstAvailable(const QStringList &names)
{
    // Stops at the first name that plays; if none does, the card still appears, silently.
    for (const QString &name : names) {
        if (m_services.sounds.play(name))
            return;
    }
}

void SuggestionPanel::present(PanelCard card)
{
    // Stored before either signal, so slots already read the new card. When one card replaces
    // another the panel is already visible, and presented() is the only signal that tells of it.
    m_card = std::move(card);
    setVisible(true);
    Q_EMIT presented();
}

void SuggestionPanel::autoHide(std::chrono::seconds lifetime)
{
    m_hideTimer->start(lifetime);
}

void SuggestionPanel::hide()
{
    // Also cancels the timer when the card is hidden early, so isHidePending() does not stay true
    // for a hidden card.
    m_hideTimer->stop();
    setVisible(false);
}

bool SuggestionPanel::isHidePending() const
{
    return m_hideTimer->isActive();
}

void SuggestionPanel::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged(visible);
}
