import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design
import Rovudova.Screens.Safety

// The scan history: one row per scan, newest first, with its date, mode, size, duration and
// outcome; a row opens the scan's detail over this sheet. The menu (only with a history)
// clears the whole history at once, without asking, and closes the sheet. A scan that ends
// while the sheet shows adds its row on top.
CYSheetScaffold {
    id: sheet
    objectName: "safety.history"

    property ScanHistoryModel model: ScanHistoryModel {}

    signal close

    header: CYSheetHeader {
        mood: BeChot.Happy
        title: qsTr("Lịch sử quét")
        subtitle: sheet.model.subtitle
        onClose: sheet.close()

        CYPopMenu {
            id: menu
            objectName: "safety.historyMenu"
            visible: !sheet.model.empty
            menuWidth: 210
            Accessible.name: qsTr("Thêm")
            Layout.alignment: Qt.AlignVCenter

            contentItem: CYMenuFace {
                size: 36
                fill: CYColor.softFill
            }
            sections: [
                CYMenuSection {
                    CYMenuItem {
                        objectName: "safety.clearHistoryItem"
                        title: qsTr("Xoá lịch sử quét")
                        icon: "trash"
                        destructive: true
                        onTriggered: sheet.model.clearHistory()
                    }
                }
            ]
        }
    }

    CYCard {
        objectName: "safety.historyEmpty"
        visible: sheet.model.empty
        style: CYCardStyle.Surface
        radius: CYRadius.card
        padding: CYSpacing.xl
        Layout.fillWidth: true

        CYText {
            text: qsTr("Chưa có lần quét nào.")
            font: CYFont.appCaption
            color: CYColor.inkSecondary
        }
    }

    Rectangle {
        visible: !sheet.model.empty
        Layout.fillWidth: true
        implicitHeight: records.implicitHeight
        radius: CYRadius.section
        color: CYColor.surface

        Column {
            id: records
            x: 14
            width: parent.width - 28

            Repeater {
                model: sheet.model.rows
                delegate: RecordRow {}
            }
        }
    }

    // The detail of the record in `detail`, over this sheet; its close clears it.
    CYSheetHost {
        id: detailHost
        objectName: "safety.recordDetailSheet"
        width: 620
        height: 640
        presented: sheet.model.detail !== null
        onPresentedChanged: {
            if (!detailHost.presented)
                sheet.model.closeDetail()
        }
        Loader {
            id: detailLoader
            active: detailHost.presented
            sourceComponent: ScanRecordDetail {}
            onLoaded: (detailLoader.item as ScanRecordDetail).model = sheet.model.detail

            Connections {
                target: detailLoader.item as ScanRecordDetail
                function onClose() {
                    detailHost.presented = false
                }
            }
        }
    }
    Connections {
        target: sheet.model
        function onCloseRequested() {
            sheet.close()
        }
    }

    component RecordRow: T.AbstractButton {
        id: recordRow
        required property var modelData
        readonly property color badgeFill: {
            switch (recordRow.modelData.badgeTone) {
            case "exposed": return CYColor.danger
            case "unsaved": return CYColor.amber
            case "stopped": return CYColor.softFill
            default: return CYColor.mint
            }
        }
        readonly property color badgeInk: {
            switch (recordRow.modelData.badgeTone) {
            case "exposed": return CYColor.onDanger
            case "unsaved": return CYColor.onAmber
            case "stopped": return CYColor.inkSecondary
            default: return CYColor.onMint
            }
        }

        objectName: "safety.historyRow." + recordRow.modelData.index
        width: parent ? parent.width : 0
        focusPolicy: Qt.TabFocus
        implicitHeight: rowLine.implicitHeight + 2 * CYSpacing.md
        onClicked: recordRow.modelData.host.openRecord(recordRow.modelData.id)

        // Plain children: a control's deferred content may not hold ids.
        Item {
            anchors.fill: parent
            RowLayout {
                id: rowLine
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: CYSpacing.lg

                Rectangle {
                    implicitWidth: 32
                    implicitHeight: 32
                    radius: CYRadius.small
                    color: CYColor.softFill
                    CYIcon {
                        anchors.centerIn: parent
                        name: recordRow.modelData.modeSymbol
                        size: 13
                        color: CYColor.ink
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: CYSpacing.xxxs
                    RowLayout {
                        spacing: CYSpacing.xs
                        CYText {
                            text: recordRow.modelData.date
                            font: CYFont.appFootnoteBold
                        }
                        Rectangle {
                            implicitWidth: modeText.implicitWidth + 12
                            implicitHeight: modeText.implicitHeight + 2
                            radius: height / 2
                            color: CYColor.softFill
                            CYText {
                                id: modeText
                                anchors.centerIn: parent
                                text: recordRow.modelData.modeText
                                font: CYFont.appMicroBold
                            }
                        }
                    }
                    CYText {
                        Layout.fillWidth: true
                        text: recordRow.modelData.line
                        font: CYFont.appCaption
                        color: CYColor.inkSecondary
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                Item {
                    Layout.minimumWidth: 8
                }
                Rectangle {
                    implicitWidth: badgeText.implicitWidth + 18
                    implicitHeight: badgeText.implicitHeight + 6
                    radius: height / 2
                    color: recordRow.badgeFill
                    CYText {
                        id: badgeText
                        anchors.centerIn: parent
                        text: recordRow.modelData.badge
                        font: CYFont.appSmallBold
                        color: recordRow.badgeInk
                    }
                }
                CYIcon {
                    name: "chevron.right"
                    size: 11
                    color: CYColor.inkSecondary
                }
            }
            Rectangle {
                visible: !recordRow.modelData.last
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: CYColor.softFill
            }
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }
}
