#pragma once

#include "Cloud/CloudTypes.h"
#include "Model/Team.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>

class QJSEngine;
class QQmlEngine;
class QQuickWindow;
class Clipboard;
class CloudShareWindow;
class TeamService;
class Toaster;

// The sharing sheet of a team's share. The desktop has no sharing service for our shares, so
// present() opens a dialog of our own (CloudShareDialog, in a window of its own in the
// application): a contact (e-mail or phone) invited as manager or member, and the share's link
// to copy or send by e-mail. An invitation looks the person up, adds them to the presented
// share, saves it and hands the saved share to the handler of the latest present(); a failure
// shows a toast and calls nothing. Main thread only.
//
// QML (singleton `CloudShareSheet` of the module Rovudova.Sync): presented, teamName, link,
// busy, lastInvited; invite(contact, asManager), copyLink(), sendEmail(), close().
class CloudShareSheet final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool presented READ isPresented NOTIFY presentedChanged)
    Q_PROPERTY(QString teamName READ teamName NOTIFY shareChanged)
    Q_PROPERTY(QString link READ link NOTIFY shareChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    // The contact of the latest invitation that went through in this presentation; empty
    // before one.
    Q_PROPERTY(QString lastInvited READ lastInvited NOTIFY lastInvitedChanged)
public:
    using OnSaved = std::function<void(ck::SharePtr)>;

    struct Services {
        TeamService &teams;
        Toaster &toaster;
        // Copies a text that holds no secret.
        std::function<void(const QString &text)> copyText;
        // Hands a link to the desktop (the mail program for "mailto:"); tests record it.
        std::function<bool(const QUrl &link)> openLink;
        // Brings the dialog up; none where a view of the test's shows it.
        std::function<void()> show = {};
        // Takes the dialog away.
        std::function<void()> hide = {};
    };

    explicit CloudShareSheet(Services services, QObject *parent = nullptr);
    ~CloudShareSheet() override;

    // The application's services: the team service, toaster and clipboard given, links to the
    // desktop, the dialog in `window`. They must outlive the sheet.
    static Services inWindow(TeamService &teams, Toaster &toaster, Clipboard &clipboard, CloudShareWindow &window);
    // The sheet QML's singleton is: the program installs it before QML first uses it (not
    // owned; a sheet uninstalls itself as it goes).
    static void install(CloudShareSheet *sheet);
    static CloudShareSheet *create(QQmlEngine *, QJSEngine *);

    // Shows the dialog for `share`; `onSaved` replaces the handler of any earlier present.
    void present(ck::SharePtr share, OnSaved onSaved);

    bool isPresented() const { return m_presented; }
    QString teamName() const;
    QString link() const;
    bool isBusy() const { return m_busy; }
    QString lastInvited() const { return m_lastInvited; }
    ck::SharePtr share() const { return m_share; }

    Q_INVOKABLE void invite(const QString &contact, bool asManager);
    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void sendEmail();
    Q_INVOKABLE void close();

    // The "mailto:" link "Gửi qua email" opens for a team's link.
    static QUrl mailLink(const QString &teamName, const QString &link);

Q_SIGNALS:
    void presentedChanged();
    void shareChanged();
    void busyChanged();
    void lastInvitedChanged();
    // An invitation went through (the dialog clears its field).
    void invited();

private:
    QCoro::Task<> runInvite(ck::SharePtr share, QString contact, bool asManager);
    void setBusy(bool busy);

    Services m_services;
    ck::SharePtr m_share;
    OnSaved m_onSaved;
    bool m_presented = false;
    bool m_busy = false;
    QString m_lastInvited;
};

// The dialog's window in the application: made with an engine of its own at the first
// present and kept, raised at each.
class CloudShareWindow final {
public:
    CloudShareWindow();
    ~CloudShareWindow();
    void show();
    void hide();

private:
    std::unique_ptr<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
};
