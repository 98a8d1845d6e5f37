import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The extra fields of a key made of several parts, each with its copy button (a public value
// goes plainly, a secret one like the key's value), and the cy run line that exports them
// all. A secret field is masked until the key is revealed, and never selectable text: on X11 a
// selection reaches every program, unmarked and never cleared.
//   SecretFieldsSection { id: fields; model: page.model; visible: fields.rowEntries.length > 0
//       viewTop: …; viewHeight: … }
// Only the rows inside the part of the page on screen (`viewTop`, `viewHeight`, in this
// section's coordinates) are made, the others when the page scrolls to them; without a view
// every row is made (RowSlice).
ColumnLayout {
    id: section
    objectName: "fieldsSection"

    required property SecretDetailModel model
    property real viewTop: 0
    property real viewHeight: Infinity

    spacing: CYSpacing.sm

    // The rows with their place and this section, for the delegates.
    readonly property var rowEntries: {
        const rows = section.model.fieldRows
        const entries = []
        for (let i = 0; i < rows.length; ++i)
            entries.push({ field: rows[i], last: i === rows.length - 1, host: section })
        return entries
    }

    CYSection {
        title: qsTr("Các trường")
    }

    Rectangle {
        id: box
        objectName: "fieldsBox"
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
            model: section.rowEntries

            delegate: Column {
                id: slot

                required property var modelData
                readonly property var field: modelData.field

                width: slot.modelData.host.width - 32

                RowLayout {
                    objectName: "fieldRow"
                    width: parent.width
                    height: implicitHeight + 20
                    spacing: CYSpacing.lg

                    Item {
                        implicitWidth: 22
                        implicitHeight: 22
                        CYIcon {
                            anchors.centerIn: parent
                            name: slot.field.symbol
                            size: 13
                            color: CYColor.inkSecondary
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: CYSpacing.xxxs

                        // The variable's name beside the title where both fit, else on the
                        // line under it: each whole wherever the row has the room.
                        CYFlow {
                            id: titleLine
                            Layout.fillWidth: true
                            spacing: CYSpacing.xxxs

                            // Widths in whole pixels: a fractional width rounded down elided
                            // a name that fits ("AWS_REGI…").
                            CYText {
                                id: fieldTitle
                                objectName: "fieldTitle"
                                width: Math.min(Math.ceil(implicitWidth), titleLine.width)
                                rightPadding: CYSpacing.xxs
                                text: slot.field.title
                                font: CYFont.appCalloutSemibold
                                color: CYColor.ink
                                elide: Text.ElideRight
                            }
                            CYText {
                                objectName: "fieldEnvName"
                                visible: slot.field.envName.length > 0
                                width: Math.min(Math.ceil(implicitWidth), titleLine.width)
                                height: Math.max(implicitHeight, fieldTitle.height)
                                verticalAlignment: Text.AlignVCenter
                                text: slot.field.envName
                                font: CYFont.monoSmall
                                color: CYColor.inkSecondary
                                elide: Text.ElideMiddle
                            }
                        }

                        CYText {
                            objectName: "fieldValue"
                            Layout.fillWidth: true
                            text: slot.field.value
                            font: CYFont.monoFootnote
                            color: CYColor.ink
                            maximumLineCount: 1
                            elide: Text.ElideMiddle
                        }
                    }

                    CYIconButton {
                        objectName: "copyFieldButton"
                        systemImage: "doc.on.doc"
                        style: CYCardStyle.Surface
                        size: 34
                        label: slot.field.help
                        confirms: true
                        onClicked: slot.modelData.host.model.copyField(slot.field.id)
                    }
                }

                Rectangle {
                    objectName: "fieldDivider"
                    visible: !slot.modelData.last
                    width: parent.width
                    height: 1
                    color: CYColor.softFill
                }
            }
        }
    }

    CYText {
        objectName: "runHint"
        Layout.fillWidth: true
        leftPadding: CYSpacing.xxs
        text: section.model.runHint
        font: CYFont.appCaption
        color: CYColor.inkSecondary
        wrapMode: Text.Wrap
    }
}
