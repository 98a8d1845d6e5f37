import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// Where the leak scanner found the key's value, newest first: still active (the current value,
// not dismissed), dismissed as not a real key, or retired by a rotation. Sources and
// locations are shown as recorded.
//   SecretExposuresSection { id: exposures; model: page.model; visible: exposures.count > 0
//       viewTop: …; viewHeight: … }
// A key may have hundreds of them: only the rows inside the part of the page on screen
// (`viewTop`, `viewHeight`, in this section's coordinates) are made, the others when the page
// scrolls to them (RowSlice); without a view every row is made. The rows come from the
// model's list one by one, so only the rows made are ever worded.
ColumnLayout {
    id: section
    objectName: "exposuresSection"

    required property SecretDetailModel model
    property real viewTop: 0
    property real viewHeight: Infinity

    spacing: CYSpacing.sm

    readonly property int count: section.model.exposureList.count

    CYSection {
        title: qsTr("Nơi phát hiện")
    }

    Rectangle {
        id: box
        objectName: "exposuresBox"
        Layout.fillWidth: true
        implicitHeight: rows.contentHeight
        radius: CYRadius.section
        color: CYColor.surface

        RowSlice {
            id: rows
            x: 16
            width: parent.width - 32
            box: box
            viewTop: section.viewTop
            viewHeight: section.viewHeight
            model: section.model.exposureList

            delegate: Column {
                id: slot

                required property string source
                required property string location
                required property bool active
                required property string stateText
                required property bool last

                width: slot.ListView.view ? slot.ListView.view.width : 0

                RowLayout {
                    objectName: "exposureRow"
                    width: parent.width
                    height: implicitHeight + 24
                    spacing: CYSpacing.lg

                    Item {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 22
                        implicitHeight: 20
                        CYIcon {
                            objectName: "exposureIcon"
                            anchors.centerIn: parent
                            name: slot.active ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                            size: 16
                            color: slot.active ? CYColor.danger : CYColor.success
                        }
                    }

                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: true
                        spacing: CYSpacing.xxxs

                        CYText {
                            Layout.fillWidth: true
                            text: slot.source
                            font: CYFont.appCalloutBold
                            color: CYColor.ink
                            wrapMode: Text.Wrap
                        }
                        CYText {
                            objectName: "exposureLocation"
                            Layout.fillWidth: true
                            text: slot.location
                            font: CYFont.monoSmall
                            color: CYColor.inkSecondary
                            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        CYText {
                            objectName: "exposureState"
                            Layout.fillWidth: true
                            text: slot.stateText
                            font: CYFont.appCaption
                            color: slot.active ? CYColor.dangerText : CYColor.inkSecondary
                            wrapMode: Text.Wrap
                        }
                    }
                }

                Rectangle {
                    objectName: "exposureDivider"
                    visible: !slot.last
                    width: parent.width
                    height: 1
                    color: CYColor.softFill
                }
            }
        }
    }
}
