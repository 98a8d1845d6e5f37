import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// A screen with a sheet presented over it: the window dimmed behind, the sheet centred at the
// size its presenter gives, with its shadow.
PageFrame {
    title: "Sheet host"

    Rectangle {
        width: 640
        height: 440
        color: CYColor.background
        border.color: CYColor.line

        Column {
            x: 24
            y: 24
            spacing: 12

            Repeater {
                model: 5
                Rectangle {
                    width: 592
                    height: 64
                    radius: 18
                    color: CYColor.surface
                }
            }
        }

        CYSheetHost {
            presented: true
            width: 380
            height: 260

            CYSheetScaffold {
                showsFooter: true
                header: CYSheetHeader {
                    mood: BeChot.Worried
                    title: "Đổi key"
                }
                footer: CYPillButton {
                    text: "Lưu"
                }

                CYText {
                    text: "Nội dung của sheet."
                    Layout.fillWidth: true
                }
            }
        }
    }
}
