import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The vault list's filter button beside the search field and the popover it opens: the
// kinds, the vaults (only while there are teams) and, while a filter is active, "Xoá lọc".
// Its face turns lilac while a filter is active. The button only opens the popover; a row
// changes the filter and leaves it open, so a kind and a vault can be chosen one after the
// other. The list's model holds all of it (`showFilter` is the popover).
CYRoundButton {
    id: button
    objectName: "filterButton"

    required property VaultListModel listModel
    readonly property bool active: button.listModel.hasActiveFilter
    readonly property alias popover: popover

    size: 48
    symbol: button.active ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease.circle"
    symbolSize: 20
    fill: button.active ? CYColor.lilac : CYColor.surface
    tint: button.active ? CYColor.onLilac : CYColor.ink
    borderWidth: 1.5
    borderColor: button.active ? CYColor.ink : CYColor.line
    Behavior on fill {
        ColorAnimation { duration: 250; easing.type: Easing.OutCubic }
    }
    Behavior on borderColor {
        ColorAnimation { duration: 250; easing.type: Easing.OutCubic }
    }
    text: qsTr("Lọc")
    help: !popover.visible ? (button.active ? qsTr("Đang lọc · bấm để đổi") : qsTr("Lọc theo loại và kho")) : ""
    onClicked: button.listModel.showFilter = true

    // The popover and the list's flag follow each other: the flag opens it, and an outside
    // press or Escape closing it clears the flag.
    Connections {
        target: button.listModel
        function onShowFilterChanged() {
            popover.shown = button.listModel.showFilter
        }
    }

    // A list made with its popover open (the gallery's) opens it once it stands in a window.
    Timer {
        interval: 0
        running: true
        onTriggered: popover.shown = button.listModel.showFilter
    }

    CYPopover {
        id: popover
        objectName: "filterPopover"
        onShownChanged: button.listModel.showFilter = popover.shown


        ColumnLayout {
            objectName: "filterPopoverContent"
            // Exactly 240 wide, whatever the rows' titles.
            implicitWidth: 240
            spacing: CYSpacing.xxs

            Item {
                implicitHeight: 4
            }

            VaultFilterSectionHeader {
                Layout.leftMargin: CYSpacing.sm
                Layout.rightMargin: CYSpacing.sm
                title: qsTr("Loại")
            }

            Repeater {
                model: button.listModel.kindRows

                VaultFilterMenuRow {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.leftMargin: CYSpacing.sm
                    Layout.rightMargin: CYSpacing.sm
                    row: modelData
                    onClicked: modelData.host.activate(modelData.action, modelData.value)
                }
            }

            ColumnLayout {
                objectName: "vaultSection"
                Layout.fillWidth: true
                spacing: CYSpacing.xxs
                visible: button.listModel.vaultRows.length > 0

                VaultFilterDivider {}

                VaultFilterSectionHeader {
                    Layout.leftMargin: CYSpacing.sm
                    Layout.rightMargin: CYSpacing.sm
                    title: qsTr("Kho")
                }

                Repeater {
                    model: button.listModel.vaultRows

                    VaultFilterMenuRow {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.leftMargin: CYSpacing.sm
                        Layout.rightMargin: CYSpacing.sm
                        row: modelData
                        onClicked: modelData.host.activate(modelData.action, modelData.value)
                    }
                }
            }

            ColumnLayout {
                objectName: "clearSection"
                Layout.fillWidth: true
                spacing: CYSpacing.xxs
                visible: button.active

                VaultFilterDivider {}

                CYHoverRow {
                    objectName: "clearFilters"
                    Layout.fillWidth: true
                    Layout.leftMargin: CYSpacing.sm
                    Layout.rightMargin: CYSpacing.sm
                    implicitHeight: CYControl.menuRow
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Xoá lọc")
                    onClicked: button.listModel.clearFiltersAndClose()

                    contentItem: RowLayout {
                        spacing: CYSpacing.sm

                        CYIcon {
                            Layout.leftMargin: CYSpacing.lg
                            name: "xmark.circle"
                            size: 14
                            color: CYColor.ink
                        }

                        CYText {
                            Layout.fillWidth: true
                            text: qsTr("Xoá lọc")
                            font: CYFont.appCalloutSemibold
                            color: CYColor.ink
                        }
                    }
                }
            }

            Item {
                implicitHeight: 4
            }
        }
    }
}
