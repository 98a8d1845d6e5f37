import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Safety

// One scan in full: what it found, each finding with a button that shows its file in the
// file manager, and how each history source fared. Shows the record it was given.
CYSheetScaffold {
    id: sheet
    objectName: "safety.recordDetail"

    property ScanRecordDetailModel model

    signal close

    header: CYSheetHeader {
        mood: sheet.model && sheet.model.mood === "worried" ? BeChot.Worried : BeChot.Proud
        title: sheet.model ? sheet.model.title : ""
        subtitle: sheet.model ? sheet.model.subtitle : ""
        onClose: sheet.close()
    }

    CYSection {
        title: sheet.model ? sheet.model.findingsTitle : ""
    }

    CYCard {
        visible: sheet.model !== null && sheet.model.findings.length === 0
        style: CYCardStyle.Surface
        radius: CYRadius.card
        padding: CYSpacing.xl
        Layout.fillWidth: true

        RowLayout {
            spacing: CYSpacing.sm
            CYIcon {
                name: "checkmark.seal.fill"
                size: 14
                color: CYColor.success
            }
            CYText {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("Không tìm thấy key nào trong lần quét này")
                font: CYFont.appFootnoteSemibold
                color: CYColor.success
            }
        }
    }

    Rectangle {
        visible: sheet.model !== null && sheet.model.findings.length > 0
        Layout.fillWidth: true
        implicitHeight: findings.implicitHeight
        radius: CYRadius.section
        color: CYColor.surface

        Column {
            id: findings
            x: 14
            width: parent.width - 28
            Repeater {
                model: sheet.model ? sheet.model.findings : []
                delegate: FindingRow {}
            }
        }
    }

    CYSection {
        title: qsTr("Nguồn")
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: sources.implicitHeight
        radius: CYRadius.section
        color: CYColor.surface

        Column {
            id: sources
            x: 14
            width: parent.width - 28
            Repeater {
                model: sheet.model ? sheet.model.sources : []
                delegate: SourceRow {}
            }
        }
    }

    component FindingRow: Item {
        id: findingRow
        required property var modelData
        width: parent ? parent.width : 0
        implicitHeight: findingLine.implicitHeight + 20

        RowLayout {
            id: findingLine
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: CYSpacing.md

            CYIcon {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 18
                name: findingRow.modelData.exposed ? "exclamationmark.triangle.fill" : "lightbulb.fill"
                size: 14
                color: findingRow.modelData.exposed ? CYColor.danger : CYColor.amberText
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: CYSpacing.xxxs
                RowLayout {
                    Layout.fillWidth: true
                    spacing: CYSpacing.xs
                    CYText {
                        text: findingRow.modelData.title
                        font: CYFont.appFootnoteBold
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.preferredWidth: implicitWidth
                        Layout.minimumWidth: Math.min(implicitWidth, 120)
                    }
                    CYText {
                        Layout.fillWidth: true
                        text: findingRow.modelData.masked
                        font: CYFont.monoSmall
                        color: CYColor.inkSecondary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                CYText {
                    Layout.fillWidth: true
                    text: findingRow.modelData.line
                    font: CYFont.appCaption
                    color: findingRow.modelData.exposed ? CYColor.dangerText : CYColor.inkSecondary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                CYText {
                    Layout.fillWidth: true
                    text: findingRow.modelData.location
                    font: CYFont.monoMicro
                    color: CYColor.inkSecondary
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                }
            }
            Item {
                Layout.minimumWidth: 8
            }
            CYRoundButton {
                objectName: "safety.revealFinding." + findingRow.modelData.index
                symbol: "magnifyingglass"
                tint: CYColor.ink
                help: qsTr("Hiện tệp trong trình quản lý tệp")
                onClicked: findingRow.modelData.host.reveal(findingRow.modelData.index)
            }
        }
        Rectangle {
            visible: !findingRow.modelData.last
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: CYColor.softFill
        }
    }

    component SourceRow: Item {
        id: sourceRow
        required property var modelData
        width: parent ? parent.width : 0
        implicitHeight: sourceLine.implicitHeight + 18

        RowLayout {
            id: sourceLine
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter

            CYText {
                text: sourceRow.modelData.name
                font: CYFont.appFootnoteSemibold
            }
            Item {
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: CYSpacing.xxs
                readonly property color tone: sourceRow.modelData.tone === "accent" ? CYColor.success
                                            : sourceRow.modelData.tone === "danger" ? CYColor.dangerText : CYColor.inkSecondary
                CYIcon {
                    visible: sourceRow.modelData.symbol !== ""
                    name: sourceRow.modelData.symbol
                    size: 12
                    color: parent.tone
                }
                CYText {
                    text: sourceRow.modelData.status
                    font: CYFont.appCaption
                    color: parent.tone
                }
            }
        }
        Rectangle {
            visible: !sourceRow.modelData.last
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: CYColor.softFill
        }
    }
}
