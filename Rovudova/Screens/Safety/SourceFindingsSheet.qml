import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault
import Rovudova.Screens.Safety

// What the leak scanner found in one history source: the stored keys whose value was seen
// there, each with "Rotate", and the unknown keys found there, each with "Lưu" (the sheet
// closes, the editor opens 0.35 s later) and a skip that dismisses it for good; else the
// proud empty state. Follows the vault while it shows.
CYSheetScaffold {
    id: sheet
    objectName: "safety.findings"

    property SourceFindingsModel model: SourceFindingsModel {}

    signal close

    header: CYSheetHeader {
        mood: sheet.model.mood === "worried" ? BeChot.Worried : BeChot.Proud
        title: sheet.model.title
        subtitle: sheet.model.subtitle
        onClose: sheet.close()
    }

    CYCard {
        objectName: "safety.findingsEmpty"
        visible: sheet.model.empty
        style: CYCardStyle.Surface
        radius: CYRadius.card
        padding: CYSpacing.xxl
        Layout.fillWidth: true

        RowLayout {
            spacing: CYSpacing.sm
            CYIcon {
                name: "checkmark.seal.fill"
                size: 15
                color: CYColor.success
            }
            CYText {
                Layout.fillWidth: true
                text: sheet.model.emptyText
                font: CYFont.appCalloutSemibold
                color: CYColor.success
                wrapMode: Text.Wrap
            }
        }
    }

    ColumnLayout {
        visible: sheet.model.exposedRows.length > 0
        spacing: CYSpacing.sm
        Layout.fillWidth: true

        CYSection {
            title: qsTr("Key trong kho bị lộ ở đây")
        }
        RowList {
            Layout.fillWidth: true
            Repeater {
                model: sheet.model.exposedRows
                delegate: ExposedRow {}
            }
        }
    }

    ColumnLayout {
        visible: sheet.model.unknownRows.length > 0
        spacing: CYSpacing.sm
        Layout.fillWidth: true

        CYSection {
            title: qsTr("Key lạ chưa lưu (đã lộ)")
        }
        RowList {
            Layout.fillWidth: true
            Repeater {
                model: sheet.model.unknownRows
                delegate: UnknownRow {}
            }
        }
        CYText {
            Layout.fillWidth: true
            leftPadding: CYSpacing.xxs
            text: qsTr("Key lạ đã nằm trong lịch sử chat — lưu lại rồi rotate ở trang nhà cung cấp.")
            font: CYFont.appCaption
            color: CYColor.inkSecondary
            wrapMode: Text.Wrap
        }
    }

    // The rotation of an exposed key, over this sheet; its own end clears `rotating`.
    RotateSheetHost {
        id: rotateSheet
        objectName: "safety.findingsRotateSheet"
        secretId: sheet.model.rotating
        presented: sheet.model.rotating !== ""
        onPresentedChanged: {
            if (!rotateSheet.presented)
                sheet.model.rotating = ""
        }
    }
    Connections {
        target: sheet.model
        function onCloseRequested() {
            sheet.close()
        }
    }

    // A card of rows on `surface`, 14 in from its sides.
    component RowList: Rectangle {
        id: card
        default property alias rows: column.data
        implicitHeight: column.implicitHeight
        radius: CYRadius.section
        color: CYColor.surface

        Column {
            id: column
            x: 14
            width: card.width - 28
        }
    }

    component Divider: Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: CYColor.softFill
    }

    component ExposedRow: Item {
        id: exposedRow
        required property var modelData
        width: parent ? parent.width : 0
        implicitHeight: exposedLine.implicitHeight + 20

        RowLayout {
            id: exposedLine
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: CYSpacing.lg

            KindTile {
                kind: exposedRow.modelData.kind
                service: exposedRow.modelData.service
                size: 40
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: CYSpacing.xxxs
                CYText {
                    Layout.fillWidth: true
                    text: exposedRow.modelData.name
                    font: CYFont.appCalloutBold
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                Repeater {
                    model: exposedRow.modelData.locations
                    delegate: CYText {
                        required property string modelData
                        Layout.fillWidth: true
                        text: modelData
                        font: CYFont.monoSmall
                        color: CYColor.inkSecondary
                        maximumLineCount: 1
                        elide: Text.ElideMiddle
                    }
                }
                CYText {
                    visible: exposedRow.modelData.more !== ""
                    text: exposedRow.modelData.more
                    font: CYFont.appCaption
                    color: CYColor.inkSecondary
                }
            }
            Item {
                Layout.minimumWidth: 8
            }
            CYPillButton {
                objectName: "safety.exposedRow." + exposedRow.modelData.index + ".rotate"
                text: qsTr("Rotate")
                kind: CYPillButtonStyle.Danger
                compact: true
                onClicked: exposedRow.modelData.host.rotate(exposedRow.modelData.id)
            }
        }
        Divider {
            visible: !exposedRow.modelData.last
        }
    }

    component UnknownRow: Item {
        id: unknownRow
        required property var modelData
        width: parent ? parent.width : 0
        implicitHeight: unknownLine.implicitHeight + 20

        RowLayout {
            id: unknownLine
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: CYSpacing.lg

            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: CYRadius.medium
                color: CYColor.sand
                CYIcon {
                    anchors.centerIn: parent
                    name: unknownRow.modelData.symbol
                    size: 15
                    color: CYColor.onSand
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: CYSpacing.xxxs
                CYText {
                    Layout.fillWidth: true
                    text: unknownRow.modelData.title
                    font: CYFont.appCalloutBold
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                CYText {
                    Layout.fillWidth: true
                    text: unknownRow.modelData.masked
                    font: CYFont.monoCaption
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                CYText {
                    Layout.fillWidth: true
                    text: unknownRow.modelData.location
                    font: CYFont.monoSmall
                    color: CYColor.inkSecondary
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                }
            }
            Item {
                Layout.minimumWidth: 8
            }
            CYPillButton {
                objectName: "safety.unknownRow." + unknownRow.modelData.index + ".save"
                text: qsTr("Lưu")
                kind: CYPillButtonStyle.Primary
                compact: true
                onClicked: unknownRow.modelData.host.saveUnknown(unknownRow.modelData.index)
            }
            CYRoundButton {
                objectName: "safety.unknownRow." + unknownRow.modelData.index + ".dismiss"
                symbol: "xmark"
                symbolSize: 11
                tint: CYColor.ink
                help: qsTr("Bỏ qua")
                onClicked: unknownRow.modelData.host.dismissUnknown(unknownRow.modelData.index)
            }
        }
        Divider {
            visible: !unknownRow.modelData.last
        }
    }
}
