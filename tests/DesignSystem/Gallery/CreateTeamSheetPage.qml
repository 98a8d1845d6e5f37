import QtQuick
import Rovudova.Design
import Rovudova.Screens.Agent

// The create-team sheet at its 480 × 360: empty, while a team is being created, and after a
// creation failed (the owner's cloud full).
PageFrame {
    title: "Tạo nhóm"

    Row {
        spacing: 24

        Repeater {
            model: [
                { name: "", busy: false, error: "" },
                { name: "Dobbin – Prod", busy: true, error: "" },
                { name: "Dobbin – Prod", busy: false, error: "Đám mây của chủ nhóm đã hết dung lượng" }
            ]

            Rectangle {
                id: sample
                required property var modelData
                width: 480
                height: 360
                color: CYColor.background
                border.color: CYColor.line

                CreateTeamSheet {
                    anchors.fill: parent
                    anchors.margins: 1
                    model: QtObject {
                        readonly property string name: sample.modelData.name
                        readonly property bool busy: sample.modelData.busy
                        readonly property string error: qsTranslate("Rovudova", sample.modelData.error)
                        readonly property bool canCreate: name.length > 0 && !busy
                        function startCreate() {}
                        function close() {}
                    }
                }
            }
        }
    }
}
