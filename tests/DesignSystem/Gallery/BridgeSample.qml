import QtQuick
import Rovudova.Design

// What the agent screen's bridge and access sections read of their model, with made-up values
// for the gallery. The texts are the application's own, looked up in the gallery's language.
QtObject {
    id: sample

    // "running" (two MCP sessions) or "stopped" (the socket path was too long)
    property string state: "running"
    property bool installed: true
    // "empty" or "full"
    property string access: "full"

    readonly property bool running: state === "running"
    readonly property string statusText: running ? qsTranslate("Rovudova", "Đang chạy") : qsTranslate("Rovudova", "Đang tắt")
    readonly property bool bridgeOn: true
    readonly property string lastError: running ? "" : "Đường dẫn socket quá dài"
    readonly property string mcpAppsText: running ? "Claude Code, Codex, Cursor"
                                                  : qsTranslate("Rovudova", "Chưa app nào nối qua MCP — bấm Kết nối tất cả")
    readonly property string sessionText: running
        ? L10n.fill(qsTranslate("Rovudova", "%lld phiên đang mở · tool: list_keys, run, http, save_key"), [2])
        : qsTranslate("Rovudova", "Tool: list_keys, run, http, save_key · không tool nào trả giá trị key")
    readonly property int approvalMinutes: running ? 15 : 0
    readonly property string approvalSubtitle: approvalMinutes !== 0
        ? L10n.fill(qsTranslate("Rovudova", "Cùng tiến trình, cùng key: không hỏi lại trong %lld phút"), [approvalMinutes])
        : L10n.fill(qsTranslate("Rovudova", "Hỏi %@ mỗi lần agent xin key"), [qsTranslate("Rovudova", "mật khẩu máy tính")])
    readonly property string installedPath: installed ? "/home/an/.local/bin/cy" : ""
    readonly property string installedPathShown: installed ? "~/.local/bin/cy" : ""
    readonly property string installLabel: installed ? qsTranslate("Rovudova", "Cài lại cy") : qsTranslate("Rovudova", "Cài lệnh cy")
    readonly property string terminalCommand: "mkdir -p ~/.local/bin && cp '/usr/libexec/rovudova/cy' ~/.local/bin/cy && chmod +x ~/.local/bin/cy && echo '"
        + qsTranslate("Rovudova", "Đã cài cy — nhớ thêm ~/.local/bin vào PATH nếu chưa có") + "'"

    readonly property var accessRows: access !== "full" ? [] : [
        { id: "1", name: "OPENAI_API_KEY", caller: "claude", reason: "Đã cấp", time: "14:05:09", allowed: true },
        { id: "2", name: "STRIPE_SECRET_KEY", caller: "codex", reason: "Đã cấp · key này đang bị lộ", time: "14:03:41", allowed: true },
        { id: "3", name: "GITHUB_TOKEN", caller: "", reason: "Bạn đã từ chối", time: "13:58:02", allowed: false },
        { id: "4", name: "AWS_SECRET_ACCESS_KEY", caller: "cursor", reason: "Không có trong kho", time: "13:40:17", allowed: false },
        { id: "5", name: "DATABASE_URL", caller: "gemini", reason: "Đã cấp · MCP", time: "12:12:55", allowed: true },
        { id: "6", name: "SENTRY_DSN", caller: "zsh", reason: "Đã cấp", time: "09:01:30", allowed: true }
    ]

    function setBridgeOn(value) {}
    function setApprovalMinutes(value) {}
    function forgetApprovals() {}
    function installCLI() {}
    function copyTerminalCommand() {}
}
