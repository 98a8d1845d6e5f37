/*
 * Drives the sharing dialog: it holds the share being presented, exposes its name and link to QML,
 * and runs invitations through `TeamService` as a coroutine. `present` sets the share and handler
 * and brings the window up; `invite` works on a clone, and a successful save replaces the
 * presented share, signals QML and then queues the handler. The busy flag keeps invitations one at
 * a time. The window class creates its QML engine and window lazily and keeps both, while the
 * sheet reaches it through the functions in `Services`.
 */
#include "Sync/Share/CloudShareSheet.h"

#include "Core/Toaster.h"
#include "DesignSystem/DesignSystem.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Support/Async.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Sync/CloudErrorMessage.h"
#include "Sync/TeamService.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrlQuery>

namespace {

CloudShareSheet *s_installed = nullptr;

// Outside the coroutine: GCC 12 fails on QStringLiteral inside one.
QString failureIcon()
{
    return QStringLiteral("exclamationmark.triangle.fill");
}

} // namespace

CloudShareSheet::CloudShareSheet(Services services, QObject *parent) : QObject(parent), m_services(std::move(services)) {}

CloudShareSheet::~CloudShareSheet()
{
    // Clears the pointer just when it is still this sheet, so one installed later stays in place
    // when an older one goes.
    if (s_installed == this)
        s_installed = nullptr;
}


CloudShareSheet::Services CloudShareSheet::inWindow(TeamService &teams, Toaster &toaster, Clipboard &clipboard,
                                                    CloudShareWindow &window)
{
    // The lambdas hold references to the clipboard and window, not copies, hence the lifetime rule
    // for the sheet.
    return Services{teams,
                    toaster,
                    [&clipboard](const QString &text) { clipboard.copyPlain(text); },
                    [](const QUrl &link) { return QDesktopServices::openUrl(link); },
                    [&window] { window.show(); },
                    [&window] { window.hide(); }};
}

void CloudShareSheet::install(CloudShareSheet *sheet)
{
    s_installed = sheet;
}

CloudShareSheet *CloudShareSheet::create(QQmlEngine *, QJSEngine *)
{
    if (!s_installed)
        qFatal("CloudShareSheet: the program installs its sheet before QML uses it");
    CloudShareSheet *sheet = s_installed;
    // Without this the QML engine would treat the singleton as its own and delete an object the
    // program still owns.
    QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
    return sheet;
}

void CloudShareSheet::present(ck::SharePtr share, OnSaved onSaved)
{
    // Taken before the null check, so a call without a share still replaces the earlier handler,
    // though the dialog stays as it was.
    m_onSaved = std::move(onSaved);
    if (!share)
        return;
    m_share = std::move(share);
    Q_EMIT shareChanged();
    // The name of the last person invited belongs to the earlier presentation and must not show up
    // in this one.
    if (!m_lastInvited.isEmpty()) {
        m_lastInvited.clear();
        Q_EMIT lastInvitedChanged();
    }
    if (!m_presented) {
        m_presented = true;
        Q_EMIT presentedChanged();
    }
    if (m_services.show)
        m_services.show();
}

QString CloudShareSheet::teamName() const
{
    return m_share ? m_share->title().value_or(QString()) : QString();
}

QString CloudShareSheet::link() const
{
    if (!m_share || !m_share->url())
        return {};
    return m_share->url()->toString(QUrl::FullyEncoded);
}

void CloudShareSheet::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void CloudShareSheet::invite(const QString &contact, bool asManager)
{
    // The busy test keeps a second click from starting another invitation from the same unsaved
    // share, where neither save would know of the other's participant.
    if (!m_share || m_busy || contact.trimmed().isEmpty())
        return;
    Async::start(runInvite(m_share, contact, asManager));
}

