import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Agent

// One team's sheet as its owner (with the rename row open), a manager and a member see it.
PageFrame {
    title: "Team sheet"

    Row {
        spacing: 16

        Repeater {
            model: ["owner", "manager", "member"]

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
                        renaming: frame.modelData === "owner"
                    }
                }
            }
        }
    }
}
