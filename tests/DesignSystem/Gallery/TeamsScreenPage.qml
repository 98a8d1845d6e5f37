import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The teams tab at 1100 pixels: without a team (the introduction alone on the left), and with
// three teams, one of each role.
PageFrame {
    title: "Nhóm"

    Repeater {
        model: ["none", "three"]

        Rectangle {
            id: sample
            required property string modelData
            width: 1100
            height: 760
            color: "transparent"
            border.color: CYColor.line
            CYLayout.isWide: true
            CYLayout.systemBars: true

            TeamsContent {
                anchors.fill: parent
                anchors.margins: 1
                model: TeamsSample { teamSet: sample.modelData }
            }
        }
    }
}
