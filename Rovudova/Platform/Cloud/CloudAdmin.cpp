/*
 * Gives an administration tool direct access to a cloud store: each call goes straight to the
 * backend on the calling thread, and an error thrown there reaches the caller unchanged. The
 * backend is held by shared pointer and closed by the destructor. dump() reads the state of the
 * store, and formatDump() turns such a state into text without touching the store again.
 */
#include "CloudAdmin.h"

#include "SqliteBackend.h"

namespace ck {

CloudAdmin::CloudAdmin(std::shared_ptr<CloudBackend> backend) : m_backend(std::move(backend)) {}

CloudAdmin CloudAdmin::forFile(const QString &path) { return CloudAdmin(std::make_shared<SqliteBackend>(path)); }

// Closes the connection on the destroying thread, which the backend requires to be the thread that
// made the calls.
CloudAdmin::~CloudAdmin()
{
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

// One line per item, with records indented under their zone; a deleted zone may print as `zone
// _ab/Vault seq=12 deleted`.
QString CloudAdmin::formatDump(const StoreDump &d)
{
    QString out;
    const auto line = [&out](const QString &text) { out += text + QLatin1Char('\n'); };
    line(QStringLiteral("seq %1").arg(d.seq));
    for (const StoreDump::User &u : d.users) {
        QString text = QStringLiteral("user %1 given=\"%2\" family=\"%3\"").arg(u.name, u.givenName, u.familyName);
        if (!u.email.isEmpty())
            text += QStringLiteral(" email=%1").arg(u.email);
        if (!u.phone.isEmpty())
            text += QStringLiteral(" phone=%1").arg(u.phone);
        line(text);
    }
    // A signed-out device has no user name and shows a dash instead.
    for (const StoreDump::Device &dev : d.devices)
        line(QStringLiteral("device %1 label=\"%2\" user=%3")
                 .arg(dev.deviceID, dev.label, dev.userName.isEmpty() ? QStringLiteral("-") : dev.userName));
    for (const StoreDump::Zone &z : d.zones) {
        line(QStringLiteral("zone %1/%2 seq=%3%4").arg(z.owner, z.zoneName).arg(z.seq).arg(z.deleted ? QStringLiteral(" deleted") : QString()));
        for (const StoreDump::RecordEntry &r : z.records)
            line(QStringLiteral("  record %1 type=%2 tag=%3%4")
                     .arg(r.recordName, r.recordType, r.changeTag, r.deleted ? QStringLiteral(" deleted") : QString()));
    }
    return out;
}

} // namespace ck
