// The user's own instruction and configuration files, of any content, with our block or MCP
// entry put in and taken out again. Beyond not failing, taking out what was put in gives the
// user's bytes back, for instruction, TOML and JSON files alike. The first byte picks the kind
// of file.

#include "Agent/AgentInstructions.h"
#include "Agent/MCPTarget.h"
#include "FuzzSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString command = QStringLiteral("/home/fuzz/.local/libexec/rovudova/cy-mcp");

void instructions(const QString &text)
{
    const QString block = AgentInstructions::instructionBlock({QStringLiteral("OPENAI_API_KEY"), QStringLiteral("GH_TOKEN")});
    const QString with = AgentInstructions::upsertInstructionBlock(text, block);
    Fuzz::check(with.contains(block) || with.contains(QString(block).replace(u'\n', QLatin1String("\r\n"))),
                "the block is not in the file after it was put in");
    const QString without = AgentInstructions::removeInstructionBlock(with);
    // A file that already held a marker of ours is taken to hold our block.
    if (!text.contains(AgentInstructions::startMarker) && !text.contains(AgentInstructions::endMarker))
        Fuzz::check(without == text, "taking the block out does not give the file back");
    // A carriage return alone (old Mac line ends) before our line feed reads as a CRLF line end,
    // so a second write may end the block's lines so; nothing of the user's changes.
    if (!QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).contains(u'\r'))
        Fuzz::check(AgentInstructions::upsertInstructionBlock(with, block) == with, "putting the block in twice changes the file");
}

std::optional<QJsonObject> jsonObject(const QString &text)
{
    QString plain = text;
    if (plain.startsWith(QChar(0xFEFF)))
        plain.remove(0, 1);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(plain.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

void json(const QString &text, bool typeField)
{
    const Result<JsonEdit::Upserted> with = MCPTarget::upsertJSON(text, command, typeField);
    if (!with)
        return;
    const std::optional<QJsonObject> written = jsonObject(with->text);
    Fuzz::check(written.has_value(), "the configuration we wrote is not a JSON object");
    Fuzz::check(written->value(QLatin1String("mcpServers"))[QLatin1String("rovudova")][QLatin1String("command")]
                    == QJsonValue(command),
                "the entry is not in the configuration after it was put in");
    const Result<JsonEdit::Upserted> again = MCPTarget::upsertJSON(with->text, command, typeField);
    Fuzz::check(bool(again) && again->text == with->text && !again->made, "putting the entry in twice changes the file");
    const Result<QString> without = MCPTarget::removeJSON(with->text, with->made.value_or(JsonEdit::Made()));
    Fuzz::check(bool(without), "our own configuration cannot be edited back");
    // A server table that is no object is replaced by ours, as the application intends; one
    // that holds our entry already gets it replaced. Any other file comes back byte for byte.
    const std::optional<QJsonObject> before = jsonObject(text);
    if (before) {
        const QJsonValue servers = before->value(QLatin1String("mcpServers"));
        if ((!servers.isUndefined() && !servers.isObject()) || servers.toObject().contains(QLatin1String("rovudova")))
            return;
    }
    Fuzz::check(with->made.has_value(), "the entry was put in but nothing says so");
    Fuzz::check(*without == text, "taking the entry out does not give the file back");
}

void toml(const QString &text)
{
    const Result<QString> with = MCPTarget::upsertTOML(text, command);
    if (!with)
        return;
    const Result<QString> again = MCPTarget::upsertTOML(*with, command);
    Fuzz::check(bool(again) && *again == *with, "putting the entry in twice changes the file");
    const Result<QString> without = MCPTarget::removeTOML(*with);
    Fuzz::check(bool(without), "our own configuration cannot be edited back");
    // A text that held the entry already gets ours in its place; one that did not comes back.
    const Result<QString> had = MCPTarget::removeTOML(text);
    if (had && *had == text)
        Fuzz::check(*without == text, "taking the entry out does not give the file back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = Fuzz::text(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0: instructions(text); break;
    case 1: json(text, false); break;
    case 2: json(text, true); break;
    default: toml(text); break;
    }
    return 0;
}
