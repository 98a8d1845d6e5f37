/*
 * Builds the list of history places for one user and answers look-ups in it. table() is the pure
 * part: it works from the two folders it is given, with configUnderHome() giving the config folder
 * as a path relative to home. all() calls it once with the real folders and keeps the result, and
 * find() hands out pointers into that kept list.
 */
#include "Scanner/ScanSource.h"

#include "Support/Paths.h"

#include <QDir>

namespace {

// Both paths are cleaned as text first, so trailing slashes and ".." can't upset the prefix test;
// symbolic links are not followed. The added slash keeps "/home/ann2" from passing as inside
// "/home/ann". With home "/home/ann" and config "/home/ann/cfg/", the result is mid(10), "cfg". An
// empty or relative config folder, or one equal to home, gives ".config".
QString configUnderHome(const QString &home, const QString &configHome)
{
    const QString cleanHome = QDir::cleanPath(home);
    const QString cleanConfig = QDir::cleanPath(configHome);
    if (!cleanConfig.isEmpty() && QDir::isAbsolutePath(cleanConfig)
        && cleanConfig.startsWith(cleanHome + QLatin1Char('/')) && cleanHome != QStringLiteral("/"))
        return cleanConfig.mid(cleanHome.size() + 1);
    return QStringLiteral(".config");
}

} // namespace

QList<ScanSource> ScanSource::table(const QString &home, const QString &configHome)
{
    // Ends in a slash because under() only joins the two texts.
    const QString config = configUnderHome(home, configHome) + QLatin1Char('/');
    const auto under = [&config](const char *path) { return config + QLatin1String(path); };
    return {
        {QStringLiteral("claude-code"), QStringLiteral("Claude Code"),
         {QStringLiteral(".claude/projects"), QStringLiteral(".claude/history.jsonl"), QStringLiteral(".claude/todos")},
         QStringLiteral("sparkles")},
        {QStringLiteral("claude-desktop"), QStringLiteral("Claude Desktop"),
         {under("Claude/local-agent-mode-sessions"), under("Claude/claude-code-sessions")},
         QStringLiteral("bubble.left.and.text.bubble.right")},
        {QStringLiteral("codex"), QStringLiteral("Codex"),
         {QStringLiteral(".codex/sessions"), QStringLiteral(".codex/history.jsonl"), QStringLiteral(".codex/log")},
         QStringLiteral("chevron.left.forwardslash.chevron.right")},
        {QStringLiteral("gemini"), QStringLiteral("Gemini CLI / Antigravity"),
         {QStringLiteral(".gemini/tmp"), QStringLiteral(".gemini/antigravity")}, QStringLiteral("diamond")},
        {QStringLiteral("cursor"), QStringLiteral("Cursor"),
         {under("Cursor/User/workspaceStorage"), under("Cursor/User/globalStorage")},
         QStringLiteral("cursorarrow.rays")},
        {QStringLiteral("windsurf"), QStringLiteral("Windsurf / Copilot"),
         {QStringLiteral(".codeium"), under("Code/User/workspaceStorage")}, QStringLiteral("wind")},
        {QStringLiteral("aider"), QStringLiteral("Aider"),
         {QStringLiteral(".aider.chat.history.md"), QStringLiteral(".aider.input.history")},
         QStringLiteral("text.bubble")},
        {QStringLiteral("shell"), QStringLiteral("Shell"),
         {QStringLiteral(".zsh_history"), QStringLiteral(".bash_history"), QStringLiteral(".local/share/fish/fish_history"),
          QStringLiteral(".python_history"), QStringLiteral(".node_repl_history")},
         QStringLiteral("terminal")},
    };
}

QString ScanSource::shortName() const
{
    if (id == QLatin1String("gemini"))
        return QStringLiteral("Gemini / Antigravity");
    if (id == QLatin1String("windsurf"))
        return QStringLiteral("Windsurf / Copilot");
    return name;
}

// The static is built at the first call, even when several threads arrive together; later changes
// to the folders are not picked up.
const QList<ScanSource> &ScanSource::all()
{
    static const QList<ScanSource> sources = table(Paths::realHome(), Paths::configHome());
    return sources;
}

// Compares ids exactly, case included. The pointer stays good because the list behind it is never
// changed.
const ScanSource *ScanSource::find(const QString &id)
{
    for (const ScanSource &source : all()) {
        if (source.id == id)
            return &source;
    }
    return nullptr;
}
