import QtQuick
import Rovudova.Design
import Rovudova.Screens.Safety

// The source chip in each state, then the pending and the scanning chip under the pointer
// with their skip buttons; the gemini chip shows its short name.
PageFrame {
    id: page
    title: "Source chips"

    readonly property var chips: [
        { id: "claude-code", name: "Claude Code", shortName: "Claude Code", state: "clean", count: 0, hover: false, helpText: "", icon: "sparkles" },
        { id: "codex", name: "Codex", shortName: "Codex", state: "found", count: 3, hover: false, helpText: "", icon: "chevron.left.forwardslash.chevron.right" },
        { id: "gemini", name: "Gemini CLI / Antigravity", shortName: "Gemini / Antigravity", state: "pending", count: 0, hover: false, helpText: "", icon: "diamond" },
        { id: "cursor", name: "Cursor", shortName: "Cursor", state: "scanning", count: 0, hover: false, helpText: "", icon: "cursorarrow.rays" },
        { id: "aider", name: "Aider", shortName: "Aider", state: "missing", count: 0, hover: false, helpText: "", icon: "text.bubble" },
        { id: "shell", name: "Shell", shortName: "Shell", state: "skipped", count: 0, hover: false, helpText: "", icon: "terminal" },
        { id: "windsurf", name: "Windsurf / Copilot", shortName: "Windsurf / Copilot", state: "pending", count: 0, hover: true, helpText: "", icon: "wind" },
        { id: "claude-desktop", name: "Claude Desktop", shortName: "Claude Desktop", state: "scanning", count: 0, hover: true, helpText: "", icon: "bubble.left.and.text.bubble.right" }
    ]

    Grid {
        columns: 3
        columnSpacing: 6
        rowSpacing: 6

        Repeater {
            // A chip fades its colours on a change: the chips are made afresh for each theme, so
            // the picture taken right after the switch shows the theme itself.
            model: page.chips.map(chip => Object.assign({ dark: CYColor.dark }, chip))
            delegate: SourceChip {
                required property var modelData
                width: 170
                entry: modelData
                hover: modelData.hover
            }
        }
    }
}
