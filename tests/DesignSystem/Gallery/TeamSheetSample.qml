import QtQuick
import Rovudova.Design

// What the team sheet reads of its model, with made-up values for the gallery: one team seen
// by its owner, a manager or a member, while loading, or gone; the owner's invitation section
// before the share loads, preparing the sharing dialog, with the form open or after an
// invitation. The texts are the application's own, looked up in the gallery's language.
QtObject {
    id: sample

    // "owner", "manager", "member", "loading" or "gone"
    property string view: "owner"
    property bool renaming: false
    property string error: ""

    function tr(text) { return qsTranslate("Rovudova", text) }
    function fill(text, args) { return L10n.fill(qsTranslate("Rovudova", text), args) }

    readonly property bool teamGone: view === "gone"
    readonly property bool isOwner: view === "owner" || view === "loading"
    readonly property bool canEdit: view !== "member"
    readonly property string title: "Dobbin – Prod"
    readonly property string role: isOwner ? "Chủ nhóm" : canEdit ? "Quản lý" : "Thành viên"
    readonly property string subtitle: fill("%@ · %lld key", [tr(role), view === "member" ? 0 : 3])
    readonly property bool loading: view === "loading"
    readonly property bool membersLoading: view === "loading"

    function member(index, name, letter, owner, detail, pending, roleText, me, last) {
        return { host: sample, index: index, name: me ? fill("%@ (bạn)", [name]) : name, letter: letter,
                 owner: owner, detail: detail, pending: pending, role: tr(roleText),
                 hasMenu: isOwner && !owner, divider: !last }
    }
    readonly property var memberRows: view === "loading" || view === "gone" ? [] : [
        member(0, "Nguyễn Anna", "N", true, view === "owner" ? "" : "anna@example.com", false, "Chủ nhóm", view === "owner", false),
        member(1, "dung@example.com", "D", false,
               view === "owner" ? fill("Chờ chấp nhận · còn %lld ngày", [4]) : tr("Chờ chấp nhận"), true, "Quản lý", false, false),
        member(2, "Trần Cam", "T", false, "cam@example.com", false, "Quản lý", view === "manager", false),
        member(3, "Lê Bảo", "L", false, "+84 912 345 678", false, "Thành viên", view === "member", true)
    ]
    readonly property var keyRows: view === "member" || view === "gone" ? [] : [
        { host: sample, id: "1", name: "OpenAI production", envName: "OPENAI_API_KEY", kind: "apiKey", symbol: "key.fill", health: 0 },
        { host: sample, id: "2", name: "GitHub deploy token", envName: "GITHUB_TOKEN", kind: "token", symbol: "ticket.fill", health: 2 },
        { host: sample, id: "3", name: "Máy chủ staging", envName: "STAGING_SSH_KEY", kind: "sshKey", symbol: "terminal.fill", health: 4 }
    ]
    readonly property string emptyKeysText: canEdit
        ? tr("Chưa có key. Khi lưu key, chọn “Lưu vào” nhóm này — hoặc mở một key cá nhân → ••• → Chuyển vào nhóm.")
        : tr("Chưa có key. Chủ nhóm hoặc Quản lý sẽ thêm key cho bạn.")
    readonly property string newName: "Dobbin – Prod "
    readonly property bool canSaveName: true
    property bool showManualInvite: false
    // The invitation section.
    property bool shareLoaded: view !== "loading"
    property bool preparingShare: false
    readonly property bool canOpenShareSheet: shareLoaded && !preparingShare
    property int inviteDays: 7
    property string contact: ""
    property string inviteRole: "member"
    property bool inviting: false
    readonly property bool canInvite: !inviting && shareLoaded && contact.trim().length >= 5
    readonly property string roleLine: inviteRole === "manager" ? tr("Quản lý: thêm, sửa, rotate key của nhóm")
                                                                 : tr("Thành viên: chỉ xem & dùng key của nhóm")
    // A contact gives a result area for it, invited as `invitedRole`.
    property string invited: ""
    property string invitedRole: "member"
    readonly property var lastInvite: invited === "" ? ({}) : {
        contact: invited,
        link: "https://cloud.example.org/share/0fTq8mYc2kQ",
        role: invitedRole,
        label: fill(invitedRole === "manager" ? "Đã thêm %@ · Quản lý" : "Đã thêm %@ · Thành viên", [invited]),
        note: fill("Đám mây không tự gửi thư. Bạn gửi link cho %@ bằng Mail / tin nhắn, chỉ tài khoản đó mở được.", [invited])
    }
    function inviteDaysOptions() {
        return [{ value: 1, title: tr("1 ngày") },
                { value: 7, title: tr("7 ngày") },
                { value: 30, title: tr("30 ngày") },
                { value: 0, title: tr("không hạn"), icon: "infinity" }]
    }
    function inviteRoleOptions() {
        return [{ value: "member", title: tr("Thành viên"), icon: "eye" },
                { value: "manager", title: tr("Quản lý"), icon: "pencil" }]
    }
    function openShareSheet() {}
    function setInviteDays(days) { inviteDays = days }
    function invite() {}
    function sendMail() {}
    function sendMessage() {}
    function copyInviteLink() {}
    readonly property string removeTitle: fill("Xoá %@ khỏi nhóm?", ["Lê Bảo"])
    readonly property string deleteTitle: isOwner ? fill("Xoá nhóm %@?", [title]) : fill("Rời nhóm %@?", [title])
    readonly property string deleteMessage: isOwner
        ? fill("Mọi thành viên mất quyền truy cập ngay và %lld key của nhóm bị xoá khỏi đám mây. Nên chuyển key cần giữ về kho cá nhân trước.", [3])
        : tr("Key của nhóm sẽ bị xoá khỏi máy này. Bạn cần được mời lại để vào nhóm.")
    readonly property string deleteAction: isOwner ? tr("Xoá nhóm") : tr("Rời nhóm")

    function close() {}
    function headerMenu() { return [] }
    function headerAction(action) {}
    function memberMenu(index) { return [] }
    function memberAction(index, action) {}
    function commitRename() {}
    function askDeleteTeam() {}
    function openKey(id) {}
}
