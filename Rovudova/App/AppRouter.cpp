/*
 * Holds what the main window shows (tab, quick save, selected secret, team, guide) and turns
 * links, commands and timers into changes of that state. Every entry point ends in the same few
 * setters, which ignore an equal value and otherwise store first and signal after, so a listener
 * reads the new state. Quick saves take a longer path: one is open at a time, and others wait in a
 * queue while its draft has edits. Commands that need the window call showMainWindow() before they
 * change the state.
 */
#include "App/AppRouter.h"

#include "App/AppServices.h"
#include "App/MainWindowHost.h"
#include "Core/AppLanguage.h"
#include "Core/Toaster.h"
#include "Detection/PasswordGenerator.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Timer/OneShotTimer.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QJSEngine>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The scheme and the host exactly as written in a link. QUrl lowercases both, and a link in
// capitals is not ours.
struct RawParts {
    QString scheme;
    // Stays unset when no "//" follows the colon or the host is blank; handleURL() treats both
    // like an unknown host.
    std::optional<QString> host;
};

std::optional<RawParts> rawParts(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Refuses a text with no colon as well as one that starts with it, since the scheme would be
    // empty.
    if (colon <= 0)
        return std::nullopt;
    const QString scheme = text.left(colon);
    for (qsizetype i = 0; i < scheme.size(); ++i) {
        const QChar c = scheme.at(i);
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        const bool other = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-')
            || c == QLatin1Char('.');
        // Digits, "+", "-" and "." are allowed only after the first character, which must be an
        // ASCII letter.
        if (!letter && (i == 0 || !other))
            return std::nullopt;
    }
    RawParts parts{scheme, std::nullopt};
    const QStringView rest = QStringView(text).mid(colon + 1);
    if (!rest.startsWith(QLatin1String("//")))
        return parts;
    QStringView authority = rest.mid(2);
    for (qsizetype i = 0; i < authority.size(); ++i) {
        const QChar c = authority.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
            authority = authority.left(i);
            break;
        }
    }
    // The last "@" ends the user info, so an earlier one does not cut the host short.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority = authority.mid(at + 1);
    // A bracketed IPv6 address has colons of its own, so the search for a port must not run on it.
    if (!authority.startsWith(QLatin1Char('['))) {
        const qsizetype port = authority.lastIndexOf(QLatin1Char(':'));
        if (port >= 0)
            authority = authority.left(port);
    }
    // Decoding comes last, so an escaped "@" or ":" is not taken for a separator above.
    if (!authority.isEmpty())
        parts.host = QUrl::fromPercentEncoding(authority.toUtf8());
    return parts;
}

// The first query item named exactly "value": none without one, or when it has no "="; the
// empty text for "value=". Percent escapes are decoded and a "+" stays a "+".
std::optional<QString> firstValueItem(const QUrl &url)
{
    if (!url.hasQuery())
        return std::nullopt;
    const QUrlQuery query(url);
    const QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &[name, value] : items) {
        if (name == QLatin1String("value"))
            return value.isNull() ? std::nullopt : std::optional<QString>(value);
    }
    return std::nullopt;
}

} // namespace

QuickSaveRequest QuickSaveRequest::withText(std::optional<QString> text)
{
    QuickSaveRequest request;
    request.text = std::move(text);
    return request;
}

QuickSaveRequest QuickSaveRequest::withSuggestion(SecretSuggestion suggestion)
{
    QuickSaveRequest request;
    request.suggestion = std::move(suggestion);
    return request;
}

AppRouter::AppRouter(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // tabs() builds its list anew at each call, so readers must be told to fetch it again when the
    // language changes.
    connect(&m_services.language, &LanguageSwitcher::languageChanged, this, &AppRouter::tabsChanged);
}

AppRouter::~AppRouter() = default;

AppRouter *AppRouter::create(QQmlEngine *, QJSEngine *)
{
    AppRouter *router = &AppServices::current().router;
    // The router belongs to AppServices; without this the QML engine could take ownership and
    // delete it.
    QJSEngine::setObjectOwnership(router, QJSEngine::CppOwnership);
    return router;
}

void AppRouter::setOpenTab(std::optional<CYTab> tab)
{
    if (tab == m_openTab)
        return;
    m_openTab = tab;
    Q_EMIT openTabChanged();
}

