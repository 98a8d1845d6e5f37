/*
 * Turns a notification click into navigation, and tracks whether a notification server answers. A
 * response passes from onResponded() through read(), which extracts two optional texts, to
 * handleResponse(), which drives the router and the panel. NotificationStatus separately asks the
 * center for its capabilities and signals only when the result changes.
 */
#include "App/NotificationHandler.h"

#include "App/AppRouter.h"
#include "Suggestions/SuggestionPanel.h"
#include "Vault/VaultQueries.h"

NotificationHandler::NotificationHandler(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

void NotificationHandler::attach(NotificationCenter &center)
{
    // The unique connection refuses a duplicate, so one click is never handled twice for the same
    // center.
    connect(&center, &NotificationCenter::responded, this, &NotificationHandler::onResponded, Qt::UniqueConnection);
}

std::pair<std::optional<QString>, std::optional<QString>> NotificationHandler::read(const QVariantMap &userInfo)
{
    const auto textAt = [&userInfo](const char *key) -> std::optional<QString> {
        const QVariant value = userInfo.value(QLatin1String(key));
        // An exact type check, since toString() would turn the number 5 into "5"; a missing key
        // fails it too.
        if (value.metaType() != QMetaType::fromType<QString>())
            return std::nullopt;
        return value.toString();
    };
    return {textAt("suggestion"), textAt("open")};
}

void NotificationHandler::onResponded(const NotificationResponse &response)
{
    // The button is not looked at: a click on the body and on "Lưu ngay" do the same.
    const auto [suggestion, open] = read(response.userInfo);
    handleResponse(suggestion, open);
}

void NotificationHandler::handleResponse(const std::optional<QString> &suggestion, const std::optional<QString> &open)
{
    m_services.router.showMainWindow();
    if (suggestion) {
        // Newest first; the user may have saved or dismissed it since the notification came.
        for (const SecretSuggestion &offered : m_services.vault.suggestions()) {
            if (offered.id() == *suggestion) {
                m_services.router.setQuickSave(QuickSaveRequest::withSuggestion(offered));
                // Leaves "open" unread; a suggestion that is no longer offered falls through to
                // it.
                return;
            }
        }
    }
    if (open == QLatin1String("safety")) {
        m_services.panel.hide();
        m_services.router.setOpenTab(CYTab::safety);
    }
}

NotificationStatus::NotificationStatus(NotificationCenter &center, QObject *parent)
    : QObject(parent)
    , m_center(center)
{
}

QCoro::Task<> NotificationStatus::refresh()
{
    const std::optional<QStringList> capabilities = co_await m_center.capabilities();
    // An empty list still counts as an answer; only an absent one means denied.
    setDenied(!capabilities.has_value());
}

void NotificationStatus::setDenied(bool denied)
{
    if (m_denied == denied)
        return;
    m_denied = denied;
    Q_EMIT deniedChanged();
}
