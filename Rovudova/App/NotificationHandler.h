#pragma once

#include "Platform/Notifications/NotificationCenter.h"

#include <QObject>

#include <optional>
#include <utility>

class AppRouter;
class SuggestionPanel;
class VaultQueries;

// What a click on one of the application's notifications does. Only the notification's user
// info counts, never which button was clicked: "suggestion" (a suggestion's short
// fingerprint) opens the quick-save editor with that suggestion while it is still offered;
// otherwise "open" = "safety" hides the suggestion panel and opens the Safety tab. Every click
// brings the main window forward. How a notification shows is the notification server's
// business: there is nothing to decide while the application is in front.
class NotificationHandler final : public QObject {
    Q_OBJECT
public:
    struct Services {
        AppRouter &router;
        const VaultQueries &vault;
        SuggestionPanel &panel;
    };

    // The services must outlive the handler.
    explicit NotificationHandler(Services services, QObject *parent = nullptr);

    // Answers the clicks of `center` from now on; attaching again changes nothing.
    void attach(NotificationCenter &center);

    // The values of "suggestion" and "open" when they are texts.
    static std::pair<std::optional<QString>, std::optional<QString>> read(const QVariantMap &userInfo);

    void handleResponse(const std::optional<QString> &suggestion, const std::optional<QString> &open);

private Q_SLOTS:
    void onResponded(const NotificationResponse &response);

private:
    Services m_services;
};

// Whether notifications will be seen. No desktop asks the user for a permission, so `denied`
// means that no notification server answered at the last refresh(). The desktop's own
// settings cannot be opened from here: canOpenSettings stays false and the settings screen
// shows no button for it.
class NotificationStatus final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool denied READ denied NOTIFY deniedChanged)
    Q_PROPERTY(bool canOpenSettings READ canOpenSettings CONSTANT)
public:
    explicit NotificationStatus(NotificationCenter &center, QObject *parent = nullptr);

    bool denied() const { return m_denied; }
    bool canOpenSettings() const { return false; }

    // Asks the server; once per start, at the end of the start-up.
    QCoro::Task<> refresh();
    // Nothing to open on this platform.
    Q_INVOKABLE void openSettings() {}

Q_SIGNALS:
    void deniedChanged();

private:
    void setDenied(bool denied);

    NotificationCenter &m_center;
    bool m_denied = false;
};
