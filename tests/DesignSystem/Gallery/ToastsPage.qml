import QtQuick
import Rovudova.Design
import Rovudova.App

// Toasts as they hang at the top of the window: a confirmation, a failure, a team joined, an
// edit that cloud sync set aside and a text long enough to be cut at two lines, over a
// stand-in for a screen.
PageFrame {
    title: "Toasts"

    Rectangle {
        width: 640
        height: 450
        color: CYColor.background
        border.color: CYColor.line

        Column {
            x: 24
            y: 24
            spacing: 12

            Repeater {
                model: 6
                Rectangle {
                    width: 592
                    height: 56
                    radius: 18
                    color: CYColor.surface
                }
            }
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 14
            spacing: 18

            // Texts of the application's own table, so the English pages show its English.
            ToastCapsule {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTranslate("Rovudova", "Đã cài cy — mở terminal gõ cy ls để thử")
                icon: "checkmark.circle.fill"
            }
            ToastCapsule {
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.fill(qsTranslate("Rovudova", "Không lưu được kho trên máy: %@"), ["EACCES"])
                icon: "xmark.octagon.fill"
            }
            ToastCapsule {
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.fill(qsTranslate("Rovudova", "Đã vào nhóm %@"), ["Backend"])
                icon: "person.2.fill"
            }
            ToastCapsule {
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.fill(qsTranslate("Rovudova", "%@ vừa được đổi trên máy khác: bản sửa của bạn được giữ lại làm giá trị trước"),
                                ["OPENAI_API_KEY"])
                icon: "clock.arrow.circlepath"
            }
            ToastCapsule {
                anchors.horizontalCenter: parent.horizontalCenter
                maximumWidth: 420
                text: qsTranslate("Rovudova", "Chọn thư mục Home để Rovudova ghi hướng dẫn (chỉ tên biến, không có key) vào tệp toàn cục của Claude Code, Codex, Gemini CLI.")
                icon: "exclamationmark.triangle.fill"
            }
        }
    }
}
