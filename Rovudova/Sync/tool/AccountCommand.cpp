// rovudova-cloud account --data-dir DIR --config-dir DIR status | sign-in | enter-code
//
// The account of an application's folders, as the application sees it: DIR of --data-dir is
// its data folder (device file, embedded store unless ROVUDOVA_CLOUD_DB names one), DIR of
// --config-dir its configuration folder (settings, key file). The recovery code comes from
// standard input, never from the arguments, which other users can read. No command makes a
// code: a code exports the key, so only the application makes one, behind its lock.

#include "Sync/tool/AccountCommand.h"

#include "Cloud/Container.h"
#include "Platform/KeyStore/FileKeyStore.h"
#include "Platform/KeyStore/SecretServiceKeyStore.h"
#include "Platform/KeyStore/VaultKeyStore.h"
#include "Support/UserDefaults.h"
#include "Sync/CloudAccount.h"

#include "Sync/tool/ToolOutput.h"

#include <QTextStream>

#include <QCoroTask>

#include <optional>

namespace {

using ToolOutput::fail;
using ToolOutput::print;

QCoro::Task<bool> refuse(QString) { co_return false; }

// The store's failure, if any: QCoro::waitFor cannot carry an exception out of a task.
QCoro::Task<std::optional<ck::CloudError>> attempt(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const ck::CloudError &error) {
        co_return error;
    }
    co_return std::nullopt;
}

QString keyLine(const CloudAccount &account)
{
    switch (account.keyState()) {
    case CloudAccount::KeyState::ready: return QStringLiteral("key ready");
    case CloudAccount::KeyState::waitingForCode: return QStringLiteral("waiting for a recovery code");
    case CloudAccount::KeyState::noKey: break;
    }
    return QStringLiteral("no key");
}

int printStatus(const CloudAccount &account)
{
    if (!account.signedIn()) {
        print(stdout, QStringLiteral("signed out\n"));
        return 0;
    }
    print(stdout, QStringLiteral("account: %1 <%2>\n%3\n").arg(account.accountName(), account.accountEmail(), keyLine(account)));
    if (!account.lastError().isEmpty())
        print(stderr, QStringLiteral("rovudova-cloud: the key store: ") + account.lastError() + QLatin1Char('\n'));
    return 0;
}

} // namespace

int runAccountCommand(QStringList args, const std::function<QString(const ck::CloudError &)> &describe)
{
    const auto take = [&args](const QString &name) -> std::optional<QString> {
        const qsizetype at = args.indexOf(name);
        if (at < 0 || at + 1 >= args.size())
            return std::nullopt;
        const QString value = args.at(at + 1);
        args.remove(at, 2);
        return value;
    };
    const std::optional<QString> dataDir = take(QStringLiteral("--data-dir"));
    const std::optional<QString> configDir = take(QStringLiteral("--config-dir"));
    const std::optional<QString> host = take(QStringLiteral("--host"));
    const std::optional<QString> port = take(QStringLiteral("--port"));
    const std::optional<QString> database = take(QStringLiteral("--database"));
    const std::optional<QString> ca = take(QStringLiteral("--ca"));
    const std::optional<QString> login = take(QStringLiteral("--login"));
    if (!dataDir || !configDir || dataDir->isEmpty() || configDir->isEmpty() || args.size() != 1)
        return fail(QStringLiteral("cách dùng: rovudova-cloud account --data-dir THƯ_MỤC --config-dir THƯ_MỤC"
                                   " status | sign-in | enter-code | sign-out"
                                   " | sign-in-server --host MÁY --port CỔNG --database CSDL --ca TỆP --login TÊN"));
    const QString command = args.first();
    if (command != QLatin1String("status") && command != QLatin1String("sign-in") && command != QLatin1String("enter-code")
        && command != QLatin1String("sign-in-server") && command != QLatin1String("sign-out"))
        return fail(QStringLiteral("không có lệnh account %1").arg(command));
    const bool toServer = command == QLatin1String("sign-in-server");
    bool portOk = true;
    const int portNumber = port ? port->toInt(&portOk) : 5432;
    if (toServer && (!host || !database || !login || !portOk || (!ca && !ck::ServerAddress::onlySocketFolders(*host))))
        return fail(QStringLiteral("sign-in-server cần --host, --database, --login, --ca (trừ khi mọi máy là một thư mục socket)"
                                   " và --port là một số"));

    UserDefaults settings(*configDir + QStringLiteral("/settings.json"));
    ck::ContainerConfig config =
        ck::ContainerConfig::forFolders(QString::fromLatin1(ck::kContainerIdentifier), *dataDir, settings);
    if (config.deviceID.isEmpty())
        return fail(QStringLiteral("không đọc hay tạo được tệp cloud-device trong %1").arg(*dataDir));
    SecretServiceKeyStore secretService;
    FileKeyStore keyFile(*configDir + QStringLiteral("/vault.key"));
    VaultKeyStore keys(secretService, keyFile, settings);
    // Without its password a server answers that nobody is signed in, which `status` reports.
    ck::readServerPassword(config, keys);
    std::shared_ptr<ck::CloudBackend> backend = ck::makeBackend(config);
    if (!backend)
        return fail(QStringLiteral("kho \"%1\" chưa dùng được").arg(config.backend));
    ck::Container container(std::move(backend), config);
    CloudAccount account(container, keys, &refuse);
    account.setSettings(&settings);

    if (toServer || command == QLatin1String("sign-out")) {
        Result<void> done;
        if (toServer) {
            // The password from standard input, never from the arguments, which other users can read.
            QTextStream in(stdin);
            QString password = in.readLine();
            done = QCoro::waitFor(account.signInToServer(*host, portNumber, *database, ca.value_or(QString()), *login, password));
            password.fill(QLatin1Char(' '));
        } else {
            done = QCoro::waitFor(account.signOut());
        }
        if (!done)
            return fail(done.errorMessage());
        return printStatus(account);
    }

    const std::optional<ck::CloudError> failed = QCoro::waitFor(
        attempt(command == QLatin1String("sign-in") ? account.ensureAccount() : account.refresh()));
    if (failed)
        return fail(describe(*failed));
    if (command != QLatin1String("enter-code"))
        return printStatus(account);
    if (!account.signedIn())
        return fail(QStringLiteral("máy này chưa đăng nhập tài khoản đám mây"));
    QTextStream in(stdin);
    QString typed = in.readLine();
    const Result<void> entered = QCoro::waitFor(account.enterRecoveryCode(typed));
    typed.fill(QLatin1Char(' '));
    if (!entered)
        return fail(entered.errorMessage());
    return printStatus(account);
}
