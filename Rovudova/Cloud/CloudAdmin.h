#pragma once

#include "Cloud/CloudBackend.h"

#include <memory>

namespace ck {

// Users and device bindings for tools and tests, straight on a store of its own connection.
// Calls are synchronous on the caller's thread and throw CloudError.
class CloudAdmin {
public:
    explicit CloudAdmin(std::shared_ptr<CloudBackend> backend);
    // The embedded store at `path`.
    static CloudAdmin forFile(const QString &path);
    ~CloudAdmin();
    CloudAdmin(CloudAdmin &&) = default;

    // The new user's record name. E-mail and phone must not belong to another user.
    QString createUser(const UserInfo &user);
    // Binds the device to the user, unbinding it from any other.
    void signIn(const QString &device, const QString &userName, const QString &label = {});
    void signOut(const QString &device);
    // As the user wiping the application's data: every device of the account sees the zone go.
    void deleteZone(const QString &userName, const QString &zoneName);
    StoreDump dump();

    // Users, devices, zones, shares (title and participants), record names, types and tags,
    // one per line; never a field value.
    static QString formatDump(const StoreDump &dump);

private:
    std::shared_ptr<CloudBackend> m_backend;
};

} // namespace ck
