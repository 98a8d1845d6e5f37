#pragma once

#include "Cloud/CloudAdmin.h"
#include "Cloud/Container.h"
#include "Cloud/FaultyBackend.h"

#include <QEventLoop>
#include <QHash>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Several users and devices on one store, for tests.
namespace ck::testing {

using BackendFactory = std::function<std::shared_ptr<CloudBackend>()>;

class CloudSim {
public:
    static constexpr std::chrono::milliseconds kPollInterval{10};

    // The embedded store in `folder`.
    explicit CloudSim(const QString &folder);
    // Any store: the factory gives a new connection to the same store on each call.
    explicit CloudSim(BackendFactory factory);
    ~CloudSim();

    // The device `label` of `user`, signed in, with its own connection and the user's account
    // secret (its key published); users and devices are made on first mention. The sim owns it.
    Container &device(const QString &user, const QString &label);
    // The fixed account secret of a user of the sim.
    static QByteArray accountSecret(const QString &user);
    // The user's record name (made on first mention).
    QString userRecordName(const QString &user);
    void signOut(Container &device);
    void signIn(Container &device, const QString &user);
    // Shared by every device of the sim.
    CloudFaults &faults() { return *m_faults; }
    CloudAdmin &admin() { return *m_admin; }
    // A new connection to the store, without faults.
    std::shared_ptr<CloudBackend> connect() { return m_factory(); }

private:
    BackendFactory m_factory;
    std::shared_ptr<CloudFaults> m_faults = std::make_shared<CloudFaults>();
    std::optional<CloudAdmin> m_admin;
    QHash<QString, QString> m_users;
    QHash<QString, Container *> m_devices;
    std::vector<std::unique_ptr<Container>> m_containers;
};

namespace detail {
template <typename T>
QCoro::Task<> runInto(QCoro::Task<T> task, std::optional<T> *value, std::exception_ptr *error, bool *done,
                      QEventLoop *loop)
{
    try {
        value->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
inline QCoro::Task<> runInto(QCoro::Task<> task, std::exception_ptr *error, bool *done, QEventLoop *loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
} // namespace detail

// Runs a task to its end in a local event loop and gives its result; rethrows what it threw.
template <typename T>
T wait(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QCoro::Task<> runner = detail::runInto(std::move(task), &value, &error, &done, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void wait(QCoro::Task<> task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    QCoro::Task<> runner = detail::runInto(std::move(task), &error, &done, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

} // namespace ck::testing
