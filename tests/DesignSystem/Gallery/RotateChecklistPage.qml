import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Agent

// The rotation checklist after a member's removal with none, some and all keys rotated.
PageFrame {
    title: "Rotation checklist"

    Row {
        spacing: 16

        Repeater {
            model: ["none", "some", "all"]

            delegate: Rectangle {
                id: frame
                required property string modelData
                width: 542
                height: 622
                color: CYColor.background
                border.width: 1
                border.color: CYColor.line

                RotateChecklistContent {
                    anchors.fill: parent
                    anchors.margins: 1
                    model: RotateChecklistSample { rotatedKeys: frame.modelData }
                }
            }
        }
    }
}
