import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// Values of the key that cloud sync set aside when another computer's change came first,
// newest first: when each was kept, its masked preview (never the value in clear), a copy
// button that copies it as the key's value is copied, and, on a key this computer may change,
// "Khôi phục", which makes it the value again and sets the replaced one aside.
//   SecretPreviousValuesSection { id: previous; model: page.model; visible: previous.count > 0 }
ColumnLayout {
    id: section
    objectName: "previousValuesSection"

    required property SecretDetailModel model

    spacing: CYSpacing.sm

    readonly property var rows: section.model.previousRows
    readonly property int count: section.rows.length

    CYSection {
        title: qsTr("Giá trị cũ")
    }

    Rectangle {
        objectName: "previousValuesBox"
        Layout.fillWidth: true
        implicitHeight: list.implicitHeight
        radius: CYRadius.section
        color: CYColor.surface

        Column {
            id: list
            x: 16
            width: parent.width - 32

            Repeater {
                // A delegate reads no id outside it: each entry carries the section.
                model: section.rows.map(row => ({ row: row, page: section }))

                delegate: Column {
                    id: slot

                    required property var modelData
                    required property int index

                    width: slot.parent ? slot.parent.width : 0

                    RowLayout {
                        objectName: "previousValueRow"
                        width: parent.width
                        height: implicitHeight + 20
                        spacing: CYSpacing.lg

                        Item {
                            implicitWidth: 22
                            implicitHeight: 22
                            CYIcon {
                                anchors.centerIn: parent
                                name: "clock.arrow.circlepath"
                                size: 13
                                color: CYColor.inkSecondary
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: CYSpacing.xxxs

                            CYText {
                                objectName: "previousValueKept"
                                Layout.fillWidth: true
                                text: slot.modelData.row.kept
                                font: CYFont.appCalloutSemibold
                                color: CYColor.ink
                                elide: Text.ElideRight
                            }
                            CYText {
                                objectName: "previousValuePreview"
                                Layout.fillWidth: true
                                text: slot.modelData.row.preview
                                font: CYFont.monoFootnote
                                color: CYColor.inkSecondary
                                maximumLineCount: 1
                                elide: Text.ElideMiddle
                            }
                        }

                        CYPillButton {
                            objectName: "restorePreviousValueButton"
                            visible: slot.modelData.page.model.editable
                            compact: true
                            kind: CYPillButtonStyle.Outline
                            text: qsTr("Khôi phục")
                            Accessible.name: text
                            onClicked: slot.modelData.page.model.restorePreviousValue(slot.modelData.row.id)
                        }

                        CYIconButton {
                            objectName: "copyPreviousValueButton"
                            systemImage: "doc.on.doc"
                            style: CYCardStyle.Surface
                            size: 34
                            label: qsTr("Chép giá trị cũ")
                            confirms: true
                            onClicked: slot.modelData.page.model.copyPreviousValue(slot.modelData.row.id)
                        }
                    }

                    Rectangle {
                        objectName: "previousValueDivider"
                        visible: slot.index < slot.modelData.page.count - 1
                        width: parent.width
                        height: 1
                        color: CYColor.softFill
                    }
                }
            }
        }
    }
}
