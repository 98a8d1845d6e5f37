/*
 * Builds the application's desktop notifications and passes them to the NotificationCenter, in
 * some cases beside or in place of a toast. Posting is started without being awaited, so callers
 * go on at once. ToastNotifier works by itself once constructed, driven by the toaster's change
 * signal.
 */
#include "App/AppNotifications.h"

#include "App/NotificationHandler.h"
#include "Core/Toaster.h"
#include "Support/Async.h"
#include "Support/Localization.h"
#include "Support/Logging.h"

namespace AppNotifications {

void registerCategories(NotificationCenter &center)
{
    center.setCategories({NotificationCategory{
        QString::fromLatin1(suggestionCategory),
        {NotificationAction{QString::fromLatin1(saveSuggestionAction), Tr::tr("Lưu ngay")}}}});
}

void postTeamNotification(NotificationCenter &center, Toaster &toaster, bool applicationActive, const QString &teamName,
                          const QString &teamID, const QString &body)
{
    NotificationRequest request;
    request.summary = Tr::text("Nhóm %@", teamName);
    request.body = body;
    // Carried with the notification so that a click can be routed to the right team.
    request.userInfo = {{QStringLiteral("open"), QStringLiteral("teams")}, {QStringLiteral("team"), teamID}};
    Async::start(center.post(std::move(request)));
    if (applicationActive)
        toaster.show(Tr::text("%@: %@", teamName, body), QStringLiteral("person.2.fill"));
}

QCoro::Task<> checkNotifications(NotificationCenter &center, NotificationStatus &status)
{
    const std::optional<QStringList> capabilities = co_await center.capabilities();
    // An empty capability list still counts as granted; only a missing answer means refused.
    const bool granted = capabilities.has_value();
    // The status in the numbers the log has always used: 2 allowed, 1 refused.
    qCInfo(lcClipboard).noquote() << QStringLiteral("notifications granted=%1 status=%2")
                                         .arg(granted ? QStringLiteral("true") : QStringLiteral("false"))
                                         .arg(granted ? 2 : 1);
    co_await status.refresh();
}

} // namespace AppNotifications

ToastNotifier::ToastNotifier(Toaster &toaster, NotificationCenter &center, std::function<bool()> mainWindowVisible,
                             QObject *parent)
    : QObject(parent)
    , m_toaster(toaster)
    , m_center(center)
    , m_mainWindowVisible(std::move(mainWindowVisible))
{
    // The toaster and the centre are held by reference and must outlive this object, and the
    // callback must be callable. It is asked again at each change, so the answer fits the moment
    // the toast appears.
    connect(&m_toaster, &Toaster::currentChanged, this, [this] {
        // The signal also comes when a toast goes away, which must not post anything.
        if (!m_toaster.isShowing() || m_mainWindowVisible())
            return;
        NotificationRequest request;
        request.summary = m_toaster.current().text;
        request.sound = NotificationSound::none;
        request.transient = true;
        Async::start(m_center.post(std::move(request)));
    });
}
