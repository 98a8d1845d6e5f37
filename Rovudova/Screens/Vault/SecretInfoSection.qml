import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design
import Rovudova.Screens.Vault

// The life of the key at a glance: when it last changed, its rotation reminder, its expiry
// and the provider's key page (the one row that opens something), and under the box when it
// was made, last copied and last used by an agent. Dates are worded in the system's locale.
//   SecretInfoSection { model: page.model }
ColumnLayout {
    id: section
    objectName: "infoSection"

    required property SecretDetailModel model

    spacing: CYSpacing.sm

    // The rows with the section beside each, for the rows' delegates.
    readonly property var rowEntries: {
        const rows = section.model.infoRows
        const entries = []
        for (let i = 0; i < rows.length; ++i)
            entries.push({ entry: rows[i], host: section })
        return entries
    }

    component InfoRow: RowLayout {
        id: line

        required property var entry

        spacing: CYSpacing.lg

        Item {
            implicitWidth: 22
            implicitHeight: 22
            CYIcon {
                anchors.centerIn: parent
                name: line.entry.symbol
                size: 15
                color: CYColor.inkSecondary
            }
        }
        CYText {
            text: line.entry.title
            font: CYFont.appCalloutSemibold
            color: CYColor.ink
        }
        // Takes the rest of the row, and wraps when the rest is too short. The provider's host
        // ("console.aws.amazon.com") breaks after a dot rather than inside a word: a zero-width
        // space after each dot.
        CYText {
            objectName: "infoValue"
            Layout.fillWidth: true
            text: line.entry.chevron ? line.entry.value.replace(/([./])(?=[^\s./])/g, "$1\u200B") : line.entry.value
            font: CYFont.appFootnoteRegular
            color: CYColor.inkSecondary
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
        }
        CYIcon {
            visible: line.entry.chevron
            name: "chevron.right"
            size: 12
            color: CYColor.inkSecondary
        }
    }

    CYSection {
        title: qsTr("Thông tin")
    }

    Rectangle {
        objectName: "infoBox"
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight
        radius: CYRadius.section
        color: CYColor.surface

        Column {
            id: rows
            x: 16
            width: parent.width - 32

            Repeater {
                model: section.rowEntries

                delegate: Column {
                    id: slot

                    required property var modelData
                    required property int index

                    width: slot.modelData.host.width - 32

                    Rectangle {
                        objectName: "infoDivider"
                        visible: slot.index > 0
                        width: parent.width
                        height: 1
                        color: CYColor.softFill
                    }

                    // The chevron's row is also a button; the others open nothing.
                    Item {
                        width: parent.width
                        height: line.height

                        InfoRow {
                            id: line
                            objectName: "infoRow"
                            width: parent.width
                            height: Math.max(48, implicitHeight)
                            entry: slot.modelData.entry
                        }

                        T.AbstractButton {
                            id: link
                            objectName: "providerPageRow"
                            anchors.fill: parent
                            visible: slot.modelData.entry.chevron
                            focusPolicy: Qt.TabFocus
                            text: slot.modelData.entry.title
                            Accessible.name: link.text
                            onClicked: slot.modelData.host.model.openProviderPage()

                            HoverHandler {
                                cursorShape: Qt.PointingHandCursor
                            }
                        }
                    }
                }
            }
        }
    }

    CYText {
        objectName: "footnote"
        Layout.fillWidth: true
        leftPadding: CYSpacing.xxs
        text: section.model.footnote
        font: CYFont.appCaption
        color: CYColor.inkSecondary
        wrapMode: Text.Wrap
    }
}
