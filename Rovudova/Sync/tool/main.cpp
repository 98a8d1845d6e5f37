// rovudova-cloud: users and device bindings of the embedded cloud store, for tools and tests.
//
//   rovudova-cloud --db FILE create-user [--given G] [--family F] [--email E] [--phone P]
//   rovudova-cloud --db FILE sign-in DEVICE USER | sign-in --data-dir DIR USER
//   rovudova-cloud --db FILE sign-out DEVICE
//   rovudova-cloud --db FILE delete-zone USER ZONE
//   rovudova-cloud --db FILE dump
//   rovudova-cloud --server CONNINFO [--password-stdin | --password-file FILE]
//                  init | create-user LOGIN [--given G] [--family F] [--email E] [--phone P]
//                  | delete-user LOGIN | set NAME VALUE | dump
//     (the server store, for its operator: CONNINFO is a libpq connection string without a
//     password, which other users could read in the arguments; the password comes from
//     standard input or a file. A server reached over TCP needs verified TLS.)
//   rovudova-cloud account --data-dir DIR --config-dir DIR status | sign-in | enter-code
//     (the account service's commands, built from Rovudova/Sync/tool)
//
// Every failure is one line on standard error and exit status 1. Nothing here prints a field value.

#include "Cloud/CloudAdmin.h"
#include "Cloud/Container.h"
#include "Cloud/PostgresBackend.h"
#include "Support/Paths.h"
#include "Sync/tool/AccountCommand.h"
#include "Sync/tool/ToolOutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

constexpr char kUsage[] =
    "cách dùng: rovudova-cloud --db FILE LỆNH\n"
    "  create-user [--given TÊN] [--family HỌ] [--email E] [--phone SĐT]\n"
    "  sign-in DEVICE USER | sign-in --data-dir THƯ_MỤC USER\n"
    "  sign-out DEVICE\n"
    "  delete-zone USER ZONE\n"
    "  dump\n"
    "rovudova-cloud --server CONNINFO [--password-stdin | --password-file TỆP] LỆNH\n"
    "  init\n"
    "  create-user LOGIN [--given TÊN] [--family HỌ] [--email E] [--phone SĐT]\n"
    "  delete-user LOGIN\n"
    "  set TÊN GIÁ_TRỊ   (lock_timeout, statement_timeout, idle_in_transaction_session_timeout,\n"
    "                     record_bytes, page_bytes, zone_bytes, lookups_per_minute)\n"
    "  dump\n"
    "rovudova-cloud account --data-dir THƯ_MỤC --config-dir THƯ_MỤC status | sign-in | enter-code\n";

using ToolOutput::fail;
using ToolOutput::print;

QString describe(const ck::CloudError &error)
{
    switch (error.code()) {
    case ck::ErrorCode::ServiceUnavailable: return QStringLiteral("không mở được kho");
    case ck::ErrorCode::NetworkUnavailable: return QStringLiteral("không kết nối được máy chủ");
    case ck::ErrorCode::NotAuthenticated: return QStringLiteral("máy chủ từ chối đăng nhập");
    case ck::ErrorCode::BadContainer: return QStringLiteral("kho do một phiên bản mới hơn tạo ra");
    case ck::ErrorCode::ZoneBusy: return QStringLiteral("kho đang bận, hãy thử lại");
    case ck::ErrorCode::UnknownItem: return QStringLiteral("không có người dùng hay thiết bị này");
    case ck::ErrorCode::ZoneNotFound: return QStringLiteral("người dùng không có vùng này");
    case ck::ErrorCode::InvalidArguments: return QStringLiteral("dữ liệu không hợp lệ (%1)").arg(QString::fromUtf8(error.what()));
    default: return QString::fromUtf8(error.what());
    }
}

// Takes "--name VALUE" out of `args`; none when absent. `missing` is set when no value follows.
std::optional<QString> takeOption(QStringList &args, const QString &name, bool &missing)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= args.size()) {
        missing = true;
        return std::nullopt;
    }
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

ck::UserInfo takeUserInfo(QStringList &args, bool &missing)
{
    ck::UserInfo info;
    info.givenName = takeOption(args, QStringLiteral("--given"), missing).value_or(QString());
    info.familyName = takeOption(args, QStringLiteral("--family"), missing).value_or(QString());
    info.email = takeOption(args, QStringLiteral("--email"), missing).value_or(QString());
    info.phone = takeOption(args, QStringLiteral("--phone"), missing).value_or(QString());
    return info;
}

