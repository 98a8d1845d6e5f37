import QtQuick
import Rovudova.Design

// What the agent screen's sections read of their model, with made-up values for the gallery.
QtObject {
    id: sample

    // "notConnected", "connected" or "connectedEmpty"
    property string cardState: "notConnected"
    // "unknown", "claude+codex" (both connected, the rest not installed) or "none"
    property string rows: "unknown"
    property string errorLine: ""
    // "none" or "three" connected project folders
    property string projects: "none"

    property string introText: "Bấm một lần, Rovudova tự cài vào mọi app AI đang có trên máy: hướng dẫn (chỉ tên key, không có giá trị) và tool MCP. Agent xin key khi cần, bạn duyệt bằng mật khẩu máy."
    property string cardTitle: cardState === "connected" ? "Đã kết nối 2 app" : "Đã bật, nhưng chưa thấy app AI nào trên máy"
    property string cardDetail: cardState === "connected"
        ? "Agent xin key qua lệnh cy run hoặc tool MCP, bạn duyệt bằng mật khẩu máy. Tự cập nhật khi kho đổi."
        : "Cài Claude Code, Cursor, Codex… rồi bấm Cập nhật."
    property string instructions: "## Secrets (Rovudova)\nUse `cy run -- <command>` …\nAvailable: OPENAI_API_KEY, GITHUB_TOKEN"

    readonly property var table: [
        ["claude", "Claude Code", "sparkle", "~/.claude/CLAUDE.md · ~/.claude.json", "Hướng dẫn cy run + tool MCP"],
        ["codex", "Codex", "terminal", "~/.codex/AGENTS.md · ~/.codex/config.toml", "Hướng dẫn cy run + tool MCP"],
        ["gemini", "Gemini CLI", "diamond", "~/.gemini/GEMINI.md · ~/.gemini/settings.json", "Hướng dẫn cy run + tool MCP"],
        ["mcp-claude-desktop", "Claude Desktop", "bubble.left.and.text.bubble.right", "~/.config/Claude/claude_desktop_config.json", "Tool MCP"],
        ["mcp-cursor", "Cursor", "cursorarrow.rays", "~/.cursor/mcp.json", "Tool MCP"],
        ["mcp-windsurf", "Windsurf", "wind", "~/.codeium/windsurf/mcp_config.json", "Tool MCP"]
    ]

    property ListModel apps: ListModel {}

    readonly property var projectRows: projects !== "three" ? [] : [
        { path: "/home/an/code/shop-api", name: "shop-api", detail: "CLAUDE.md, AGENTS.md · 16 thg 12, 2026, 09:41" },
        { path: "/home/an/code/Dự án Ốc", name: "Dự án Ốc", detail: "AGENTS.md · 2 thg 12, 2026, 17:05" },
        { path: "/home/an/work/payments-service-with-a-rather-long-name", name: "payments-service-with-a-rather-long-name", detail: "CLAUDE.md · 28 thg 11, 2026, 08:00" }
    ]
    readonly property string projectsCountText: projectRows.length > 0
        ? L10n.fill(qsTranslate("Rovudova", "%lld dự án · tự cập nhật khi kho đổi"), [projectRows.length])
        : qsTranslate("Rovudova", "Thêm từng dự án để Cursor và agent đọc CLAUDE.md / AGENTS.md ngay trong thư mục đó.")

    function connectAll() {}
    function updateConnections() {}
    function disconnectAll() {}
    function copyInstructions() {}
    function addProject() {}
    function revealProject(path) {}
    function rewriteProject(path) {}
    function removeProject(path) {}

    Component.onCompleted: {
        for (let i = 0; i < table.length; ++i) {
            const connected = rows === "claude+codex" && i < 2
            const known = rows !== "unknown"
            apps.append({
                appId: table[i][0], name: table[i][1], icon: table[i][2], detail: table[i][3], how: table[i][4],
                connected: connected, present: !known ? "unknown" : connected ? "yes" : "no",
                dimmed: known && !connected,
                stateText: connected ? "Đã kết nối" : !known ? "" : "Chưa cài",
                last: i === table.length - 1
            })
        }
    }
}