// Opens, replaces or closes the quick save. A request that arrives over an edited draft is queued;
// over an untouched one it replaces what is open. An empty request closes the current one and
// brings up the oldest waiting: with A open and B, C queued, closing A shows B and leaves C.
void AppRouter::setQuickSave(std::optional<QuickSaveRequest> request)
{
    if (request == m_quickSave)
        return;
    // Closing has no request, so it passes this test even with an edited draft; otherwise the
    // editor could not be closed.
    if (request && m_quickSave && m_draftEdited) {
        // What the user typed is never thrown away by a link, a second start or the hot key.
        if (m_queuedQuickSaves.size() >= maxQueuedQuickSaves) {
            qCWarning(lcApp) << "too many quick saves waiting: the newest is dropped";
            return;
        }
        m_queuedQuickSaves.append(std::move(*request));
        m_services.toaster.show(Tr::tr("Lưu nhanh mới sẽ mở khi bạn lưu hoặc đóng bản đang nhập"),
                                QStringLiteral("hourglass"));
        return;
    }
    // The next request starts with an unedited draft, so the flag must not carry over from the
    // last one.
    m_draftEdited = false;
    if (!request && !m_queuedQuickSaves.isEmpty())
        request = m_queuedQuickSaves.takeFirst();
    m_quickSave = std::move(request);
    Q_EMIT quickSaveChanged();
}

// There is a single waiting slot and a single timer: a second call before the timeout replaces the
// first request.
void AppRouter::setQuickSaveAfter(QuickSaveRequest request, std::chrono::milliseconds delay)
{
    if (!m_quickSaveTimer) {
        m_quickSaveTimer = m_services.makeTimer();
        connect(m_quickSaveTimer.get(), &OneShotTimer::timeout, this, [this] {
            // The slot is emptied before the request is handed on, so one request is delivered
            // once and a listener may already schedule another.
            if (std::optional<QuickSaveRequest> waiting = std::exchange(m_waitingQuickSave, std::nullopt))
                setQuickSave(std::move(*waiting));
        });
    }
    m_waitingQuickSave = std::move(request);
    m_quickSaveTimer->start(delay);
}

void AppRouter::setShowGuideAfter(std::chrono::milliseconds delay)
{
    if (!m_guideTimer) {
        m_guideTimer = m_services.makeTimer();
        connect(m_guideTimer.get(), &OneShotTimer::timeout, this, [this] { setShowGuide(true); });
    }
    m_guideTimer->start(delay);
}

bool AppRouter::isGuideWaiting() const { return m_guideTimer && m_guideTimer->isActive(); }

void AppRouter::setSelectedSecret(std::optional<QUuid> id)
{
    if (id == m_selectedSecret)
        return;
    m_selectedSecret = id;
    Q_EMIT selectedSecretChanged();
}

void AppRouter::setShowGuide(bool show)
{
    if (show == m_showGuide)
        return;
    m_showGuide = show;
    Q_EMIT showGuideChanged();
}

void AppRouter::setOpenTeam(std::optional<QString> teamID)
{
    if (teamID == m_openTeam)
        return;
    m_openTeam = std::move(teamID);
    Q_EMIT openTeamChanged();
}

QVariantList AppRouter::tabs() const
{
    QVariantList list;
    for (const CYTab tab : CYTabs::all()) {
        list.append(QVariantMap{
            {QStringLiteral("value"), CYTabs::rawValue(tab)},
            {QStringLiteral("title"), CYTabs::title(tab)},
            {QStringLiteral("icon"), CYTabs::icon(tab, false)},
            {QStringLiteral("selectedIcon"), CYTabs::icon(tab, true)},
        });
    }
    return list;
}

CYTab AppRouter::launchTab() const { return CYTabs::launchTab(m_services.arguments); }

QVariant AppRouter::quickSaveOrNull() const
{
    // Gives QML a real null; an invalid QVariant would arrive there as undefined.
    return m_quickSave ? QVariant::fromValue(*m_quickSave) : QVariant::fromValue(nullptr);
}

QString AppRouter::selectedSecretText() const
{
    return m_selectedSecret ? m_selectedSecret->toString(QUuid::WithoutBraces) : QString();
}

