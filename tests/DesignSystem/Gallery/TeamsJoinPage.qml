import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The teams tab at 600 pixels (narrow) while a join runs, and after a join failed for an
// account that was not invited.
PageFrame {
    title: "Nhóm · Tham gia"

    Row {
        spacing: 24

        Repeater {
            model: [{ joining: true, failed: false }, { joining: false, failed: true }]

            Rectangle {
                id: sample
                required property var modelData
                width: 600
                height: 1180
                color: "transparent"
                border.color: CYColor.line
                CYLayout.isWide: false
                CYLayout.systemBars: true

                TeamsContent {
                    anchors.fill: parent
                    anchors.margins: 1
                    model: TeamsSample {
                        teamSet: "none"
                        inviteLink: "https://cloud.rovudova.invalid/share/k3v7q2m9x4"
                        joining: sample.modelData.joining
                        failed: sample.modelData.failed
                    }
                }
            }
        }
    }
}
