import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// One tab of the sidebar: its symbol, its title and its badge, with its Ctrl+digit shortcut.
// `entry` is the tab's row of RootViewModel.tabs.
CYHoverRow {
    id: row

    required property var entry
    property bool selected: false

    signal chosen()

    implicitHeight: CYControl.compactPill
    // The pill marks the selected row; a hover highlight over it would hide it.
    highlightable: !row.selected
    leftPadding: CYSpacing.lg
    rightPadding: CYSpacing.lg
    Accessible.role: Accessible.PageTab
    Accessible.name: row.entry.title
    Accessible.selected: row.selected
    onClicked: row.chosen()

    contentItem: RowLayout {
        spacing: CYSpacing.lg

        CYIcon {
            Layout.preferredWidth: 22
            name: row.selected ? row.entry.selectedIcon : row.entry.icon
            size: 15
            color: row.selected ? CYColor.onMint : CYColor.ink
        }

        CYText {
            Layout.fillWidth: true
            text: row.entry.title
            font: row.selected ? CYFont.appCalloutBold : CYFont.appCalloutSemibold
            color: row.selected ? CYColor.onMint : CYColor.ink
            elide: Text.ElideRight
        }

        CYText {
            objectName: "badge"
            visible: row.entry.badgeText !== ""
            Layout.minimumWidth: 22
            Layout.preferredHeight: 20
            leftPadding: CYSpacing.xs
            rightPadding: CYSpacing.xs
            text: row.entry.badgeText
            font: CYFont.appSmallBold
            color: CYColor.onDanger
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter

            Rectangle {
                z: -1
                anchors.fill: parent
                radius: height / 2
                color: CYColor.danger
            }
        }
    }

    Shortcut {
        sequence: row.entry.shortcut
        onActivated: row.chosen()
    }
}