void AppRouter::setSelectedSecretText(const QString &id)
{
    // QUuid turns a malformed or empty text into the null id, which clears the selection instead
    // of selecting something unknown.
    const QUuid uuid(id);
    setSelectedSecret(uuid.isNull() ? std::nullopt : std::optional<QUuid>(uuid));
}

void AppRouter::setOpenTeamText(const QString &id)
{
    setOpenTeam(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

void AppRouter::requestQuickSave(const QVariant &text)
{
    // QML's undefined arrives as an invalid variant and its null as Nullptr; both open the editor
    // with no text. Other values are converted to a string.
    const bool none = !text.isValid() || text.isNull() || text.metaType().id() == QMetaType::Nullptr;
    setQuickSave(QuickSaveRequest::withText(none ? std::nullopt : std::optional<QString>(text.toString())));
}

void AppRouter::handleURL(const QString &text)
{
    const std::optional<RawParts> parts = rawParts(text);
    if (!parts || parts->scheme != QLatin1String("rovudova"))
        return;
    const QString host = parts->host.value_or(QString());
    if (host == QLatin1String("save") || host == QLatin1String("new")) {
        // A link that strict parsing rejects still opens the editor, just without a text.
        const QUrl url(text, QUrl::StrictMode);
        setQuickSave(QuickSaveRequest::withText(url.isValid() ? firstValueItem(url) : std::nullopt));
    } else if (host == QLatin1String("safety")) {
        setOpenTab(CYTab::safety);
    } else if (host == QLatin1String("agent")) {
        setOpenTab(CYTab::agent);
    } else if (host == QLatin1String("teams")) {
        setOpenTab(CYTab::teams);
    } else {
        setOpenTab(CYTab::vault);
    }
}

QCoro::Task<> AppRouter::joinTeam(QCoro::Task<Result<Team>> accept)
{
    // The router may be destroyed during either wait, so this guard is checked after each co_await
    // before a member is touched.
    QPointer<AppRouter> self(this);
    const Result<Team> joined = co_await accept;
    if (!self)
        co_return;
    // Done for a failure too, so the error toast appears over the teams screen.
    setOpenTab(CYTab::teams);
    if (!joined) {
        m_services.toaster.show(joined.errorMessage(), QStringLiteral("exclamationmark.triangle.fill"));
        co_return;
    }
    // The teams screen is on its way first; the team opens once it is there.
    std::unique_ptr<OneShotTimer> pause = m_services.makeTimer();
    pause->start(300ms);
    co_await qCoro(pause.get(), &OneShotTimer::timeout);
    if (!self)
        co_return;
    setOpenTeam(joined->id());
    m_services.toaster.show(Tr::text("Đã vào nhóm %@", joined->name), QStringLiteral("person.2.fill"));
}

void AppRouter::quickSaveFromClipboard()
{
    // Read before the window is raised, so the editor gets what the clipboard held when the
    // command came.
    const std::optional<QString> text = m_services.clipboard.text();
    showMainWindow();
    setQuickSave(QuickSaveRequest::withText(text));
}

void AppRouter::generatePasswordCommand()
{
    // Fixed here, whatever the generator panel last used.
    const PasswordGenerator::Options options{.length = 20, .digits = true, .symbols = true, .avoidAmbiguous = true};
    const QString password = PasswordGenerator::generate(options);
    // The same password goes to the clipboard and to the editor, so it can be pasted even if the
    // entry is never saved.
    m_services.clipboard.copy(password);
    showMainWindow();
    setQuickSave(QuickSaveRequest::withText(password));
}

void AppRouter::lockNow()
{
    m_services.lock.lockNow();
    // Also when unlocking is not required: the decrypted vault leaves memory all the same.
    m_services.store.unload();
}

void AppRouter::showMainWindow()
{
    // Every route back to the window (the tray, a link, a later start, the hot key, a
    // notification, the suggestion panel) comes through here: the lock judges the time away
    // before the window shows a thing, also where the desktop keeps the focus from it.
    m_services.lock.cameBack();
    m_services.windows.activateApplication();
    // The opener is needed only when there was no main window to raise, and it may be unset.
    if (m_services.windows.raiseMainWindow())
        return;
    if (m_mainWindowOpener)
        m_mainWindowOpener();
}
