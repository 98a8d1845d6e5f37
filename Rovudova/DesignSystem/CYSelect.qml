import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design

// A drop-down chooser: a soft capsule showing the current option (its symbol, its title, or
// "—" when no option's value equals `selection`) that opens a popover list of the options
// under it. Options are objects { value, title, icon } (title shown as given, icon an optional
// symbol name). The value is the caller's: picking an option asks for it with
// activated(value), even when it is already selected, then closes the list; the caller writes
// its store, which flows back through the binding. The face only opens the list; Escape or a
// press outside closes it.
//   CYSelect { options: [{ value: "", title: qsTr("Kho cá nhân"), icon: "person.fill" }, …]
//       selection: draft.team; onActivated: value => draft.team = value }
CYChooserFace {
    id: control

    property var options: []
    property var selection
    property alias open: popover.shown

    signal activated(var value)

    // The first option whose value equals the selection; null when none does.
    readonly property var current: {
        for (const option of control.options) {
            if (option.value === control.selection)
                return option
        }
        return null
    }
    // Each row gets its option and this control: a delegate reads only its model data.
    readonly property var rows: {
        const list = []
        for (const option of control.options)
            list.push({ option: option, host: control })
        return list
    }

    function pick(option) {
        control.activated(option.value)
        popover.close()
    }

    component OptionRow: CYHoverRow {
        id: row

        required property var modelData
        readonly property var option: modelData.option
        readonly property bool selected: option.value === modelData.host.selection
        readonly property bool hasIcon: !!option.icon

        width: 240 - 2 * 8
        height: CYControl.menuRow
        Accessible.role: Accessible.ListItem
        Accessible.name: row.option.title
        Accessible.selectable: true
        Accessible.selected: row.selected

        onClicked: row.modelData.host.pick(row.option)

        contentItem: Item {
            Rectangle {
                anchors.fill: parent
                radius: CYRadius.small
                color: CYColor.mint
                visible: row.selected
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: CYSpacing.lg
                anchors.rightMargin: CYSpacing.lg
                spacing: CYSpacing.md

                // An option without a symbol has no symbol column.
                Item {
                    visible: row.hasIcon
                    Layout.preferredWidth: 20
                    Layout.fillHeight: true

                    CYIcon {
                        anchors.centerIn: parent
                        name: row.hasIcon ? row.option.icon : ""
                        size: 13
                        color: row.selected ? CYColor.onMint : CYColor.inkSecondary
                    }
                }

                CYText {
                    Layout.fillWidth: true
                    text: row.option.title
                    font: row.selected ? CYFont.appCalloutBold : CYFont.appCalloutSemibold
                    color: row.selected ? CYColor.onMint : CYColor.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Item {
                    Layout.preferredWidth: 12
                }

                CYIcon {
                    visible: row.selected
                    name: "checkmark"
                    size: 12
                    color: CYColor.onMint
                }
            }
        }
    }

    symbol: control.current && control.current.icon ? control.current.icon : ""
    title: control.current ? control.current.title : "—"
    chevron: true

    Accessible.role: Accessible.ComboBox
    Accessible.name: control.current ? control.current.title : ""

    onClicked: popover.open()

    CYPopover {
        id: popover

        // As tall as the options, at most 420; a longer list scrolls. 240 wide: the rows' width
        // and the padding.
        CYBoundedList {
            objectName: "optionList"
            maxHeight: 420
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: CYScrollBar {}

            Column {
                padding: CYSpacing.sm
                spacing: CYSpacing.xxxs

                Repeater {
                    model: control.rows
                    OptionRow {}
                }
            }
        }
    }
}
