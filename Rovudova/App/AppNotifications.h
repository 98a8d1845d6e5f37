#pragma once

#include "Platform/Notifications/NotificationCenter.h"

#include <QObject>

#include <functional>

class NotificationStatus;
class Toaster;

// The application's own notifications: the suggestion category and its button, the team
// notices, and toasts that would go unseen.
namespace AppNotifications {

inline constexpr const char *suggestionCategory = "SUGGESTION";
inline constexpr const char *saveSuggestionAction = "SAVE_SUGGESTION";

// Replaces the centre's categories with the one of suggestions ("Lưu ngay", in the chosen
// language at the time of the call).
void registerCategories(NotificationCenter &center);

// Another member changed a team's keys: a notification that opens the application when
// clicked ("open" = "teams", "team" = its identity), and a toast too while the application
// is active. Failures are only logged.
void postTeamNotification(NotificationCenter &center, Toaster &toaster, bool applicationActive, const QString &teamName,
                          const QString &teamID, const QString &body);

// The start-up's last step: whether a notification server answers (no desktop asks for a
// permission, so a server that answers counts as granted), logged, then `status` refreshed.
QCoro::Task<> checkNotifications(NotificationCenter &center, NotificationStatus &status);

} // namespace AppNotifications

// A toast shown while no main window is visible would be seen by nobody: it goes to the
// desktop as a transient notification instead, silent and with no buttons.
class ToastNotifier final : public QObject {
    Q_OBJECT
public:
    // `mainWindowVisible` tells whether a main window is on screen now.
    ToastNotifier(Toaster &toaster, NotificationCenter &center, std::function<bool()> mainWindowVisible,
                  QObject *parent = nullptr);

private:
    Toaster &m_toaster;
    NotificationCenter &m_center;
    std::function<bool()> m_mainWindowVisible;
};
