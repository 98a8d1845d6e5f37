import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// One row of the filter popover, from a row of the list's model ({ title, icon, selected }):
// lilac with a check mark while it is the chosen value, the icon when it has one.
CYHoverRow {
    id: menuRow

    required property var row
    readonly property bool selected: menuRow.row.selected
    readonly property color foreground: menuRow.selected ? CYColor.onLilac : CYColor.ink

    objectName: "filterRow"
    implicitHeight: CYControl.menuRow
    Accessible.role: Accessible.Button
    Accessible.name: menuRow.row.title
    Accessible.checked: menuRow.selected

    // The chosen row stays lilac under the pointer; the others show the hover highlight.
    background: Rectangle {
        radius: CYRadius.small
        color: menuRow.selected ? CYColor.lilac : CYColor.softFill
        opacity: menuRow.selected || menuRow.highlighted ? 1 : 0
        visible: opacity > 0

        Behavior on color {
            ColorAnimation { duration: 250; easing.type: Easing.OutCubic }
        }
        Behavior on opacity {
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
    }

    contentItem: RowLayout {
        spacing: CYSpacing.md

        CYIcon {
            Layout.leftMargin: CYSpacing.lg
            Layout.preferredWidth: 20
            visible: menuRow.row.icon.length > 0
            name: menuRow.row.icon
            size: 13
            color: menuRow.selected ? CYColor.onLilac : CYColor.inkSecondary
        }

        CYText {
            Layout.fillWidth: true
            Layout.leftMargin: menuRow.row.icon.length > 0 ? 0 : CYSpacing.lg
            text: menuRow.row.title
            font: menuRow.selected ? CYFont.appCalloutBold : CYFont.appCalloutSemibold
            color: menuRow.foreground
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        CYIcon {
            objectName: "check"
            Layout.leftMargin: CYSpacing.lg - CYSpacing.md
            Layout.rightMargin: CYSpacing.lg
            visible: menuRow.selected
            name: "checkmark"
            size: 12
            color: menuRow.foreground
        }
    }
}
