/*
 * Gives several simulated users and devices one store to share. The same factory opens the admin's
 * connection and one for each device, and the device ones are wrapped in a FaultyBackend around
 * the common m_faults, so injected faults leave the admin alone. device() registers the user,
 * signs the device ID in, builds its container and then waits until its account key is settled.
 */
#include "Cloud/CloudSim.h"

#include "Cloud/SqliteBackend.h"

#include <QCryptographicHash>
#include <QUuid>

namespace ck::testing {

CloudSim::CloudSim(const QString &folder)
    : CloudSim(BackendFactory([path = folder + QStringLiteral("/cloud.sqlite")] {
          return std::make_shared<SqliteBackend>(path);
      }))
{
}

CloudSim::CloudSim(BackendFactory factory) : m_factory(std::move(factory)) { m_admin.emplace(m_factory()); }

CloudSim::~CloudSim()
{
    // The map holds bare pointers into m_containers, so it is emptied before the containers are
    // destroyed.
    m_devices.clear();
    m_containers.clear();
}

QString CloudSim::userRecordName(const QString &user)
{
    auto it = m_users.find(user);
    if (it == m_users.end()) {
        UserInfo info;
        info.givenName = user;
        info.email = user + QStringLiteral("@sim.invalid");
        it = m_users.insert(user, m_admin->createUser(info));
    }
    return it.value();
}

Container &CloudSim::device(const QString &user, const QString &label)
{
    // User "an" with label "phone" gives "an/phone"; asking again returns the same container
    // without signing it in again.
    const QString key = user + QLatin1Char('/') + label;
    if (Container *known = m_devices.value(key))
        return *known;
    ContainerConfig config;
    config.deviceID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    config.pollInterval = kPollInterval;
    m_admin->signIn(config.deviceID, userRecordName(user), key);
    auto backend = std::make_shared<FaultyBackend>(m_factory(), m_faults);
    m_containers.push_back(std::make_unique<Container>(std::move(backend), std::move(config)));
    Container *container = m_containers.back().get();
    m_devices.insert(key, container);
    container->setAccountSecret(accountSecret(user));
    // Answered after the key was published: others can look the user up from now on.
    wait(container->accountKeyState());
    return *container;
}

QByteArray CloudSim::accountSecret(const QString &user)
{
    // Derived from the name alone, so a user's devices all get the same 32 bytes, the length
    // deriveAccountKey needs.
    return QCryptographicHash::hash("sim account secret|" + user.toUtf8(), QCryptographicHash::Sha256);
}

void CloudSim::signOut(Container &device) { m_admin->signOut(device.config().deviceID); }

void CloudSim::signIn(Container &device, const QString &user)
{
    m_admin->signIn(device.config().deviceID, userRecordName(user));
}

} // namespace ck::testing