// The operator's password: one line of standard input or of a file, never an argument.
std::optional<QString> readPassword(QStringList &args, bool &missing, QString &problem)
{
    const std::optional<QString> file = takeOption(args, QStringLiteral("--password-file"), missing);
    const bool fromInput = args.removeAll(QStringLiteral("--password-stdin")) > 0;
    if (file && fromInput) {
        problem = QStringLiteral("chỉ một trong --password-stdin và --password-file");
        return std::nullopt;
    }
    if (fromInput) {
        QTextStream in(stdin);
        return in.readLine();
    }
    if (file) {
        QFile source(*file);
        if (!source.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("không đọc được %1").arg(*file);
            return std::nullopt;
        }
        return QString::fromUtf8(source.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    }
    return QString();
}

// The server store's operator commands, over the operator's own connection.
int runServer(const QString &conninfo, QStringList args)
{
    bool missing = false;
    QString problem;
    const std::optional<QMap<QString, QString>> options = ck::ServerAddress::parseConninfo(conninfo);
    if (!options)
        return fail(QStringLiteral("không đọc được CONNINFO"));
    if (options->contains(QStringLiteral("password")))
        return fail(QStringLiteral("mật khẩu không được nằm trong tham số (người khác đọc được): dùng --password-stdin"
                                   " hoặc --password-file"));
    std::optional<QString> password = readPassword(args, missing, problem);
    if (!password)
        return fail(problem);
    if (missing || args.isEmpty())
        return fail(QStringLiteral("thiếu lệnh hoặc giá trị sau một tuỳ chọn"));
    const QString command = args.takeFirst();
    ck::ServerAddress address;
    address.conninfo = conninfo;
    address.password = *password;
    password->fill(QLatin1Char(' '));
    ck::PostgresBackend server(address);
    if (command == QLatin1String("init")) {
        if (!args.isEmpty())
            return fail(QStringLiteral("init không nhận tham số"));
        server.install();
        return 0;
    }
    if (command == QLatin1String("create-user")) {
        ck::UserInfo info = takeUserInfo(args, missing);
        if (missing)
            return fail(QStringLiteral("thiếu giá trị sau một tuỳ chọn"));
        if (args.size() != 1)
            return fail(QStringLiteral("cần đúng một LOGIN"));
        info.login = args.first();
        // Checked here too, so a bad login never reaches the server.
        if (!QRegularExpression(QStringLiteral("^[a-z][a-z0-9_]{2,62}$")).match(info.login).hasMatch())
            return fail(QStringLiteral("LOGIN gồm 3–63 chữ thường, số hoặc _, bắt đầu bằng một chữ"));
        // Only the verifier travels: the password reaches neither the server nor its logs.
        const QString password = ck::PostgresBackend::randomPassword();
        info.passwordVerifier = ck::PostgresBackend::scramVerifier(password);
        const QString name = server.createUser(info);
        print(stdout, name + QLatin1Char('\n') + password + QLatin1Char('\n'));
        return 0;
    }
    if (command == QLatin1String("delete-user")) {
        if (args.size() != 1)
            return fail(QStringLiteral("cần đúng một LOGIN"));
        server.deleteLogin(args.first());
        return 0;
    }
    if (command == QLatin1String("set")) {
        if (args.size() != 2)
            return fail(QStringLiteral("cần TÊN và GIÁ_TRỊ"));
        server.setSetting(args.at(0), args.at(1));
        return 0;
    }
    if (command == QLatin1String("dump")) {
        if (!args.isEmpty())
            return fail(QStringLiteral("dump không nhận tham số"));
        print(stdout, ck::CloudAdmin::formatDump(server.dump()));
        return 0;
    }
    return fail(QStringLiteral("không có lệnh %1").arg(command));
}

int run(QStringList args)
{
    if (!args.isEmpty() && args.first() == QLatin1String("account"))
        return runAccountCommand(args.mid(1), describe);
    bool missing = false;
    const std::optional<QString> conninfo = takeOption(args, QStringLiteral("--server"), missing);
    if (conninfo) {
        if (conninfo->isEmpty() || args.isEmpty()) {
            print(stderr, QString::fromUtf8(kUsage));
            return 1;
        }
        return runServer(*conninfo, std::move(args));
    }
    const std::optional<QString> db = takeOption(args, QStringLiteral("--db"), missing);
    if (missing || !db || db->isEmpty() || args.isEmpty()) {
        print(stderr, QString::fromUtf8(kUsage));
        return 1;
    }
    const QString command = args.takeFirst();
    ck::CloudAdmin admin = ck::CloudAdmin::forFile(*db);

    if (command == QLatin1String("create-user")) {
        const ck::UserInfo info = takeUserInfo(args, missing);
        if (missing)
            return fail(QStringLiteral("thiếu giá trị sau một tuỳ chọn"));
        if (!args.isEmpty())
            return fail(QStringLiteral("không hiểu: %1").arg(args.join(QLatin1Char(' '))));
        print(stdout, admin.createUser(info) + QLatin1Char('\n'));
        return 0;
    }
    if (command == QLatin1String("sign-in")) {
        const std::optional<QString> dataDir = takeOption(args, QStringLiteral("--data-dir"), missing);
        if (missing)
            return fail(QStringLiteral("thiếu thư mục sau --data-dir"));
        QString device;
        if (dataDir) {
            if (args.size() != 1)
                return fail(QStringLiteral("cần đúng một USER"));
            // A folder whose application never ran yet is made as the application makes it,
            // so that it can be bound before its first start.
            device = ck::ContainerConfig::deviceIDForDataFolder(Paths::ensurePrivateFolder(*dataDir));
            if (device.isEmpty())
                return fail(QStringLiteral("không đọc hay tạo được tệp cloud-device trong %1").arg(*dataDir));
        } else {
            if (args.size() != 2)
                return fail(QStringLiteral("cần DEVICE và USER"));
            device = args.takeFirst();
        }
        admin.signIn(device, args.first());
        return 0;
    }
    if (command == QLatin1String("sign-out")) {
        if (args.size() != 1)
            return fail(QStringLiteral("cần đúng một DEVICE"));
        admin.signOut(args.first());
        return 0;
    }
    if (command == QLatin1String("delete-zone")) {
        if (args.size() != 2)
            return fail(QStringLiteral("cần USER và ZONE"));
        admin.deleteZone(args.at(0), args.at(1));
        return 0;
    }
    if (command == QLatin1String("dump")) {
        if (!args.isEmpty())
            return fail(QStringLiteral("dump không nhận tham số"));
        print(stdout, ck::CloudAdmin::formatDump(admin.dump()));
        return 0;
    }
    return fail(QStringLiteral("không có lệnh %1").arg(command));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    try {
        return run(std::move(args));
    } catch (const ck::CloudError &error) {
        return fail(describe(error));
    }
}
