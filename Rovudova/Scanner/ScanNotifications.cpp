#include "Scanner/ScanNotifications.h"

#include "Platform/Sound/SystemSounds.h"
#include "Support/Async.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Support/UserDefaults.h"

#include <QUuid>

namespace ScanNotifications {

namespace {

QString newIdentifier(const char *prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QVariantMap safetyUserInfo()
{
    return {{QStringLiteral("open"), QStringLiteral("safety")}};
}

// The server's id goes to the log beside our identifier, so a click can be traced to its
// scan; a missing server is already logged by the centre.
QCoro::Task<> post(NotificationCenter &center, Notice notice)
{
    const std::optional<quint32> id = co_await center.post(std::move(notice.request));
    if (id)
        qCInfo(lcScanner).noquote() << QStringLiteral("notification %1 posted as %2").arg(notice.identifier).arg(*id);
}

} // namespace

Notice exposureNotice(const QStringList &names)
{
    Notice notice;
    notice.identifier = newIdentifier("exposure-");
    notice.request.summary = Tr::tr("Key bị lộ — cần rotate");
    notice.request.body = Tr::text("%@ xuất hiện trong lịch sử AI agent / shell. Mở Rovudova để rotate.",
                                   names.mid(0, namesShown).join(QStringLiteral(", ")));
    notice.request.sound = NotificationSound::standard;
    notice.request.userInfo = safetyUserInfo();
    return notice;
}

Notice unsavedKeysNotice(qint64 count)
{
    Notice notice;
    notice.identifier = newIdentifier("unknown-");
    notice.request.summary = Tr::tr("Tìm thấy key chưa lưu");
    notice.request.body = Tr::count("%n key/token nằm trong lịch sử AI agent. Lưu vào Rovudova và rotate để an toàn.", nullptr, count);
    notice.request.sound = NotificationSound::none;
    notice.request.userInfo = safetyUserInfo();
    return notice;
}

void postExposureNotification(Services services, const QStringList &names)
{
    // The alarm is the application's own: it sounds even when no server shows the notice.
    if (services.defaults.boolOrDefault(QLatin1String(soundKey), soundDefault))
        services.sounds.play(QString::fromLatin1(exposureSound));
    Async::start(post(services.center, exposureNotice(names)));
}

void postUnsavedKeysNotification(Services services, qint64 count)
{
    Async::start(post(services.center, unsavedKeysNotice(count)));
}

} // namespace ScanNotifications
