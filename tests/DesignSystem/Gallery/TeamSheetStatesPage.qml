import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Agent

// The team sheet while its share loads (with an error line), once the team is gone, and its
// two confirmations: removing a member, deleting the team.
PageFrame {
    title: "Team sheet states"

    Row {
        spacing: 16

        Repeater {
            model: ["loading", "gone"]

            delegate: Rectangle {
                id: frame
                required property string modelData
                width: 562
                height: 682
                color: CYColor.background
                border.width: 1
                border.color: CYColor.line

                TeamSheetContent {
                    anchors.fill: parent
                    anchors.margins: 1
                    model: TeamSheetSample {
                        view: frame.modelData
                        error: frame.modelData === "loading" ? qsTranslate("Rovudova", "Không có mạng. Thử lại sau.") : ""
                    }
                }
            }
        }

        Column {
            spacing: 16

            TeamSheetSample {
                id: owner
            }
            CYConfirmSheet {
                title: owner.removeTitle
                message: qsTranslate("Rovudova", "Họ ngừng nhận key mới ngay. Key cũ họ đã thấy vẫn dùng được tới khi bạn rotate.")
                confirm: qsTranslate("Rovudova", "Xoá khỏi nhóm")
            }
            CYConfirmSheet {
                title: owner.deleteTitle
                message: owner.deleteMessage
                confirm: owner.deleteAction
            }
        }
    }
}
