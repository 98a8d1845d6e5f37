import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// A label that opens a menu in a popover under it: sections of items, a divider between two
// sections, a section's header when it has one. Choosing an item closes the menu first and
// runs the item's triggered() on a later turn of the event loop, never inside the click, so
// an action that opens a sheet or removes this screen finds the menu gone. The label is the
// caller's contentItem; `menuWidth` is the width of the menu.
//   CYPopMenu { menuWidth: 250; contentItem: CYIcon { name: "ellipsis" }
//       sections: [CYMenuSection { CYMenuItem { title: qsTr("Xoá"); icon: "trash"
//           destructive: true; onTriggered: … } }] }
// (`menuWidth` because an item's `width` is its own.)
T.AbstractButton {
    id: control

    property list<CYMenuSection> sections
    property real menuWidth: 240
    property alias open: popover.shown

    // Each section and row gets what it shows and this control: a delegate reads only its
    // model data.
    readonly property var groups: {
        const list = []
        for (let i = 0; i < control.sections.length; ++i)
            list.push({ section: control.sections[i], first: i === 0, host: control })
        return list
    }

    function perform(item) {
        popover.close()
        deferred.item = item
        deferred.restart()
    }

    // Runs the chosen item's action once the click that chose it is over.
    Timer {
        id: deferred
        property CYMenuItem item
        interval: 0
        onTriggered: {
            const chosen = deferred.item
            deferred.item = null
            if (chosen)
                chosen.triggered()
        }
    }

    component ItemRow: CYHoverRow {
        id: row

        required property var modelData
        readonly property CYMenuItem item: modelData.item
        readonly property color ink: item.destructive ? CYColor.danger : CYColor.ink

        Layout.fillWidth: true
        horizontalPadding: 10
        verticalPadding: 8
        Accessible.role: Accessible.MenuItem
        Accessible.name: row.item.title

        onClicked: row.modelData.host.perform(row.item)

        contentItem: RowLayout {
            spacing: 10

            Item {
                Layout.preferredWidth: 20
                Layout.fillHeight: true

                CYIcon {
                    anchors.centerIn: parent
                    name: row.item.icon
                    size: 13
                    color: row.ink
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1

                CYText {
                    Layout.fillWidth: true
                    text: row.item.title
                    font: CYFont.appText(14, Font.DemiBold)
                    color: row.ink
                    wrapMode: Text.Wrap
                }

                CYText {
                    Layout.fillWidth: true
                    visible: row.item.detail.length > 0
                    text: row.item.detail
                    font: CYFont.mono(10, Font.Medium)
                    color: CYColor.inkSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }

    component Group: ColumnLayout {
        id: group

        required property var modelData
        readonly property CYMenuSection section: modelData.section
        readonly property var rows: {
            const list = []
            for (let i = 0; i < group.section.items.length; ++i)
                list.push({ item: group.section.items[i], host: group.modelData.host })
            return list
        }

        width: modelData.host.menuWidth - 2 * 8
        spacing: 4

        Rectangle {
            objectName: "divider"
            visible: !group.modelData.first
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            implicitHeight: 1
            color: CYColor.softFill
        }

        CYText {
            visible: group.section.header.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 2
            text: group.section.header.toUpperCase()
            font: CYFont.appText(11, Font.Bold)
            color: CYColor.inkSecondary
            elide: Text.ElideRight
        }

        Repeater {
            model: group.rows
            ItemRow {}
        }
    }

    // A click does not take the focus, so the open list keeps it (Escape closes it).
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    Accessible.role: Accessible.ButtonMenu

    onClicked: popover.open()

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    CYPopover {
        id: popover

        Column {
            objectName: "menu"
            padding: 8
            spacing: 4

            Repeater {
                model: control.groups
                Group {}
            }
        }
    }
}
