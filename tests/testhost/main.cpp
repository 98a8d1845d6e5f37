// rovudova-testhost: the application's agent side without its windows, for end-to-end tests.
//
//   rovudova-testhost --data-dir DIR --socket PATH --approve allow|deny [--seed FILE]
//                     [--browser-bridge SOCKET] [--pair allow|deny] [--cards accept|later] [--locked]
//
// Runs the vault store on DIR (its key in DIR/vault.key, its settings in DIR/settings.json,
// which a test may write beforehand), an unlocked application lock whose authenticator
// answers every approval as --approve says, and the agent bridge with its MCP server on PATH.
// --seed adds the secrets of a JSON array of {"name", "envName", "value", "fields": [{"label",
// "envName", "value", "isSecret"}], and optionally "kind" ("password", "apiKey", ...), "website"
// and "account"} before it listens. Prints "ready" on a line once listening; ends on
// SIGTERM or at the end of its standard input. After "ready", prints "asked: <caller name>:
// <key names>" for every approval it is asked for, so that tests can count the prompts.
//
// --browser-bridge also runs the browser bridge on the unix socket SOCKET (its settings and
// pairings in DIR/settings.json), without writing host manifests; --pair answers every pairing
// card, --cards accepts the save-password card or leaves it for later (without them they wait
// for their time-out). It then prints "request: <method> <path> <origin>" for every request
// the bridge reads, "card: <kind>" for every card shown and "toast: <text>" for every toast.
// --locked starts with the application locked; the lines "lock" and "unlock" on standard input
// switch it. --prompts prints "prompt: " and the JSON of every approval's question
// ({"reason", "details": [{"label", "text", "code", "note"}]}) before it is answered. Built for
// tests only, never installed.

#include "Agent/AgentBridge.h"
#include "Agent/MCPServer.h"
#include "App/SingleInstance.h"
#include "Core/Toaster.h"
#include "FakeAuthenticator.h"
#include "Platform/KeyStore/FileKeyStore.h"
#include "Platform/Process/ProcessHardening.h"
#include "Platform/Process/ProcFsProcessTable.h"
#include "Platform/Process/TerminationSignals.h"
#include "Platform/Sound/FakeSystemSounds.h"
#include "Platform/Timer/BootClockTimer.h"
#include "Suggestions/SuggestionCards.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/Async.h"
#include "Support/Clock.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"
#include "Watchers/BrowserBridge.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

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
        if (object.contains(QLatin1String("kind"))) {
            const std::optional<SecretKind> kind = SecretKinds::fromRawValue(object.value(QLatin1String("kind")).toString());
            if (!kind)
                fail(QStringLiteral("unknown kind in the seed file"));
            secret.kind = *kind;
        }
        if (object.contains(QLatin1String("website")))
            secret.website = object.value(QLatin1String("website")).toString();
        if (object.contains(QLatin1String("account")))
            secret.account = object.value(QLatin1String("account")).toString();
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

