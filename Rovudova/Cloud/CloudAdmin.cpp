/*
 * Runs administration calls on a CloudBackend and turns the store's dump into text. The calls go
 * straight through to the backend, and whatever it throws reaches the caller unchanged. They use
 * the backend without a null check, so an instance that was moved from may only be destroyed.
 * formatDump needs no backend: it works on a StoreDump, usually the one dump() gave.
 */
#include "Cloud/CloudAdmin.h"

#include "Cloud/SqliteBackend.h"

namespace ck {

CloudAdmin::CloudAdmin(std::shared_ptr<CloudBackend> backend) : m_backend(std::move(backend)) {}

CloudAdmin CloudAdmin::forFile(const QString &path) { return CloudAdmin(std::make_shared<SqliteBackend>(path)); }

CloudAdmin::~CloudAdmin()
{
    // Null after a move, when the new instance has taken over the closing. Since close() belongs
    // on the thread that made the calls, the instance should be destroyed there too.
    if (m_backend)
        m_backend->close();
}

QString CloudAdmin::createUser(const UserInfo &user) { return m_backend->createUser(user); }

void CloudAdmin::signIn(const QString &device, const QString &userName, const QString &label)
{
    m_backend->signIn(device, userName, label);
}

void CloudAdmin::signOut(const QString &device) { m_backend->signOut(device); }

void CloudAdmin::deleteZone(const QString &userName, const QString &zoneName) { m_backend->deleteZone(userName, zoneName); }

StoreDump CloudAdmin::dump() { return m_backend->dump(); }

namespace {

QString roleName(ParticipantRole role)
{
    // No default branch, so a compiler can warn when an enumerator is added; a value outside the
    // enumeration still ends at "unknown".
    switch (role) {
    case ParticipantRole::Owner: return QStringLiteral("owner");
    case ParticipantRole::PrivateUser: return QStringLiteral("privateUser");
    case ParticipantRole::Unknown: break;
    }
    return QStringLiteral("unknown");
}

QString permissionName(ParticipantPermission permission)
{
    switch (permission) {
    case ParticipantPermission::None: return QStringLiteral("none");
    case ParticipantPermission::ReadOnly: return QStringLiteral("readOnly");
    case ParticipantPermission::ReadWrite: return QStringLiteral("readWrite");
    case ParticipantPermission::Unknown: break;
    }
    return QStringLiteral("unknown");
}

QString statusName(ParticipantAcceptanceStatus status)
{
    switch (status) {
    case ParticipantAcceptanceStatus::Pending: return QStringLiteral("pending");
    case ParticipantAcceptanceStatus::Accepted: return QStringLiteral("accepted");
    case ParticipantAcceptanceStatus::Removed: return QStringLiteral("removed");
    case ParticipantAcceptanceStatus::Unknown: break;
    }
    return QStringLiteral("unknown");
}

} // namespace

// Lines follow the order of the lists in the dump. With empty lists and seq 0 the result is the
// single line "seq 0".
QString CloudAdmin::formatDump(const StoreDump &d)
{
    QString out;
    const auto line = [&out](const QString &text) { out += text + QLatin1Char('\n'); };
    line(QStringLiteral("seq %1").arg(d.seq));
    for (const StoreDump::User &u : d.users) {
        // One arg() call fills all three places at once, so a "%2" inside a name stays as it is.
        QString text = QStringLiteral("user %1 given=\"%2\" family=\"%3\"").arg(u.name, u.givenName, u.familyName);
        if (!u.email.isEmpty())
            text += QStringLiteral(" email=%1").arg(u.email);
        if (!u.phone.isEmpty())
            text += QStringLiteral(" phone=%1").arg(u.phone);
        line(text);
    }
    for (const StoreDump::Device &dev : d.devices)
        line(QStringLiteral("device %1 label=\"%2\" user=%3")
                 .arg(dev.deviceID, dev.label, dev.userName.isEmpty() ? QStringLiteral("-") : dev.userName));
    for (const StoreDump::Zone &z : d.zones) {
        // The suffix brings its own space, so a live zone's line has no trailing blank. Owner u1,
        // zone Notes, seq 7, deleted gives "zone u1/Notes seq=7 deleted".
        line(QStringLiteral("zone %1/%2 seq=%3%4").arg(z.owner, z.zoneName).arg(z.seq).arg(z.deleted ? QStringLiteral(" deleted") : QString()));
        // A title that is set but empty prints as title="", which differs from a share with no
        // title.
        if (z.shared)
            line(z.shareTitle ? QStringLiteral("  share title=\"%1\"").arg(*z.shareTitle) : QStringLiteral("  share"));
        // Outside the share test on purpose: participations that ended are listed even when no
        // share is live.
        for (const StoreDump::Participant &p : z.participants)
            line(QStringLiteral("  participant %1 given=\"%2\" family=\"%3\" role=%4 permission=%5 status=%6")
                     .arg(p.userName, p.givenName, p.familyName, roleName(p.role), permissionName(p.permission),
                          statusName(p.status)));
        for (const StoreDump::RecordEntry &r : z.records)
            line(QStringLiteral("  record %1 type=%2 tag=%3%4")
                     .arg(r.recordName, r.recordType, r.changeTag, r.deleted ? QStringLiteral(" deleted") : QString()));
    }
    return out;
}

} // namespace ck
