// The cy protocol, the approval of key requests and the access log.

#include "Agent/AgentBridge.h"

#include "Agent/ApprovalDetails.h"
#include "Agent/CyProtocol.h"
#include "Model/SecretHealth.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Support/Logging.h"
#include "Support/Moments.h"
#include "Support/UserDefaults.h"
#include "Vault/AppLock.h"
#include "Vault/VaultStore.h"

#include <QSet>

namespace {

bool isExposed(const Secret &secret, const Clock &clock)
{
    return secret.health(clock) == Health::exposed;
}

QStringList envNames(const QList<Secret> &secrets)
{
    QStringList names;
    for (const Secret &secret : secrets)
        names.append(secret.effectiveEnvName());
    return names;
}

} // namespace

void AgentBridge::noteContact()
{
    UserDefaults &defaults = m_services.defaults;
    const QDateTime now = m_services.clock.now();
    const std::optional<QDateTime> seen = defaults.dateValue(QLatin1String(lastSeenKey));
    if (!seen || *seen > now || seen->secsTo(now) >= lastSeenRefreshSeconds)
        defaults.setValue(QLatin1String(lastSeenKey), now);
}

QStringList AgentBridge::listLines(const Secret &secret) const
{
    return CyProtocol::listLines(secret, isExposed(secret, m_services.clock));
}

QCoro::Task<QString> AgentBridge::handleCommand(QString line, Caller caller)
{
    using namespace CyProtocol;
    const Request request = parseRequest(line);
    if (request.command.isEmpty())
        co_return emptyRequestReply();
    noteContact();
    if (request.command == QLatin1String("PING"))
        co_return ok(QStringLiteral("pong"));
    if (request.command == QLatin1String("APP"))
        co_return ok(m_places.programFolder);
    if (m_services.lock.isLocked())
        co_return lockedReply();

    VaultStore &store = m_services.store;
    // An empty list or an unknown key would be a lie about a vault that is only out of reach.
    if (!co_await store.load())
        co_return vaultUnavailableReply(store.loadErrorText());
    if (request.command == QLatin1String("LS")) {
        QStringList lines;
        for (const Secret &secret : store.queries().items())
            lines += listLines(secret);
        co_return ok(lines.join(QLatin1Char('\n')));
    }
    const bool getOne = request.command == QLatin1String("GET");
    if (!getOne && request.command != QLatin1String("GETM"))
        co_return unsupportedReply(request.command);
    if (!request.hasArgument)
        co_return missingNameReply();

    // The values are read here, before the prompt: what the user approves is what leaves.
    QList<Secret> secrets;
    QSet<QUuid> seen;
    QList<EnvPair> pairs;
    for (const QString &name : splitNames(request.argument)) {
        std::optional<Secret> secret = store.queries().findSecret(name);
        if (secret) {
            // A stored name may be empty: the variable is the one the listing shows.
            if (getOne)
                pairs.append(EnvPair{secret->effectiveEnvName(), secret->value});
            else
                pairs += secret->envVars();
        } else if (const auto field = store.queries().findField(name)) {
            secret = field->first;
            pairs.append(EnvPair{field->second.envName, field->second.value});
        } else {
            record(name, false, caller, Tr::tr("Không có trong kho"));
            co_return unknownKeyReply(name);
        }
        if (!seen.contains(secret->id)) {
            seen.insert(secret->id);
            secrets.append(*secret);
        }
    }

    // What cy will do with the values, as its command line says. A local, not a temporary
    // inside the co_await: g++ 12 mishandles those.
    ApprovalDetails::CyUse use = ApprovalDetails::cyUse(caller.cyArguments, caller.name);
    Purpose purpose{std::nullopt, std::move(use.reason), std::move(use.details)};
    if (!co_await authorize(std::move(secrets), caller, std::move(purpose)))
        co_return refusedReply();
    if (getOne && pairs.size() == 1)
        co_return ok(pairs.first().value);
    co_return ok(variableList(pairs));
}

QCoro::Task<bool> AgentBridge::approve(QList<Secret> secrets, Caller caller, QString reason, QString scope,
                                       QList<AuthRequest::Detail> details)
{
    Purpose purpose{std::move(scope), std::move(reason), std::move(details)};
    co_return co_await authorize(std::move(secrets), std::move(caller), std::move(purpose));
}

