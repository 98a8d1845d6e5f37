import QtQuick
import QtQuick.Layouts
import Rovudova.App
import Rovudova.Design

// The window's left column: the product mark, one row per tab with its badge and its
// Ctrl+digit shortcut, and the status card with the number of keys, the sync state and the
// lock-now button. The selection pill slides to a row chosen here; a tab chosen elsewhere
// (a request, a saved key) moves it at once.
Item {
    id: sidebar

    required property RootViewModel rootModel
    required property MacSidebarModel sidebarModel

    // The tabs' rows, each carrying the sidebar for its delegate.
    readonly property var rows: {
        const list = []
        for (const entry of sidebar.rootModel.tabs)
            list.push(Object.assign({ host: sidebar }, entry))
        return list
    }

    // Every tab's row is this high, so the pill's place follows from the tab's position.
    readonly property real rowHeight: 40

    // Chooses a tab as the user did, with the pill's slide.
    function choose(tab: string) {
        pillSlide.enabled = true
        sidebar.rootModel.select(tab)
        pillSlide.enabled = false
    }

    Rectangle {
        anchors.fill: parent
        color: CYColor.softFill
        opacity: 0.55
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: CYSpacing.lg
        anchors.rightMargin: CYSpacing.lg
        anchors.bottomMargin: CYSpacing.xl
        spacing: CYSpacing.xs

        // The desktop draws the title bar; the space stays so the column keeps its look.
        Item {
            Layout.preferredHeight: 44
        }

        RowLayout {
            Layout.leftMargin: CYSpacing.xl
            Layout.rightMargin: CYSpacing.xl
            Layout.bottomMargin: CYSpacing.xl
            spacing: CYSpacing.md

            Rectangle {
                implicitWidth: 42
                implicitHeight: 42
                radius: CYRadius.small
                color: CYColor.mint
                border.width: 1.5
                border.color: CYColor.ink

                BeChot {
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: 1
                    mood: BeChot.Happy
                    size: 36
                    implicitWidth: size
                    implicitHeight: size
                }
            }

            CYText {
                text: qsTr("rovudova.")
                font: CYFont.display(18, Font.Bold) // one-off: the wordmark
            }
        }

        Item {
            objectName: "tabRows"
            Layout.fillWidth: true
            implicitHeight: rows.implicitHeight

            // Placed from the tab's position, not looked up among the column's children:
            // those come after the first frame, and a start on another tab showed the pill
            // on the first row.
            Rectangle {
                id: pill
                objectName: "selectionPill"
                width: parent.width
                height: sidebar.rowHeight
                visible: sidebar.rootModel.tabPosition >= 0
                y: Math.max(0, sidebar.rootModel.tabPosition) * (sidebar.rowHeight + rows.spacing)
                radius: height / 2
                color: CYColor.mint
                border.width: 1.5
                border.color: CYColor.ink

                Behavior on y {
                    id: pillSlide
                    enabled: false
                    NumberAnimation { duration: 300; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
                }
            }

            Column {
                id: rows
                width: parent.width
                spacing: CYSpacing.xs

                Repeater {
                    model: sidebar.rows

                    SidebarRow {
                        id: row
                        required property var modelData
                        objectName: "sidebar." + row.modelData.value
                        width: parent ? parent.width : 0
                        height: row.modelData.host.rowHeight
                        entry: row.modelData
                        selected: row.modelData.value === row.modelData.host.rootModel.tab
                        onChosen: row.modelData.host.choose(row.modelData.value)
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }

        Rectangle {
            objectName: "statusCard"
            Layout.fillWidth: true
            implicitHeight: card.implicitHeight + 24
            radius: CYRadius.card
            color: CYColor.surface
            // The dark theme's surface is barely lighter than the sidebar: an edge keeps the card.
            border.width: 1
            border.color: CYColor.line

            ColumnLayout {
                id: card
                anchors.fill: parent
                anchors.margins: CYSpacing.lg
                spacing: CYSpacing.md

                RowLayout {
                    spacing: CYSpacing.md

                    BeChot {
                        objectName: "syncMascot"
                        mood: sidebar.sidebarModel.syncMood
                        size: 38
                        implicitWidth: size
                        implicitHeight: size
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: CYSpacing.xxxs

                        CYText {
                            objectName: "keyCount"
                            text: sidebar.sidebarModel.keyCountText
                            font: CYFont.appFootnoteBold
                        }

                        CYText {
                            objectName: "syncText"
                            Layout.fillWidth: true
                            text: sidebar.sidebarModel.syncText
                            font: CYFont.appCaption
                            color: CYColor.inkSecondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }

                CYPillButton {
                    id: lockButton
                    objectName: "lockNowButton"
                    kind: CYPillButtonStyle.Outline
                    compact: true
                    text: qsTr("Khoá ngay")
                    Accessible.name: text
                    onClicked: sidebar.sidebarModel.lockNow()
                    contentItem: CYPillLabel {
                        button: lockButton
                        symbol: "lock.fill"
                    }
                }
            }
        }
    }
}
