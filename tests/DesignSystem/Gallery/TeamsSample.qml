import QtQuick
import Rovudova.Design

// What the teams page reads of its model, with made-up values for the gallery. The texts
// are the application's own, looked up in the gallery's language.
QtObject {
    id: sample

    // "none" or "three" (one team of each role)
    property string teamSet: "three"
    property string inviteLink: ""
    property bool joining: false
    // "" or a code-33 failure
    property bool failed: false

    function detail(role, count) {
        return L10n.fill(qsTranslate("Rovudova", "%@ · %lld key"), [qsTranslate("Rovudova", role), count])
    }

    readonly property var teams: teamSet === "none" ? [] : [
        { key: "__defaultOwner__/team-1", name: "Dobbin – Prod", detail: detail("Chủ nhóm", 3), divider: true },
        { key: "_anna/team-2", name: "Backend", detail: detail("Quản lý", 12), divider: true },
        { key: "_bao/team-3", name: "Thiết kế & Marketing", detail: detail("Thành viên", 0), divider: false }
    ]
    readonly property bool joinEnabled: inviteLink.length > 0 && !joining
    readonly property string joinError: failed
        ? qsTranslate("Rovudova", "Lời mời này dành cho tài khoản khác. Mở link bằng email / số điện thoại được mời.") : ""
    readonly property string joinPlaceholder: "https://cloud.rovudova.invalid/share/…"
    readonly property var createSheet: null

    function fillFromClipboard() {}
    function startJoin() {}
    function showCreate() {}
    function openTeam(key) {}
}
