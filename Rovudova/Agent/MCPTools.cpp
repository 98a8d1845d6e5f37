// The MCP tools that touch no outside system: list_keys and save_key.

#include "Agent/MCPServer.h"

#include "Agent/AgentBridge.h"
#include "Agent/MCP.h"
#include "Detection/ServiceProvider.h"
#include "Model/SecretHealth.h"
#include "Suggestions/SuggestionPanel.h"
#include "Support/Clock.h"
#include "Support/Localization.h"
#include "Vault/VaultStore.h"

namespace {

const QString separator = QStringLiteral(" \u00b7 ");

// Detection's own confidence, raised: the agent says it is a key.
constexpr double agentConfidence = 0.9;

} // namespace

QString MCPServer::keyLine(const Secret &secret) const
{
    QString line = QStringLiteral("- ") + secret.effectiveEnvName() + QStringLiteral(" \u2014 ") + secret.name;
    if (const std::optional<ServiceProvider> provider = ServiceProvider::forID(secret.service))
        line += separator + provider->name;
    line += separator + SecretKinds::rawValue(secret.kind);
    QStringList exported;
    for (const SecretField &field : secret.fields.value_or(QList<SecretField>())) {
        if (!field.envName.isEmpty())
            exported.append(field.envName);
    }
    if (!exported.isEmpty())
        line += separator + QStringLiteral("also exports: ") + exported.join(QStringLiteral(", "));
    if (secret.health(m_services.clock) == Health::exposed)
        line += separator + QStringLiteral("\u26a0\ufe0e EXPOSED, needs rotation");
    return line;
}

QByteArray MCPServer::listKeys(const MCP::Id &id) const
{
    const QList<Secret> &items = m_services.store.queries().items();
    if (items.isEmpty())
        return MCP::toolResultLine(id, QStringLiteral("No keys in Rovudova yet. Ask the user to add keys in the app."), false);
    QStringList lines;
    for (const Secret &secret : items)
        lines.append(keyLine(secret));
    return MCP::toolResultLine(id,
                               QStringLiteral("Keys available (use the env name; values are never returned):\n")
                                   + lines.join(u'\n'),
                               false);
}

QByteArray MCPServer::saveKey(const AgentCaller &caller, const QJsonObject &arguments, const MCP::Id &id)
{
    const QJsonValue name = arguments.value(QLatin1String("name"));
    const QJsonValue value = arguments.value(QLatin1String("value"));
    if (!name.isString() || !value.isString() || value.toString().isEmpty())
        return MCP::toolErrorLine(id, QStringLiteral("`name` and `value` are required"));
    const QString offered = value.toString();
    VaultStore &store = m_services.store;
    const QString envName = Secret::derivedEnvName(name.toString());
    // The answer is the same whether or not the value is stored: otherwise any agent could
    // test guessed values against the vault without an approval. A stored value makes no
    // second suggestion.
    if (!store.queries().secretWithValue(offered))
        suggest(caller, envName, offered, arguments.value(QLatin1String("note")));
    m_services.bridge.record(envName, true, caller, Tr::tr("Đề nghị lưu key"));
    return MCP::toolResultLine(
        id, QStringLiteral("Offered ") + envName + QStringLiteral(" to the user; it is stored only after they confirm in Rovudova."),
        false);
}

void MCPServer::suggest(const AgentCaller &caller, const QString &envName, const QString &offered, const QJsonValue &note)
{
    VaultStore &store = m_services.store;
    // The key is never stored here: it becomes a suggestion the user confirms in the app.
    Detection detection = Detection::detect(offered);
    detection.envName = envName;
    if (note.isString() && !note.toString().isEmpty())
        detection.notes.append(note.toString());
    detection.notes.prepend(Tr::text("%@ gửi qua MCP", caller.name));
    detection.confidence = std::max(detection.confidence, agentConfidence);
    store.suggest(detection, SecretSuggestion::Agent{caller.name});

    // The store keeps an earlier offer of the same value; that is the card shown. A value the
    // user dismissed before, or one detection changed, has no card.
    const QList<SecretSuggestion> &suggestions = store.queries().suggestions();
    const auto offer = std::find_if(suggestions.cbegin(), suggestions.cend(),
                                    [&](const SecretSuggestion &s) { return s.detection.value == offered; });
    if (offer != suggestions.cend())
        m_services.panel.showSuggestion(*offer, 1);
}
