import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Safety

// The keys the system detected and the user has not saved (copied, downloaded, found in an
// agent's history, handed over by an agent): "Lưu" opens the editor with the key, the cross
// dismisses it for good, "Bỏ qua tất cả" (from two rows on) dismisses the rows as drawn.
// Shown only while there is a row; long lists scroll inside the card.
ColumnLayout {
    id: list
    objectName: "safety.unsavedList"

    property UnsavedKeysModel model: UnsavedKeysModel {}

    visible: list.model.count > 0
    spacing: CYSpacing.sm

    RowLayout {
        Layout.fillWidth: true

        CYSection {
            title: list.model.header
        }
        Item {
            Layout.fillWidth: true
        }
        CYPlainButton {
            id: dismissAll
            objectName: "safety.dismissAll"
            visible: list.model.showsDismissAll
            topPadding: CYSpacing.xs
            text: qsTr("Bỏ qua tất cả")
            font: CYFont.appCaptionBold
            // The rows as they are drawn now: one that arrives after this is left alone.
            onClicked: list.model.dismissAll(rows.ids)
        }
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: bounded.implicitHeight

        CYBoundedList {
            id: bounded
            anchors.left: parent.left
            anchors.right: parent.right
            maxHeight: 440
            cornerRadius: CYRadius.section
            cornerColor: CYColor.background

            Rectangle {
                width: bounded.width
                implicitHeight: rows.implicitHeight
                color: CYColor.surface

                Column {
                    id: rows
                    readonly property var ids: list.model.rows.map(row => row.id)
                    x: 14
                    width: parent.width - 28

                    Repeater {
                        model: list.model.rows
                        delegate: UnsavedKeyRow {}
                    }
                }
            }
        }
        // The card's border and corners stay put while the rows scroll.
        Rectangle {
            anchors.fill: bounded
            radius: CYRadius.section
            color: "transparent"
            border.width: 2
            border.color: CYColor.sand
        }
    }

    component UnsavedKeyRow: Item {
        id: rowItem
        required property var modelData
        width: parent ? parent.width : 0
        implicitHeight: line.implicitHeight + 20

        RowLayout {
            id: line
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: CYSpacing.lg

            KindTileSmall {
                kind: rowItem.modelData.kind
                letter: rowItem.modelData.letter
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: CYSpacing.xxxs

                RowLayout {
                    Layout.fillWidth: true
                    spacing: CYSpacing.xs
                    CYText {
                        text: rowItem.modelData.title
                        font: CYFont.appCalloutBold
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.preferredWidth: implicitWidth
                        Layout.minimumWidth: Math.min(implicitWidth, 120)
                    }
                    CYText {
                        text: rowItem.modelData.masked
                        font: CYFont.monoSmall
                        color: CYColor.inkSecondary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                CYText {
                    Layout.fillWidth: true
                    text: rowItem.modelData.origin
                    font: CYFont.appCaption
                    color: CYColor.inkSecondary
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                }
            }
            Item {
                Layout.minimumWidth: 8
            }
            CYPillButton {
                objectName: "safety.unsavedRow." + rowItem.modelData.index + ".save"
                text: qsTr("Lưu")
                kind: CYPillButtonStyle.Primary
                compact: true
                onClicked: rowItem.modelData.host.save(rowItem.modelData.id)
            }
            CYIconButton {
                objectName: "safety.unsavedRow." + rowItem.modelData.index + ".dismiss"
                systemImage: "xmark"
                size: 32
                symbolSize: 12
                label: qsTr("Bỏ qua")
                onClicked: rowItem.modelData.host.dismiss(rowItem.modelData.id)
            }
        }
        Rectangle {
            visible: !rowItem.modelData.last
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: CYColor.sand
        }
    }
}