QString AgentBridge::grantKey(const Caller &caller, const Purpose &purpose, const Secret &secret) const
{
    // The cy protocol's keys have no scope part, so the two kinds never share an entry. The
    // process id and its start time tie a grant to the one process that was approved: another
    // program of the same interpreter, or a process that later gets the same id, asks anew.
    // The effective name keeps two secrets without a stored name from sharing a grant. Each
    // part has its bars escaped: an executable path or a name with a "|" in it must not be
    // able to spell another caller's, scope's or kind's key.
    const auto part = [](QString text) {
        return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('|'), QLatin1String("\\|"));
    };
    QString key = part(caller.path) + QLatin1Char('|') + QString::number(caller.pid) + QLatin1Char(':')
                  + QString::number(caller.startTime.value_or(0)) + QLatin1Char('|');
    if (purpose.scope)
        key += part(*purpose.scope) + QLatin1Char('|');
    return key + part(secret.effectiveEnvName());
}

QCoro::Task<bool> AgentBridge::authorize(QList<Secret> secrets, Caller caller, Purpose purpose)
{
    const Clock &clock = m_services.clock;
    QList<Secret> pending;
    const QDateTime now = clock.now();
    for (const Secret &secret : std::as_const(secrets)) {
        const auto until = m_approvedUntil.constFind(grantKey(caller, purpose, secret));
        if (until == m_approvedUntil.cend() || *until < now)
            pending.append(secret);
    }

    if (!pending.isEmpty()) {
        AppLock &lock = m_services.lock;
        const QStringList pendingNames = envNames(pending);
        const QString names = pendingNames.join(QStringLiteral(", "));
        AuthRequest prompt{Tr::text("%@ muốn dùng %@ %@", caller.name, names, purpose.reason), purpose.details};
        // Nobody can confirm on a computer that cannot authenticate its user: the lock refuses
        // without asking, and nobody hears of a request.
        std::function<void()> asking = [this, name = caller.name, pendingNames] { Q_EMIT approvalRequested(name, pendingNames); };
        const bool granted = co_await lock.authenticate(std::move(prompt), std::move(asking));
        if (granted)
            Moments::mark("approval.confirmed");
        if (!granted) {
            QString label = Tr::tr("Bạn đã từ chối");
            if (purpose.scope && !purpose.scope->isEmpty())
                label += QStringLiteral(" · ") + *purpose.scope;
            for (const Secret &secret : std::as_const(pending))
                record(secret.effectiveEnvName(), false, caller, label);
            co_return false;
        }
        const qint64 minutes = m_services.defaults.intOrDefault(QLatin1String(approvalMinutesKey),
                                                                 approvalMinutesDefault);
        // Every process that cannot be identified would share the unknown caller's grants.
        if (minutes > 0 && caller.isIdentified()) {
            const QDateTime until = clock.now().addSecs(minutes * 60);
            for (const Secret &secret : std::as_const(pending))
                m_approvedUntil.insert(grantKey(caller, purpose, secret), until);
        }
    }

    QList<QUuid> used;
    for (const Secret &secret : std::as_const(secrets)) {
        used.append(secret.id);
        QString label = isExposed(secret, clock) ? Tr::tr("Đã cấp · key này đang bị lộ") : Tr::tr("Đã cấp");
        if (purpose.scope)
            label += QStringLiteral(" · ") + (purpose.scope->isEmpty() ? QStringLiteral("MCP") : *purpose.scope);
        record(secret.effectiveEnvName(), true, caller, label);
    }
    // Marking saves the whole vault, a flush to disk per key: it runs once the reply is on its
    // way, so the agent never waits for it.
    QMetaObject::invokeMethod(
        this,
        [this, used] {
            // The value was given either way; only the date of its use may be lost.
            for (const QUuid &id : used) {
                if (!m_services.store.markAgentUse(id) && !m_services.store.lastSaveSucceeded())
                    qCWarning(lcAgent) << "the agent's use of a key was not saved:" << m_services.store.loadErrorText();
            }
        },
        Qt::QueuedConnection);
    co_return true;
}

void AgentBridge::record(const QString &name, bool allowed, const std::optional<Caller> &caller, const QString &reason)
{
    m_log.prepend(AgentAccess{QUuid::createUuid(), name, m_services.clock.now(), allowed, reason,
                              caller ? caller->name : QString()});
    if (m_log.size() > logLimit)
        m_log.removeLast();
    Q_EMIT logChanged();
}
