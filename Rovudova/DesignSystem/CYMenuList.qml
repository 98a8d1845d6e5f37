import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The rows of a menu: sections of items, a divider between two sections, a section's header
// when it has one. Choosing an item emits chosen() at once, so the popup that holds the list
// closes, and runs the item's triggered() on a later turn of the event loop, never inside the
// click: an action that opens a sheet or removes this screen finds the menu gone. Held by
// CYPopMenu (under a label) and CYContextMenu (at the pointer).
//   CYPopover { CYMenuList { sections: …; menuWidth: 240; onChosen: popover.close() } }
Column {
    id: list

    property list<CYMenuSection> sections
    property real menuWidth: 240

    signal chosen()

    // Each section and row gets what it shows and this list: a delegate reads only its
    // model data.
    readonly property var groups: {
        const out = []
        for (let i = 0; i < list.sections.length; ++i)
            out.push({ section: list.sections[i], first: i === 0, host: list })
        return out
    }

    function perform(item) {
        list.chosen()
        deferred.item = item
        deferred.restart()
    }

    objectName: "menu"
    padding: CYSpacing.sm
    spacing: CYSpacing.xxs

    // Runs the chosen item's action once the click that chose it is over.
    Timer {
        id: deferred
        property CYMenuItem item
        interval: 0
        onTriggered: {
            const picked = deferred.item
            deferred.item = null
            if (picked)
                picked.triggered()
        }
    }

    component ItemRow: CYHoverRow {
        id: row

        required property var modelData
        readonly property CYMenuItem item: modelData.item
        readonly property color ink: item.destructive ? CYColor.dangerText : CYColor.ink

        // Named as its item, so tests and the UI test host find it.
        objectName: row.item.objectName
        Layout.fillWidth: true
        horizontalPadding: CYSpacing.md
        verticalPadding: CYSpacing.sm
        Accessible.role: Accessible.MenuItem
        Accessible.name: row.item.title

        onClicked: row.modelData.host.perform(row.item)

        contentItem: RowLayout {
            spacing: CYSpacing.md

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
                spacing: CYSpacing.xxxs

                CYText {
                    Layout.fillWidth: true
                    text: row.item.title
                    font: CYFont.appCalloutSemibold
                    color: row.ink
                    wrapMode: Text.Wrap
                }

                CYText {
                    Layout.fillWidth: true
                    visible: row.item.detail.length > 0
                    text: row.item.detail
                    font: CYFont.monoMicro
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
        spacing: CYSpacing.xxs

        Rectangle {
            objectName: "divider"
            visible: !group.modelData.first
            Layout.fillWidth: true
            Layout.topMargin: CYSpacing.xxs
            Layout.bottomMargin: CYSpacing.xxs
            implicitHeight: 1
            color: CYColor.softFill
        }

        CYText {
            objectName: "menuHeader"
            visible: group.section.header.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: CYSpacing.md
            Layout.rightMargin: CYSpacing.md
            Layout.topMargin: CYSpacing.xxxs
            text: group.section.header.toUpperCase()
            font: CYFont.appSmallBold
            color: CYColor.inkSecondary
            // A header says something whole ("… · tự xoá sau 30s"): it wraps rather than
            // losing its end.
            wrapMode: Text.Wrap
        }

        Repeater {
            model: group.rows
            ItemRow {}
        }
    }

    Repeater {
        model: list.groups
        Group {}
    }
}
