import QtQuick
import Rovudova.Design
import Rovudova.Sync

// The sharing dialog of a team's share, just after an invitation went through, over a sample
// sheet (nothing reaches a store).
PageFrame {
    title: "Chia sẻ nhóm"

    Rectangle {
        width: dialog.implicitWidth + 2
        height: dialog.implicitHeight + 2
        color: CYColor.background
        border.color: CYColor.line

        CloudShareDialog {
            id: dialog
            x: 1
            y: 1
            width: implicitWidth
            height: implicitHeight
            role: "manager"
            sheet: QtObject {
                property string teamName: "Backend"
                property string link: "https://cloud.rovudova.invalid/share/k3m7q9tzx2pah5vnd8wre4yc2f"
                property bool busy: false
                property string lastInvited: "bao@example.org"
                signal invited
                function invite(contact, asManager) {}
                function copyLink() {}
                function sendEmail() {}
                function close() {}
            }
        }
    }
}
