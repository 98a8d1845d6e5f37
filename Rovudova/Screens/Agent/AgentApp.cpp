/*
 * Builds the rows of the agent screen by merging two target tables on the display name. The first
 * pass gives each instruction target a row and folds in the MCP target of the same name; the
 * second appends the MCP targets whose name has no row yet, so instruction agents come first.
 */
#include "Screens/Agent/AgentApp.h"

#include "Agent/AgentGlobal.h"
#include "Agent/MCPTarget.h"
#include "Support/Localization.h"

QList<AgentApp> AgentApp::build(const AgentGlobal &global)
{
    const QString home = global.homeDialogFolder();
    QList<AgentApp> apps;
    for (const AgentGlobal::InstructionTarget &target : AgentGlobal::instructionTargets()) {
        const auto &mcp = MCPTarget::all();
        const auto twin = std::find_if(mcp.cbegin(), mcp.cend(), [&](const MCPTarget &m) { return m.name == target.name; });
        AgentApp app{target.id, target.name, target.icon,
                     QStringLiteral("~/") + target.folder + QLatin1Char('/') + target.file, {}, {target.id}};
        if (twin != mcp.cend()) {
            app.detail += QStringLiteral(" · ") + global.displayPath(*twin, home);
            app.how = Tr::tr("Hướng dẫn cy run + tool MCP");
            // The row then carries both ids, so either target being written or present counts for
            // the whole row.
            app.ids.append(twin->id);
        } else {
            app.how = Tr::tr("Hướng dẫn cy run");
        }
        apps.append(app);
    }
    for (const MCPTarget &target : MCPTarget::all()) {
        // The check runs against the growing list, so of two MCP targets sharing a name only the
        // first gets a row.
        const bool listed = std::any_of(apps.cbegin(), apps.cend(), [&](const AgentApp &app) { return app.name == target.name; });
        if (listed)
            continue;
        // Claude Desktop keeps its file under the XDG config folder: "~/.config/Claude/…" by default.
        apps.append({target.id, target.name, target.icon, global.displayPath(target, home), Tr::tr("Tool MCP"), {target.id}});
    }
    return apps;
}

