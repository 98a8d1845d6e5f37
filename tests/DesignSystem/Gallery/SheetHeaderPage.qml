import QtQuick
import Rovudova.Design

// Sheet headers at 480 pixels: short, a long title (one line, shrunk), a two-line monospaced
// subtitle, a caption subtitle with an accessory.
PageFrame {
    title: "Sheet header"

    Column {
        spacing: 14

        Repeater {
            model: [
                { mood: BeChot.Happy, title: "Thêm key", subtitle: "", mono: false, accessory: false },
                { mood: BeChot.Worried, title: "Một tiêu đề rất dài của trang xoay vòng key bị lộ", subtitle: "", mono: false, accessory: false },
                { mood: BeChot.Proud, title: "Xoay vòng", subtitle: "sk-proj-0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz", mono: true, accessory: false },
                { mood: BeChot.Sleepy, title: "Nhóm", subtitle: "3 thành viên · bạn là chủ nhóm", mono: false, accessory: true }
            ]

            Rectangle {
                id: cell
                required property var modelData
                width: 480
                height: header.implicitHeight + 30
                color: CYColor.background
                border.color: CYColor.line

                CYSheetHeader {
                    id: header
                    x: 20
                    y: 18
                    width: parent.width - 40
                    mood: cell.modelData.mood
                    title: cell.modelData.title
                    subtitle: cell.modelData.subtitle
                    mono: cell.modelData.mono

                    CYIconButton {
                        visible: cell.modelData.accessory
                        systemImage: "ellipsis"
                        size: 36
                        label: "Thêm"
                    }
                }
            }
        }
    }
}
