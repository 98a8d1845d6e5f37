#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The desktop's notifications as the application uses them: categories of buttons kept here,
// posts that never replace an earlier notification, user info kept here by notification id
// (never sent anywhere), and the user's click on a notification or one of its buttons coming
// back as a response with that user info.
//
//   DBusNotificationCenter   org.freedesktop.Notifications on a bus connection it is given
//   FakeNotificationCenter   records posts, answers what a test says (no bus)
//
// Everything runs on the main thread.

// A button of a category: the identifier that comes back when it is clicked, and its title
// as shown (already in the chosen language).
struct NotificationAction {
    QString identifier;
    QString title;
    friend bool operator==(const NotificationAction &, const NotificationAction &) = default;
};

// The buttons that every notification of a category carries.
struct NotificationCategory {
    QString identifier;
    QList<NotificationAction> actions;
    friend bool operator==(const NotificationCategory &, const NotificationCategory &) = default;
};

enum class NotificationSound { standard, none };

struct NotificationRequest {
    QString summary;
    // Plain text: markup in it is shown as written.
    QString body;
    // The identifier of a registered category, or empty for none (no buttons).
    QString category;
    // Kept by the application and handed back with a response; it never leaves the process.
    QVariantMap userInfo;
    NotificationSound sound = NotificationSound::standard;
    // A message that the server shows and forgets, without keeping it in a history.
    bool transient = false;
    friend bool operator==(const NotificationRequest &, const NotificationRequest &) = default;
};

// A click: the identifier of the button, or defaultAction for the notification itself, and
// the user info of the notification clicked.
struct NotificationResponse {
    static constexpr const char *defaultAction = "default";
    QString actionIdentifier;
    QVariantMap userInfo;
    friend bool operator==(const NotificationResponse &, const NotificationResponse &) = default;
};

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Replaces every category.
    virtual void setCategories(const QList<NotificationCategory> &categories) = 0;
    virtual QList<NotificationCategory> categories() const = 0;

    // Posts a notification: its id, or none when no server took it (the reason is logged).
    // Never fails otherwise; callers that do not care drop the task (Async::start).
    virtual QCoro::Task<std::optional<quint32>> post(NotificationRequest request) = 0;

    // What the notification server says it can do ("actions", "body-markup", "sound", …), or
    // none when no server answers.
    virtual QCoro::Task<std::optional<QStringList>> capabilities() = 0;

    // The user info kept for a notification that is still shown; none once it was closed.
    virtual std::optional<QVariantMap> userInfo(quint32 id) const = 0;

Q_SIGNALS:
    // The user clicked a notification or one of its buttons.
    void responded(const NotificationResponse &response);
};