QCoro::Task<> CloudShareSheet::runInvite(ck::SharePtr share, QString contact, bool asManager)
{
    // The sheet can be destroyed while the save is awaited; this pointer then turns null, and no
    // member may be touched after the await until it has been tested.
    const QPointer<CloudShareSheet> self(this);
    setBusy(true);
    // A copy: a failed save must not leave the person in the share shown.
    auto working = std::static_pointer_cast<ck::Share>(share->clone());
    const Team team = TeamService::teamOfShare(*working);
    ck::SharePtr saved;
    QString failure;
    try {
        saved = co_await m_services.teams.addInvitee(working, contact, asManager, team);
    } catch (...) {
        // The message is made inside the handler, where the current exception is still available;
        // `saved` stays null and marks the failure below.
        failure = cloudErrorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    setBusy(false);
    if (!saved) {
        m_services.toaster.show(failure, failureIcon());
        co_return;
    }
    // Another `present` may have replaced the share during the wait. The saved one then must not
    // overwrite it, yet the invitation did go through, so the signals and the handler still
    // follow.
    if (m_share == share) {
        m_share = saved;
        Q_EMIT shareChanged();
    }
    m_lastInvited = contact.trimmed();
    Q_EMIT lastInvitedChanged();
    Q_EMIT invited();
    // The handler of the latest present, once this turn has ended.
    QMetaObject::invokeMethod(this, [this, saved] {
        if (m_onSaved)
            m_onSaved(saved);
    }, Qt::QueuedConnection);
}

void CloudShareSheet::copyLink()
{
    const QString text = link();
    // `link` is empty when there is no share or the share has no URL, and the clipboard then keeps
    // what it had.
    if (!text.isEmpty() && m_services.copyText)
        m_services.copyText(text);
}

QUrl CloudShareSheet::mailLink(const QString &teamName, const QString &link)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), Tr::text("Lời mời vào nhóm %@ trên Rovudova", teamName));
    query.addQueryItem(QStringLiteral("body"),
                       Tr::text("Mở liên kết này trong Rovudova để vào nhóm %@:", teamName) + QLatin1Char('\n') + link);
    QUrl url(QStringLiteral("mailto:"));
    // The query is already percent-encoded, so it is set in strict mode, which takes it as it
    // stands instead of repairing it.
    url.setQuery(query.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

void CloudShareSheet::sendEmail()
{
    const QString text = link();
    if (text.isEmpty() || !m_services.openLink)
        return;
    if (!m_services.openLink(mailLink(teamName(), text)))
        m_services.toaster.show(Tr::tr("Không mở được chương trình thư"), failureIcon());
}

void CloudShareSheet::close()
{
    // The signal is sent just on a real change, but the window is told to hide either way. The
    // share and handler stay, so an invitation still under way can finish and report.
    if (m_presented) {
        m_presented = false;
        Q_EMIT presentedChanged();
    }
    if (m_services.hide)
        m_services.hide();
}

// The window

CloudShareWindow::CloudShareWindow() = default;

CloudShareWindow::~CloudShareWindow()
{
    // The body of a destructor runs before the members go, so the window is deleted while the
    // engine that its QML objects depend on still exists. Deleting null is harmless if it was
    // never made.
    delete m_window.data();
}

void CloudShareWindow::show()
{
    // The guarded pointer turns null if the window is destroyed elsewhere, and the next call then
    // builds a new one on the same engine.
    if (!m_window) {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            qCWarning(lcUi) << "no graphical session: the sharing dialog cannot be shown";
            return;
        }
        if (!m_engine) {
            m_engine = std::make_unique<QQmlEngine>();
            DesignSystem::setUpEngine(*m_engine);
        }
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Rovudova/Sync/CloudShareWindow.qml")));
        // Owned here until the root is known to be a window: a component that is not ready or has
        // another root type is cleaned up on return, and a later call tries again.
        std::unique_ptr<QObject> object(component.isReady() ? component.create() : nullptr);
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        if (!window) {
            qCWarning(lcUi) << "the sharing dialog could not be made:" << component.errorString();
            return;
        }
        object.release();
        m_window = window;
    }
    m_window->show();
    // Showing a window that is already visible does not bring it forward, so it is also raised and
    // asked to take the focus.
    m_window->raise();
    m_window->requestActivate();
}

void CloudShareWindow::hide()
{
    if (m_window)
        m_window->hide();
}
