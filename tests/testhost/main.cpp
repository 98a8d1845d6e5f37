// rovudova-testhost: the application's agent side without its windows, for end-to-end tests.
//
//   rovudova-testhost --data-dir DIR --socket PATH --approve allow|deny [--seed FILE]
//
// Runs the vault store on DIR (its key in DIR/vault.key, its settings in DIR/settings.json,
// which a test may write beforehand), an unlocked application lock whose authenticator
// answers every approval as --approve says, and the agent bridge with its MCP server on PATH.
// --seed adds the secrets of a JSON array of {"name", "envName", "value", "fields": [{"label",
// "envName", "value", "isSecret"}]} before it listens. Prints "ready" on a line once listening; ends on
// SIGTERM or at the end of its standard input. After "ready", prints "asked: <caller name>:
// <key names>" for every approval it is asked for, so that tests can count the prompts. Built
// for tests only, never installed.

#include "AgentBridge.h"
#include "AppLock.h"
#include "Async.h"
#include "BootClockTimer.h"
#include "Clock.h"
#include "FakeAuthenticator.h"
#include "FakeSystemSounds.h"
#include "FileKeyStore.h"
#include "MCPServer.h"
#include "ProcFsProcessTable.h"
#include "ProcessHardening.h"
#include "SaveDialog.h"
#include "SingleInstance.h"
#include "SuggestionPanel.h"
#include "TerminationSignals.h"
#include "Toaster.h"
#include "UserDefaults.h"
#include "VaultStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Nobody sits at a test host: every save dialog is cancelled.
class NoSaveDialog final : public SaveDialog {
public:
    QCoro::Task<std::optional<QString>> chooseFile(SaveDialogRequest) override { co_return std::nullopt; }
};

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "rovudova-testhost: %s\n", qPrintable(message));
    std::exit(1);
}

QList<Secret> readSeed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read the seed file %1").arg(path));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isArray())
        fail(QStringLiteral("the seed file is no JSON array: %1").arg(error.errorString()));
    QList<Secret> secrets;
    for (const QJsonValue &entry : document.array()) {
        const QJsonObject object = entry.toObject();
        Secret secret;
        secret.id = QUuid::createUuid();
        secret.name = object.value(QLatin1String("name")).toString();
        secret.envName = object.value(QLatin1String("envName")).toString();
        secret.value = object.value(QLatin1String("value")).toString();
        if (object.contains(QLatin1String("fields"))) {
            QList<SecretField> fields;
            for (const QJsonValue &fieldEntry : object.value(QLatin1String("fields")).toArray()) {
                const QJsonObject field = fieldEntry.toObject();
                fields.append(SecretField{QUuid::createUuid(), field.value(QLatin1String("label")).toString(),
                                          field.value(QLatin1String("envName")).toString(),
                                          field.value(QLatin1String("value")).toString(),
                                          field.value(QLatin1String("isSecret")).toBool(true)});
            }
            secret.fields = fields;
        }
        secrets.append(secret);
    }
    return secrets;
}

QCoro::Task<> startServing(VaultStore &store, AgentBridge &bridge, QList<Secret> seed)
{
    if (!co_await store.load())
        fail(QStringLiteral("the vault cannot be loaded: %1").arg(store.loadErrorText()));
    for (const Secret &secret : std::as_const(seed)) {
        if (!store.add(secret))
            fail(QStringLiteral("cannot add the seed secret %1").arg(secret.name));
    }
    bridge.start();
    if (!bridge.isRunning())
        fail(QStringLiteral("the agent socket cannot be opened: %1").arg(bridge.lastErrorText()));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    ProcessHardening::apply();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("data-dir"), QStringLiteral("vault folder"), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("socket"), QStringLiteral("agent socket"), QStringLiteral("PATH")});
    parser.addOption({QStringLiteral("approve"), QStringLiteral("allow or deny"), QStringLiteral("ANSWER")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("secrets to add"), QStringLiteral("FILE")});
    parser.process(app);
    const QString dataDir = parser.value(QStringLiteral("data-dir"));
    const QString socketPath = parser.value(QStringLiteral("socket"));
    const QString approve = parser.value(QStringLiteral("approve"));
    if (dataDir.isEmpty() || socketPath.isEmpty() || (approve != QLatin1String("allow") && approve != QLatin1String("deny")))
        fail(QStringLiteral("usage: rovudova-testhost --data-dir DIR --socket PATH --approve allow|deny [--seed FILE]"));
    if (!QDir().mkpath(dataDir))
        fail(QStringLiteral("cannot make %1").arg(dataDir));
    const QList<Secret> seed = parser.isSet(QStringLiteral("seed")) ? readSeed(parser.value(QStringLiteral("seed")))
                                                                     : QList<Secret>();

    SingleInstance instance(dataDir + QStringLiteral("/testhost.lock"), dataDir + QStringLiteral("/testhost.instance"));
    if (!instance.acquire())
        fail(QStringLiteral("another test host runs on %1").arg(dataDir));

    UserDefaults defaults(dataDir + QStringLiteral("/settings.json"));
    FileKeyStore keys(dataDir + QStringLiteral("/vault.key"));
    FakeAuthenticator authenticator;
    authenticator.setAnswer(approve == QLatin1String("allow"));
    AppLock lock(defaults, Clock::system(), authenticator);
    lock.setLocked(false);
    VaultStore store(dataDir, keys, defaults, Clock::system());
    Toaster toaster;
    NoSaveDialog saveDialog;
    const QString cy = QStringLiteral(CY_PROGRAM);
    AgentBridge bridge(AgentBridge::Places{socketPath, QFileInfo(cy).absolutePath(), cy, QDir::homePath(), {}},
                       AgentBridge::Services{defaults, Clock::system(), lock, store, ProcFsProcessTable::shared(),
                                             toaster, saveDialog});
    // Nobody listens at a test host either: the suggestion panel stays silent.
    FakeSystemSounds sounds;
    SuggestionPanel panel(SuggestionPanel::Services{defaults, sounds}, std::make_unique<BootClockTimer>());
    MCPServer mcp(MCPServer::Services{bridge, lock, store, Clock::system(), QDir::homePath(), panel});

    QObject::connect(&bridge, &AgentBridge::approvalRequested, &app, [](const QString &caller, const QStringList &names) {
        const QByteArray line = "asked: " + caller.toUtf8() + ": " + names.join(QStringLiteral(", ")).toUtf8() + "\n";
        std::fputs(line.constData(), stdout);
        std::fflush(stdout);
    });

    TerminationSignals termination({SIGTERM, SIGINT});
    QObject::connect(&termination, &TerminationSignals::received, &app, &QCoreApplication::quit);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &bridge, &AgentBridge::stop);

    Async::start(startServing(store, bridge, seed));
    return app.exec();
}