void printLine(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

struct Serving {
    VaultStore &store;
    AgentBridge &bridge;
    // Only with --browser-bridge.
    BrowserBridge *browser = nullptr;
    AppLock &lock;
    bool locked = false;
};

QCoro::Task<> startServing(Serving serving, QList<Secret> seed)
{
    if (!co_await serving.store.load())
        fail(QStringLiteral("the vault cannot be loaded: %1").arg(serving.store.loadErrorText()));
    for (const Secret &secret : std::as_const(seed)) {
        if (!serving.store.add(secret))
            fail(QStringLiteral("cannot add the seed secret %1").arg(secret.name));
    }
    if (serving.locked)
        serving.lock.setLocked(true);
    serving.bridge.start();
    if (!serving.bridge.isRunning())
        fail(QStringLiteral("the agent socket cannot be opened: %1").arg(serving.bridge.lastErrorText()));
    if (serving.browser) {
        serving.browser->start();
        if (!serving.browser->isRunning())
            fail(QStringLiteral("the browser bridge cannot listen at %1: %2")
                     .arg(serving.browser->places().socketPath, serving.browser->lastErrorText()));
    }
    printLine(QStringLiteral("ready"));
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
    parser.addOption({QStringLiteral("pair"), QStringLiteral("allow or deny pairings"), QStringLiteral("ANSWER")});
    parser.addOption({QStringLiteral("cards"), QStringLiteral("accept or later"), QStringLiteral("ANSWER")});
    parser.addOption({QStringLiteral("locked"), QStringLiteral("start locked")});
    parser.addOption({QStringLiteral("prompts"), QStringLiteral("print every approval's question")});
    parser.addOption({QStringLiteral("browser-bridge"), QStringLiteral("the browser bridge's socket"), QStringLiteral("PATH")});
    parser.process(app);
    const QString pair = parser.value(QStringLiteral("pair"));
    const QString cards = parser.value(QStringLiteral("cards"));
    if ((parser.isSet(QStringLiteral("pair")) && pair != QLatin1String("allow") && pair != QLatin1String("deny"))
        || (parser.isSet(QStringLiteral("cards")) && cards != QLatin1String("accept") && cards != QLatin1String("later")))
        fail(QStringLiteral("usage: --pair allow|deny, --cards accept|later"));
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
    if (parser.isSet(QStringLiteral("prompts"))) {
        authenticator.onRequest = [](const AuthRequest &request) {
            QJsonArray details;
            for (const AuthRequest::Detail &detail : request.details)
                details.append(QJsonObject{{QStringLiteral("label"), detail.label}, {QStringLiteral("text"), detail.text},
                                           {QStringLiteral("code"), detail.code}, {QStringLiteral("note"), detail.note}});
            const QJsonObject prompt{{QStringLiteral("reason"), request.reason}, {QStringLiteral("details"), details}};
            printLine(QStringLiteral("prompt: ") + QString::fromUtf8(QJsonDocument(prompt).toJson(QJsonDocument::Compact)));
        };
    }
    AppLock lock(defaults, Clock::system(), authenticator);
    lock.setLocked(false);
    VaultStore store(dataDir, keys, defaults, Clock::system());
    // As in the application: locking drops the decrypted vault, unlocking loads it again.
    lock.bindVaultStore(store);
    Toaster toaster;
    ProcFsProcessTable processes;
    const QString cy = QStringLiteral(CY_PROGRAM);
    AgentBridge bridge(AgentBridge::Places{socketPath, QFileInfo(cy).absolutePath(), cy, QDir::homePath(), {}},
                       AgentBridge::Services{defaults, Clock::system(), lock, store, processes, toaster});
    // Nobody listens at a test host either: the suggestion panel stays silent.
    FakeSystemSounds sounds;
    SuggestionPanel panel(SuggestionPanel::Services{defaults, sounds}, std::make_unique<BootClockTimer>());
    MCPServer mcp(MCPServer::Services{bridge, lock, store, Clock::system(), QDir::homePath(), panel});

    std::unique_ptr<BrowserBridge> browser;
    if (parser.isSet(QStringLiteral("browser-bridge"))) {
        // No host manifest: the browser of a test gets its own, in its own profile.
        browser = std::make_unique<BrowserBridge>(
            BrowserBridge::Services{defaults, Clock::system(), lock, store, panel, sounds, toaster},
            std::make_unique<BootClockTimer>(),
            BrowserBridge::Places{parser.value(QStringLiteral("browser-bridge")), {}, {}});
        QObject::connect(browser.get(), &BrowserBridge::requestReceived, &app,
                         [](const QString &method, const QString &path, const QString &origin) {
                             printLine(QStringLiteral("request: %1 %2 %3").arg(method, path, origin));
                         });
        QObject::connect(&toaster, &Toaster::currentChanged, &app, [&toaster] {
            if (toaster.isShowing())
                printLine(QStringLiteral("toast: ") + toaster.current().text);
        });
        // The test's answers come after the card is up, as a person's would.
        QObject::connect(&panel, &SuggestionPanel::presented, &app, [&panel, &browser, pair, cards] {
            const PanelCard card = *panel.card();
            printLine(QStringLiteral("card: ") + SuggestionCards::kindName(card));
            if (std::holds_alternative<PairingCardContent>(card) && !pair.isEmpty()) {
                QTimer::singleShot(0, browser.get(), [&browser, pair] { browser->answerPair(pair == QLatin1String("allow")); });
            } else if (std::holds_alternative<SavePasswordCardContent>(card) && !cards.isEmpty()) {
                QTimer::singleShot(0, &panel, [&panel, cards] {
                    panel.press(cards == QLatin1String("accept") ? CardButton::primary : CardButton::secondary);
                });
            }
        });
    }

    QObject::connect(&bridge, &AgentBridge::approvalRequested, &app, [](const QString &caller, const QStringList &names) {
        const QByteArray line = "asked: " + caller.toUtf8() + ": " + names.join(QStringLiteral(", ")).toUtf8() + "\n";
        std::fputs(line.constData(), stdout);
        std::fflush(stdout);
    });

    TerminationSignals termination({SIGTERM, SIGINT});
    QObject::connect(&termination, &TerminationSignals::received, &app, &QCoreApplication::quit);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input, &pending, &lock] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, qsizetype(std::max<ssize_t>(n, 0)));
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "lock")
                lock.setLocked(true);
            else if (line == "unlock")
                lock.setLocked(false);
        }
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &bridge, &AgentBridge::stop);

    Async::start(startServing(Serving{store, bridge, browser.get(), lock, parser.isSet(QStringLiteral("locked"))}, seed));
    return app.exec();
}
