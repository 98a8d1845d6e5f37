import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Safety

// The disk card of the Safety tab: how full the home file system is, a warning face while it
// is nearly full, and "Dọn dẹp…", which presents the cleanup sheet, made afresh for each
// presentation. Made with the tab, so each showing reads the disk again.
Item {
    id: root
    objectName: "safety.diskCard"

    property DiskCardModel model: DiskCardModel {}
    readonly property alias cleanupHost: cleanupHost

    implicitWidth: card.implicitWidth
    implicitHeight: card.implicitHeight

    CYCard {
        id: card
        width: root.width
        style: root.model.cardStyle
        radius: CYRadius.card
        padding: CYSpacing.xl

        RowLayout {
            spacing: CYSpacing.lg

            CYIcon {
                name: "internaldrive"
                size: 18
                color: root.model.low ? CYColor.ink : CYColor.inkSecondary
            }

            ColumnLayout {
                spacing: CYSpacing.xs
                Layout.fillWidth: true

                RowLayout {
                    Layout.fillWidth: true

                    CYText {
                        objectName: "safety.diskTitle"
                        text: root.model.title
                        font: CYFont.appCalloutBold
                        color: card.foreground
                        Layout.alignment: Qt.AlignBaseline
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    CYText {
                        objectName: "safety.diskFree"
                        text: root.model.freeText
                        font: CYFont.appCaption
                        color: CYColor.inkSecondary
                        Layout.alignment: Qt.AlignBaseline
                    }
                }

                Item {
                    id: bar
                    objectName: "safety.diskBar"
                    implicitHeight: 6
                    Layout.fillWidth: true
                    onWidthChanged: root.model.barWidth = bar.width
                    Component.onCompleted: root.model.barWidth = bar.width

                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: CYColor.softFill
                    }
                    Rectangle {
                        objectName: "safety.diskUsed"
                        width: root.model.usedWidth
                        height: parent.height
                        radius: height / 2
                        color: root.model.low ? CYColor.amber : CYColor.mint
                    }
                }
            }

            CYPillButton {
                objectName: "safety.cleanupButton"
                text: qsTr("Dọn dẹp…")
                kind: root.model.buttonKind
                compact: true
                onClicked: cleanupHost.presented = true
            }
        }
    }

    CYSheetHost {
        id: cleanupHost
        objectName: "safety.cleanupSheet"
        width: 680
        // As tall as what it shows, up to 720: the access prompt alone left most of it blank.
        height: Math.min(720, implicitHeight)

        // A new sheet, with a new model, for every presentation; it stays through the closing
        // fade and goes once the sheet is closed.
        Loader {
            id: sheetLoader
            active: false
            sourceComponent: CleanupSheet {}

            Connections {
                target: sheetLoader.item as CleanupSheet
                function onClose() {
                    cleanupHost.presented = false
                }
            }
        }

        onAboutToShow: {
            sheetLoader.active = false
            sheetLoader.active = true
        }
        onClosed: sheetLoader.active = false
    }
}
