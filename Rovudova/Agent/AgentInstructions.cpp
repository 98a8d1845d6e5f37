#include "Agent/AgentInstructions.h"

#include "Agent/AgentText.h"
#include "Support/Localization.h"

#include <optional>

namespace AgentInstructions {

namespace {

struct Span {
    qsizetype start;
    qsizetype end; // one past the end marker
};

// The block ends at the first end marker that follows a start marker and begins at the last
// start marker before that end. For a well-formed file that is simply the first pair. A stray
// marker (an end marker before any start, a start marker whose end the user deleted) stays
// outside: taking "the first start up to the first end" would append a new block on every
// write, or swallow the user's text between a stray start and our block.
std::optional<Span> findBlock(const QString &text)
{
    const qsizetype first = text.indexOf(startMarker);
    if (first < 0)
        return std::nullopt;
    const qsizetype end = text.indexOf(endMarker, first + startMarker.size());
    if (end < 0)
        return std::nullopt;
    const qsizetype start = text.lastIndexOf(startMarker, end - startMarker.size());
    return Span{start, end + endMarker.size()};
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

} // namespace

bool isShellName(const QString &name)
{
    if (name.isEmpty() || !(isAsciiLetter(name.front()) || name.front() == u'_'))
        return false;
    for (const QChar c : name) {
        if (!(isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    }
    return true;
}

QString instructions(const QStringList &names)
{
    QStringList listed;
    for (const QString &name : names) {
        if (listed.size() == maxListedNames)
            break;
        if (isShellName(name))
            listed.append(name);
    }
    static const QString fixed = QStringLiteral(
        "## Secrets (Rovudova)\n"
        "API keys and tokens live in Rovudova on this computer. Never ask me to paste a key into the chat,\n"
        "never print, echo or log a secret, and never write one into a file in the repo.\n"
        "- List available names: `cy ls`\n"
        "- Run a command with secrets as env vars: `cy run NAME1 NAME2 -- <command>`\n"
        "  e.g. `cy run OPENAI_API_KEY -- npm run dev`\n"
        "- Write a gitignored .env for a dev server only if I ask: `cy env NAME > .env.local`\n"
        "- If the Rovudova MCP tools are available (`run`, `http`, `list_keys`), prefer them over the shell.\n"
        "- If a needed key is missing, tell me its env name and I will add it in Rovudova.\n"
        "Available: ");
    // Said in the interface's language at the time of writing, like the rest of what the user reads.
    return fixed + (listed.isEmpty() ? Tr::tr("(chưa có)") : listed.join(QStringLiteral(", ")));
}

QString instructionBlock(const QStringList &names)
{
    return startMarker + QLatin1Char('\n') + instructions(names) + QLatin1Char('\n') + endMarker;
}

QString upsertInstructionBlock(const QString &text, const QString &block)
{
    // In a file with CRLF line ends the block's lines get them too.
    const QString eol = AgentText::lineEnd(text);
    const QString ours = AgentText::withLineEnds(block, eol);
    if (const auto span = findBlock(text)) {
        QString result = text;
        return result.replace(span->start, span->end - span->start, ours);
    }
    if (text.isEmpty())
        return block + QLatin1Char('\n');
    return AgentText::appendLines(text, ours + eol);
}

QString removeInstructionBlock(const QString &text)
{
    const auto span = findBlock(text);
    if (!span)
        return text;
    const qsizetype lineEnd = AgentText::leadingLineEnd(QStringView(text).mid(span->end));
    const bool ownLines = (span->start == 0 || text.at(span->start - 1) == u'\n')
        && (lineEnd > 0 || span->end == text.size());
    if (ownLines)
        return AgentText::cutLines(text, span->start, span->end + lineEnd);
    // A block the user put inside a line of their own: only its characters go.
    QString result = text;
    return result.remove(span->start, span->end - span->start);
}

} // namespace AgentInstructions
