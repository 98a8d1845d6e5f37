import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The rotation checklist's face over any object with a RotateChecklistModel's properties (the
// gallery gives samples): the mood and counts in the header, why rotating matters, one row
// per team key (rotated, or its "Rotate" button) and "Xong"/"Để sau".
CYSheetScaffold {
    id: checklist

    required property var model

    implicitWidth: 540
    implicitHeight: 620
    showsFooter: true

    header: CYSheetHeader {
        mood: checklist.model.allRotated ? BeChot.Proud : BeChot.Worried
        title: qsTr("Rotate key đã chia sẻ")
        subtitle: checklist.model.subtitle
        onClose: checklist.model.close()
    }

    CYText {
        Layout.fillWidth: true
        text: checklist.model.explanation
        font: CYFont.appFootnoteRegular
        color: CYColor.inkSecondary
        wrapMode: Text.Wrap
    }

    Rectangle {
        objectName: "checklist.list"
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight
        radius: CYRadius.section
        color: CYColor.surface
        visible: checklist.model.total > 0

        Column {
            id: rows
            width: parent.width

            Repeater {
                model: checklist.model.rows

                delegate: Item {
                    id: row
                    required property var modelData
                    width: parent ? parent.width : 0
                    implicitHeight: line.implicitHeight + 20

                    RowLayout {
                        id: line
                        x: 12
                        y: 10
                        width: row.width - 24
                        spacing: CYSpacing.md

                        CYIcon {
                            name: row.modelData.rotated ? "checkmark.circle.fill" : "exclamationmark.circle.fill"
                            size: 18
                            color: row.modelData.rotated ? CYColor.success : "#FF9F43" // fixed colour
                        }
                        TeamKeyLabel {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            name: row.modelData.name
                            envName: row.modelData.envName
                        }
                        CYPillButton {
                            objectName: "checklist.rotate." + row.modelData.name
                            visible: !row.modelData.rotated
                            kind: CYPillButtonStyle.Accent
                            compact: true
                            text: qsTr("Rotate")
                            onClicked: row.modelData.host.startRotate(row.modelData.id)
                        }
                        CYText {
                            visible: row.modelData.rotated
                            text: qsTr("Đã rotate")
                            font: CYFont.appCaptionBold
                            color: CYColor.success
                        }
                    }
                }
            }
        }
    }

    footer: CYPillButton {
        objectName: "checklist.done"
        kind: checklist.model.allRotated ? CYPillButtonStyle.Primary : CYPillButtonStyle.Outline
        text: checklist.model.allRotated ? qsTr("Xong") : qsTr("Để sau")
        onClicked: checklist.model.close()
    }
}
