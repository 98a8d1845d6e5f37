import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.App
import Rovudova.Screens.Vault
import Rovudova.Screens.Safety

// The card of the leak scanner: the radar, the headline, the status line and three counters;
// then, with Home access, one chip per source found and the scan button, the history button
// and the menu that revokes the access; without it, what the scanner reads and the button
// that asks for the Home folder. Everything comes from the model, which follows the scanner
// and the vault. Escape stops a manual run while no sheet or popup is in front (the button's
// own shortcut, only for the sheet in front); Ctrl+Shift+R is the menu bar's command.
Item {
    id: panel
    objectName: "safety.scanPanel"

    property LeakScanPanelModel model: LeakScanPanelModel {}
    // A scanner runs in this program: the panel shows.
    readonly property bool available: panel.model.available
    // The width of a chip's column at least.
    readonly property real chipMinimumWidth: 150

    implicitHeight: panel.available ? column.implicitHeight + 40 : 0
    visible: panel.available

    CYRoundedBox {
        anchors.fill: parent
        radius: CYRadius.section
        color: CYColor.surface
        borderWidth: 2
        borderColor: panel.model.border === "mint" ? CYColor.mint
                   : panel.model.border === "danger" ? Qt.alpha(CYColor.danger, 0.5) : "transparent"
        Behavior on borderColor {
            ColorAnimation { duration: 350 }
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: CYSpacing.xxxl
        spacing: CYSpacing.xxl

        // The radar beside the headline and the status line, the counters under those; where
        // the counters' labels would be cut beside the radar (the narrowest window), they take
        // the card's whole width under the radar instead.
        GridLayout {
            id: summary
            objectName: "safety.scanSummary"
            Layout.fillWidth: true
            columns: 2
            columnSpacing: CYSpacing.xxxl
            rowSpacing: CYSpacing.md
            readonly property bool tilesBeside: width - radar.size - columnSpacing >= tiles.neededWidth

            LeakScanRadar {
                id: radar
                objectName: "safety.scanRadar"
                Layout.row: 0
                Layout.column: 0
                Layout.rowSpan: summary.tilesBeside ? 2 : 1
                Layout.alignment: Qt.AlignVCenter
                size: 118
                scanning: panel.model.radarScanning
                progress: panel.model.radarProgress
                alert: panel.model.radarAlert
            }

            ColumnLayout {
                Layout.row: 0
                Layout.column: 1
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: CYSpacing.md

                CYText {
                    id: headline
                    objectName: "safety.scanHeadline"
                    Layout.fillWidth: true
                    text: panel.model.headline
                    font: CYFont.displayTitle2
                    color: panel.model.headlineDanger ? CYColor.dangerText : CYColor.ink
                    // Whole at the narrowest window: a second line rather than a cut, its lines
                    // of about one length (no lone last word). Padding rather than a narrower
                    // item, so its height still follows its lines.
                    rightPadding: Math.max(0, width - CYFont.balancedWidth(text, font, width))
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }

                // Two lines at most; a file path is cut in its middle.
                CYText {
                    id: status
                    objectName: "safety.scanStatus"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 34
                    verticalAlignment: Text.AlignTop
                    font: panel.model.statusMono ? CYFont.monoSmall : CYFont.appFootnote
                    color: CYColor.inkSecondary
                    wrapMode: panel.model.statusMono ? Text.WrapAnywhere : Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: panel.model.statusMono ? MiddleElideText.elided(panel.model.statusLine, status.font, status.width, 2)
                                                 : panel.model.statusLine
                }
            }

            RowLayout {
                id: tiles
                objectName: "safety.scanTiles"
                // Three tiles of one width, each wide enough for the longest label.
                readonly property real neededWidth: 3 * Math.max(filesTile.neededWidth, bytesTile.neededWidth, foundTile.neededWidth)
                                                    + 2 * spacing
                Layout.row: 1
                Layout.column: summary.tilesBeside ? 1 : 0
                Layout.columnSpan: summary.tilesBeside ? 1 : 2
                Layout.fillWidth: true
                spacing: CYSpacing.sm

                StatTile {
                    id: filesTile
                    objectName: "safety.filesTile"
                    label: qsTr("TỆP")
                    value: panel.model.filesText
                }
                StatTile {
                    id: bytesTile
                    objectName: "safety.bytesTile"
                    label: qsTr("DỮ LIỆU")
                    value: panel.model.bytesText
                }
                StatTile {
                    id: foundTile
                    objectName: "safety.foundTile"
                    label: qsTr("PHÁT HIỆN")
                    value: panel.model.foundText
                    highlighted: panel.model.foundHighlighted
                }
            }
        }

        // With access: the sources and the actions.
        ColumnLayout {
            objectName: "safety.scanSources"
            visible: panel.model.hasAccess
            Layout.fillWidth: true
            spacing: CYSpacing.sm

            // Adaptive columns at least 150 wide, 6 apart, sharing the width equally.
            GridLayout {
                id: chips
                objectName: "safety.chipGrid"
                Layout.fillWidth: true
                visible: repeater.count > 0
                columns: Math.max(1, Math.floor((width + columnSpacing) / (panel.chipMinimumWidth + columnSpacing)))
                columnSpacing: CYSpacing.xs
                rowSpacing: CYSpacing.xs

                Repeater {
                    id: repeater
                    model: panel.model.chips
                    delegate: SourceChip {
                        required property var modelData
                        entry: modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 150
                        Layout.minimumWidth: 0
                        onSkip: modelData.host.skip(modelData.id)
                        onOpen: modelData.host.open(modelData.id)
                    }
                }
            }

            CYText {
                id: missing
                objectName: "safety.missingSources"
                visible: panel.model.missingText.length > 0
                text: panel.model.missingText
                font: CYFont.appCaption
                color: CYColor.inkSecondary
                opacity: 0.8

                HoverHandler {
                    id: missingPointer
                }
                CYToolTip {
                    text: panel.model.missingToolTip
                    visible: missingPointer.hovered
                }
            }
        }

        RowLayout {
            objectName: "safety.scanActions"
            visible: panel.model.hasAccess
            Layout.fillWidth: true
            spacing: CYSpacing.md

            CYPillButton {
                id: scanButton
                objectName: "safety.scanButton"
                Layout.fillWidth: true
                kind: panel.model.scanOutline ? CYPillButtonStyle.Outline : CYPillButtonStyle.Accent
                symbol: panel.model.scanSymbol
                text: panel.model.scanLabel
                enabled: panel.model.scanEnabled
                onClicked: panel.model.scanOrStop()

                CYKeyboardShortcut {
                    button: scanButton
                    action: CYKeyboardShortcut.CancelAction
                    enabled: panel.model.isManualScan && panel.visible && scanButton.visible && scanButton.enabled
                }
            }

            CYRoundButton {
                id: historyButton
                objectName: "safety.historyButton"
                size: 52
                symbol: "clock.arrow.circlepath"
                symbolSize: 16
                fill: CYColor.softFill
                enabled: panel.model.historyEnabled
                focusPolicy: Qt.NoFocus
                help: qsTr("Lịch sử quét")
                onClicked: panel.model.showHistory = true
            }

            CYPopMenu {
                id: menu
                objectName: "safety.scanMenu"
                menuWidth: 290
                Accessible.name: qsTr("Thêm")

                contentItem: CYMenuFace {
                    size: 52
                    fill: CYColor.softFill
                    hoverScale: 1.05
                    hoverDim: 0.06
                }

                sections: [
                    CYMenuSection {
                        CYMenuItem {
                            objectName: "safety.revokeItem"
                            title: panel.model.revokeTitle()
                            icon: "folder.badge.minus"
                            destructive: true
                            onTriggered: panel.model.revokeHome()
                        }
                    }
                ]
            }
        }

        // Without access: what is read, and the button that asks for the folder.
        CYMarkedText {
            objectName: "safety.scanIntro"
            visible: !panel.model.hasAccess
            Layout.fillWidth: true
            format: qsTr("Bé Chốt đọc lịch sử Claude Code, Codex, Gemini, Cursor và shell **ngay trên máy tính** để biết key nào đã bị dán vào chat. Chỉ đọc, không gửi gì ra ngoài.")
            font: CYFont.appFootnote
            color: CYColor.ink
        }
        CYPillButton {
            objectName: "safety.grantButton"
            visible: !panel.model.hasAccess
            Layout.fillWidth: true
            kind: CYPillButtonStyle.Accent
            symbol: "folder.badge.gearshape"
            text: qsTr("Cho phép quét — chọn thư mục Home")
            // Whole in the narrow column rather than cut.
            minimumScale: 0.8
            onClicked: panel.model.chooseHome()
        }
    }

    // "Đang kiểm tra" while an automatic run goes.
    Rectangle {
        objectName: "safety.autoScanBadge"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: CYSpacing.lg
        width: badgeRow.implicitWidth + 16
        height: badgeRow.implicitHeight + 8
        radius: height / 2
        color: CYColor.softFill
        opacity: panel.model.autoScanBadge ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }

        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: CYSpacing.xxs

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: width / 2
                color: CYColor.mint
            }
            CYText {
                text: qsTr("Đang kiểm tra")
                font: CYFont.appMicroBold
                color: CYColor.inkSecondary
            }
        }
    }

    // The findings of a source and the scan history, each a new sheet per presentation; the
    // sheet's own close (or Escape) clears the request.
    CYSheetHost {
        id: findingsSheet
        objectName: "safety.findingsSheet"
        width: 600
        height: 620
        onPresentedChanged: {
            if (!findingsSheet.presented)
                panel.model.openSource = ""
        }
        Loader {
            id: findingsLoader
            active: findingsSheet.presented
            sourceComponent: SourceFindingsSheet {}
            onLoaded: (findingsLoader.item as SourceFindingsSheet).model.source = panel.model.openSource

            Connections {
                target: findingsLoader.item as SourceFindingsSheet
                function onClose() {
                    findingsSheet.presented = false
                }
            }
        }
    }
    CYSheetHost {
        id: historySheet
        objectName: "safety.historySheet"
        width: 640
        height: 680
        onPresentedChanged: {
            if (!historySheet.presented)
                panel.model.showHistory = false
        }
        Loader {
            id: historyLoader
            active: historySheet.presented
            sourceComponent: ScanHistorySheet {}
            onLoaded: (historyLoader.item as ScanHistorySheet).model.scanner = panel.model.scanner

            Connections {
                target: historyLoader.item as ScanHistorySheet
                function onClose() {
                    historySheet.presented = false
                }
            }
        }
    }

    Connections {
        target: panel.model
        function onOpenSourceChanged() {
            findingsSheet.presented = panel.model.openSource !== ""
        }
        function onShowHistoryChanged() {
            historySheet.presented = panel.model.showHistory
        }
    }

    component StatTile: Rectangle {
        id: tile
        property string label
        property string value
        property bool highlighted: false
        // The width that shows the label whole.
        readonly property real neededWidth: tileLabel.implicitWidth + tileColumn.anchors.leftMargin + tileColumn.anchors.rightMargin

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: tileColumn.implicitHeight + 16
        radius: CYRadius.small
        color: tile.highlighted ? CYColor.dangerTint : CYColor.softFill

        Column {
            id: tileColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: CYSpacing.lg
            anchors.rightMargin: CYSpacing.lg
            spacing: CYSpacing.xxxs

            CYText {
                id: tileLabel
                objectName: "safety.tileLabel"
                width: parent.width
                text: tile.label
                font: CYFont.appMicroBold
                color: CYColor.inkSecondary
                elide: Text.ElideRight
            }
            CYText {
                width: parent.width
                text: tile.value
                font: CYFont.displayHeadline
                color: tile.highlighted ? CYColor.dangerText : CYColor.ink
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                maximumLineCount: 1
            }
        }
    }
}
